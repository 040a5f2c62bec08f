#pragma once
// Loose files beside the sample data set for the hangar's tests: a campaign pack of three
// missions, the first offering four ships (one locked, one with bays that name no weapon),
// the second only two, the third none that may be chosen, and the ships' templates (player
// ships over the sample ship model and cockpit, with stats chosen for the slider formula).
// Loose files come before "data.zip".

#include <string>

namespace hangar_data {

inline constexpr const char *PACK_FILE = "missions/corsairpack/corsairpack.def";
inline constexpr const char *FOUR_SHIPS_FILE = "missions/hangartest/four.def";
inline constexpr const char *TWO_SHIPS_FILE = "missions/hangartest/two.def";
inline constexpr const char *LOCKED_FILE = "missions/hangartest/locked.def";
inline constexpr const char *SHIPS_FILE = "missions/hangartest/ships.def";

inline std::string PackText() {
    return "[missions]\n"
           "mission1 = \"Four\", \"Four ships.\", \"missions\\\\hangartest\\\\four.def\"\n"
           "mission2 = \"Two\", \"Two ships.\", \"missions\\\\hangartest\\\\two.def\"\n"
           "mission3 = \"Locked\", \"No ship.\", \"missions\\\\hangartest\\\\locked.def\"\n"
           "[messages]\n"
           "Message = 1, \"Command\", \"Welcome.\", \"HQ\", \"To the hangar.\"\n";
}

// Every ship flies as the player class from one base template with the sample cockpit.
inline std::string BaseShip() {
    return "[HangarShip]\nClass = \"KXPlayer\"\n"
           "Model = \"player_near.y3d\", _300, \"player_mid.y3d\", _900, \"player_far.y3d\", _4000, 1, 0\n"
           "Cockpit = \"ui\\\\cockpit.def\"\nMissileCapacity = 8\nLockTime = 40\nUnlockTime = 30\n";
}

inline std::string Ship(const char *name, const char *speed, int dx, int hull, int shield, int laser) {
    return std::string("[") + name + ":HangarShip]\n" + "MaxSpeed = " + speed + "\nMaxDx = " + std::to_string(dx) +
           "\nMaxHull = " + std::to_string(hull) + "\nMaxShield = " + std::to_string(shield) +
           "\nLaserPower = " + std::to_string(laser) + "\n";
}

// Merlin: speed 0.1 (6553 raw: 19.99 shows 19), handling 25, hull 23, shield 0 (below 6000),
// laser 6. Falcon is locked. Owl is full on every slider. Albatross names bays beyond the list.
inline std::string ShipsText() {
    return BaseShip() + Ship("Player_Merlin", "_0.1", 30, 7000, 4800, 500) +
           Ship("Player_Falcon", "_0.12", 32, 8000, 5200, 700) + Ship("S_Player_Owl", "_9", 60, 20000, 20000, 9000) +
           Ship("Player_Albatross", "_0.08", 22, 11500, 7600, 1200);
}

inline std::string MissionHead(const char *ships) {
    return std::string("[$$Templates]\nFile = \"missions\\\\hangartest\\\\ships.def\"\n[$$Settings]\n") +
           "Arrival = \"ThePlayer\", \"Corsairs\", 0, _0, _0, _-500, _0, _0, _1, _0, _-1, _0\n" +
           "SelectableUnits = \"Viper\", \"Hornet\", \"SmartBomb\", \"Pulse\", \"Ion\"\n" +
           "SelectableShips = " + ships + "\nDefaultUnits = 1, 4, 2\n" +
           "WeaponSystem = \"missions\\\\corsairpack\\\\scenes\\\\m1\\\\weapons.def\"\n" +
           "Background = \"missions\\\\corsairpack\\\\scenes\\\\m1\\\\background.def\"\n";
}

// Weapon list (the first campaign mission's weapon system): 0 Viper (missile, 8), 1 Hornet
// (missile, 12), 2 SmartBomb (missile, 2), 3 Pulse (laser), 4 Ion (laser).
inline std::string FourShipsText() {
    return MissionHead("\"Player_Merlin\", \"Player_Falcon\", \"S_Player_Owl\", \"Player_Albatross\"") +
           "[Player_Merlin]\nBay = 1\nBay = 4\nBay = 0\nphase = 1\n"
           "[Player_Falcon]\nBay = 2\nBay = 5\nBay = 3\nphase = 0\n"
           "[S_Player_Owl]\nBay = 2\nBay = 5\nBay = 3\nphase = 1\n"
           "[Player_Albatross]\nBay = 99\nBay = 0\nBay = 3\nphase = 1\n";
}

inline std::string TwoShipsText() {
    return MissionHead("\"Player_Falcon\", \"Player_Merlin\"") +
           "[Player_Falcon]\nBay = 2\nBay = 5\nBay = 0\nphase = 0\n"
           "[Player_Merlin]\nBay = 2\nBay = 4\nBay = 3\nphase = 1\n";
}

inline std::string LockedText() {
    return MissionHead("\"Player_Falcon\", \"Player_Merlin\"") + "[Player_Falcon]\nphase = 0\n[Player_Merlin]\nphase = 0\n";
}

// Writes the files with write(name, text).
template <class Write>
void WriteHangarFiles(Write write) {
    write(PACK_FILE, PackText());
    write(SHIPS_FILE, ShipsText());
    write(FOUR_SHIPS_FILE, FourShipsText());
    write(TWO_SHIPS_FILE, TwoShipsText());
    write(LOCKED_FILE, LockedText());
}

}  // namespace hangar_data
