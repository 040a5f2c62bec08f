#pragma once
// The control tables that bind hardware keys to ship controls, and the two control options.
// They are process-wide because the game objects read them directly; the settings file, the
// defaults and the controls page write them.

#include <cstdint>

namespace frontend {

// `ControlRow`: the ten ship controls the player binds.
enum ControlRow : int {
    CONTROL_ROW_UP = 0,
    CONTROL_ROW_DOWN = 1,
    CONTROL_ROW_LEFT = 2,
    CONTROL_ROW_RIGHT = 3,
    CONTROL_ROW_ACCELERATION = 4,
    CONTROL_ROW_BRAKE = 5,
    CONTROL_ROW_LOCK_TARGET = 6,
    CONTROL_ROW_FIRE = 7,
    CONTROL_ROW_CHANGE_WEAPON = 8,
    CONTROL_ROW_HYPERJUMP = 9,
};
constexpr int CONTROL_ROW_COUNT = 10;

// `ControlBits`: what a key drives in battle.
enum ControlBits : int {
    CONTROL_LEFT = 1,
    CONTROL_RIGHT = 2,
    CONTROL_UP = 4,
    CONTROL_DOWN = 8,
    CONTROL_LOCK_TARGET = 64,
    CONTROL_HYPERJUMP = 128,
    CONTROL_FIRE = 256,
    CONTROL_CHANGE_WEAPON = 512,
    CONTROL_ACCELERATION = 1024,
    CONTROL_BRAKE = 2048,
};
constexpr int CONTROL_ALL_BITS = 1 | 2 | 4 | 8 | 64 | 128 | 256 | 512 | 1024 | 2048;

constexpr int BATTLE_KEY_COUNT = 22;  // engine key ids 0..21
constexpr int CONTROL_NO_KEY = -1;    // a ControlKeyId of -1 or less shows no key

// The default binding of a row: its key's virtual-key code and engine key id.
struct DefaultControl {
    int vk;
    int keyId;
};
extern const DefaultControl DEFAULT_CONTROLS[CONTROL_ROW_COUNT];

// 1 inverts vertical steering; 1 turns on aim assist and automatic targeting.
extern int ReverseControl;
extern int AutoTarget;

// By row: the virtual-key code of the bound key (only to show its name), and the engine key
// id bound to the row.
extern int ControlKeyVk[CONTROL_ROW_COUNT];
extern int ControlKeyId[CONTROL_ROW_COUNT];
// By engine key id: the ControlBits the key drives in battle.
extern int g_BattleKeyTable[BATTLE_KEY_COUNT];
// The defaults of g_BattleKeyTable: a rebound row keeps its own bit from here.
extern const int DefaultBattleKeyTable[BATTLE_KEY_COUNT];

// Fills the three tables with the defaults.
void SetDefaultControlTables();
// Binds row (0..9) to the key id (0..21) with its virtual-key code: the key drives the row's
// own bit from then on. Rows or key ids out of range change nothing.
void BindControl(int row, int keyId, int vk);

}  // namespace frontend
