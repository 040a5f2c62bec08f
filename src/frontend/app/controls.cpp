#include "frontend/app/controls.h"

namespace frontend {

const DefaultControl DEFAULT_CONTROLS[CONTROL_ROW_COUNT] = {
    {38, 2},   // Up: up arrow
    {40, 3},   // Down: down arrow
    {37, 0},   // Left: left arrow
    {39, 1},   // Right: right arrow
    {51, 10},  // Acceleration: '3'
    {52, 11},  // Brake: '4'
    {13, 6},   // Lock Target: enter
    {49, 8},   // Fire: '1'
    {50, 9},   // Change Weapon: '2'
    {82, 7},   // Hyperjump: 'R'
};

const int DefaultBattleKeyTable[BATTLE_KEY_COUNT] = {
    CONTROL_LEFT, CONTROL_RIGHT, CONTROL_UP,   CONTROL_DOWN,          0,
    0,            CONTROL_LOCK_TARGET, CONTROL_HYPERJUMP, CONTROL_FIRE, CONTROL_CHANGE_WEAPON,
    CONTROL_ACCELERATION, CONTROL_BRAKE,
};

int ReverseControl = 0;
int AutoTarget = 0;
int ControlKeyVk[CONTROL_ROW_COUNT] = {38, 40, 37, 39, 51, 52, 13, 49, 50, 82};
int ControlKeyId[CONTROL_ROW_COUNT] = {2, 3, 0, 1, 10, 11, 6, 8, 9, 7};
int g_BattleKeyTable[BATTLE_KEY_COUNT] = {1, 2, 4, 8, 0, 0, 64, 128, 256, 512, 1024, 2048};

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
