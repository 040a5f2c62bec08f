#include "frontend/app/controls.h"

#include "engine/input/keyid.h"
#include "platform/messages.h"

namespace frontend {

using engine::KEY_ID_ACTION;
using engine::KEY_ID_APP1;
using engine::KEY_ID_APP2;
using engine::KEY_ID_APP3;
using engine::KEY_ID_APP4;
using engine::KEY_ID_APP5;
using engine::KEY_ID_DOWN;
using engine::KEY_ID_LEFT;
using engine::KEY_ID_RIGHT;
using engine::KEY_ID_UP;

// The keys '1' to '4' and 'R' are the key-map file's application buttons; the table keeps the
// virtual-key codes of those letters for the controls page to name.
const DefaultControl DEFAULT_CONTROLS[CONTROL_ROW_COUNT] = {
    {platform::VK_UP, KEY_ID_UP},         // Up
    {platform::VK_DOWN, KEY_ID_DOWN},     // Down
    {platform::VK_LEFT, KEY_ID_LEFT},     // Left
    {platform::VK_RIGHT, KEY_ID_RIGHT},   // Right
    {'3', KEY_ID_APP3},                   // Acceleration
    {'4', KEY_ID_APP4},                   // Brake
    {platform::VK_RETURN, KEY_ID_ACTION}, // Lock Target
    {'1', KEY_ID_APP1},                   // Fire
    {'2', KEY_ID_APP2},                   // Change Weapon
    {'R', KEY_ID_APP5},                   // Hyperjump
};

const int DefaultBattleKeyTable[BATTLE_KEY_COUNT] = {
    CONTROL_LEFT,        CONTROL_RIGHT,     CONTROL_UP,   CONTROL_DOWN,          0, 0,
    CONTROL_LOCK_TARGET, CONTROL_HYPERJUMP, CONTROL_FIRE, CONTROL_CHANGE_WEAPON, CONTROL_ACCELERATION,
    CONTROL_BRAKE,  // key ids 12..21 drive nothing
};

int ReverseControl = 0;
int AutoTarget = 0;
// Until the settings are read, the tables hold the defaults.
int ControlKeyVk[CONTROL_ROW_COUNT] = {platform::VK_UP, platform::VK_DOWN, platform::VK_LEFT, platform::VK_RIGHT,
                                       '3', '4', platform::VK_RETURN, '1', '2', 'R'};
int ControlKeyId[CONTROL_ROW_COUNT] = {KEY_ID_UP, KEY_ID_DOWN, KEY_ID_LEFT, KEY_ID_RIGHT, KEY_ID_APP3,
                                       KEY_ID_APP4, KEY_ID_ACTION, KEY_ID_APP1, KEY_ID_APP2, KEY_ID_APP5};
int g_BattleKeyTable[BATTLE_KEY_COUNT] = {
    CONTROL_LEFT,        CONTROL_RIGHT,     CONTROL_UP,   CONTROL_DOWN,          0, 0,
    CONTROL_LOCK_TARGET, CONTROL_HYPERJUMP, CONTROL_FIRE, CONTROL_CHANGE_WEAPON, CONTROL_ACCELERATION,
    CONTROL_BRAKE,  // key ids 12..21 drive nothing
};

void SetDefaultControlTables() {
    for (int row = 0; row < CONTROL_ROW_COUNT; ++row) {
        ControlKeyVk[row] = DEFAULT_CONTROLS[row].vk;
        ControlKeyId[row] = DEFAULT_CONTROLS[row].keyId;
    }
    for (int id = 0; id < BATTLE_KEY_COUNT; ++id) g_BattleKeyTable[id] = DefaultBattleKeyTable[id];
}

void BindControl(int row, int keyId, int vk) {
    if (row < 0 || row >= CONTROL_ROW_COUNT || keyId < 0 || keyId >= BATTLE_KEY_COUNT) return;
    ControlKeyId[row] = keyId;
    ControlKeyVk[row] = vk;
    g_BattleKeyTable[keyId] = DefaultBattleKeyTable[DEFAULT_CONTROLS[row].keyId];
}

}  // namespace frontend
