#pragma once
// The pictures of the settings, controls and help pages in the sample data set: the page
// titles, the three five-step sliders, the handheld's picture with one sprite per key that
// can be bound (frame 1 lights it) and the flash over it, and the help pages' background,
// their back button and their diagrams. The help pages themselves are "ui/menu.def" among
// the archive's sources.

#include <filesystem>
#include <string>

#include "lib/bmpwriter.h"

namespace tools {

// One key of the handheld that a control can be bound to: its engine key id, its sprite
// (controls\<sprite>.spr), the layout keys' middle part ("controls_<layout>_x"), and its
// place and size on the device picture.
struct DeviceKey {
    enum Shape { ARROW_UP, ARROW_DOWN, ARROW_LEFT, ARROW_RIGHT, ENTER, ROUND, SHOULDER };
    int keyId;
    const char *sprite;
    const char *layout;
    int x, y, w, h;
    Shape shape;
    const char *label;
};
constexpr int DEVICE_KEY_COUNT = 10;
extern const DeviceKey DEVICE_KEYS[DEVICE_KEY_COUNT];
// Where the controls page puts the picture.
constexpr int DEVICE_X = 60, DEVICE_Y = 444;

// The [SETTINGS] and [CONTROLS] blocks of "ui\menu_layout.ini".
std::string SettingsLayoutText();
std::string ControlsLayoutText();

// The handheld as the controls page shows it (DEVICE_W x DEVICE_H, its corners keyed out),
// with the key caps drawn unlit where the key sprites go.
constexpr int DEVICE_W = 360, DEVICE_H = 156;
BmpPicture DevicePicture();
// A slider of five steps (frames stacked, SLIDER_H each): frame f lights f segments.
constexpr int SLIDER_W = 150, SLIDER_H = 24;
BmpPicture SliderPicture(uint32_t tint);

bool GenerateSettingsPagesData(const std::filesystem::path &staging);

}  // namespace tools
