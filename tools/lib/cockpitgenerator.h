#pragma once
// The cockpit of the sample data set: the three cockpit definitions ("ui\cockpit.def",
// "ui\fed_ship_cockpit.def", "ui\pir_ship_cockpit.def") with their "gfx" layout, and every
// picture they name: the panel under the 3D view, the console overlay, the gauges, target
// bars and icons, weapon icons and bay lights, the crosshair with its indicator frames, the
// auto-aim crosshairs, the hyperjump and auto-fire buttons, the radar frame, the radio faces
// and their frame, the hull gauges of the hull table and the player's target markers.

#include <filesystem>
#include <string>
#include <vector>

namespace tools {

// One cockpit definition of the data set: its file and the folder of its own pictures.
struct CockpitStyle {
    std::string file;    // "ui\cockpit.def"
    std::string folder;  // "gfx/hud_wat"
    int faceFrame;       // "TopMsgFrame": the frame of the face frame sprite
    std::string defaultHull;  // the hull gauge of ships outside the hull table
};
const std::vector<CockpitStyle> &CockpitStyles();

// The text of a style's cockpit definition.
std::string CockpitDefinitionText(const CockpitStyle &style);

// Frames of the shared HUD sprites (the weapon records and templates index them).
constexpr int CROSSHATCH_FRAMES = 24;   // laser crosshairs; 10..19 missile lock indicators
constexpr int WEAPON_ICON_FRAMES = 12;
constexpr int SHIPS_ICON_FRAMES = 12;   // a template's HUDIcon; 0 is "no target"
constexpr int RADIO_FACES = 8;          // a radio message's kind
constexpr int SPEED_FRAMES = 16;
constexpr int HULL_FRAMES = 10;

// Writes the three definitions and every picture they name; false when one cannot be written.
bool GenerateCockpit(const std::filesystem::path &staging);

}  // namespace tools
