#pragma once
// What the hangar page reads in the sample data set: its picture of the hangar bay with the
// page title, the filter over the 3D area, the stat slider (a frame per value 0..31), the
// weapon pictures, "ui\weaponphase.ini" (which picture shows which weapon) and the page's
// section of the layout file.

#include <filesystem>
#include <string>
#include <vector>

namespace tools {

// One weapon picture: the weapon name and its frame of "ui\weapons.spr".
struct WeaponPhaseEntry {
    std::string weapon;
    int frame;
};
const std::vector<WeaponPhaseEntry> &HangarWeaponPhases();
// The text of "ui\weaponphase.ini" for those entries.
std::string WeaponPhaseIni(const std::vector<WeaponPhaseEntry> &entries);
// The "[HANGAR]" block of "ui\menu_layout.ini".
std::string HangarLayoutText();

inline constexpr int HANGAR_SLIDER_FRAMES = 32, HANGAR_SLIDER_W = 132, HANGAR_SLIDER_H = 10;
inline constexpr int HANGAR_WEAPON_FRAMES = 7, HANGAR_WEAPON_W = 48, HANGAR_WEAPON_H = 30;

bool GenerateHangarData(const std::filesystem::path &staging);

}  // namespace tools
