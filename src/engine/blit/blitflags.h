#pragma once
// The blit flags of a sprite, and the table of their names that sprite definitions use as
// named values (the same table serves the image load flags of the "bmpflags" key).

#include <cstdint>

#include "engine/image/colorconvert.h"
#include "engine/files/deffile.h"

namespace engine {

constexpr uint32_t ALPHA_NONE = 0;
constexpr uint32_t ALPHA_LAYER = 0x1;  // blend with the sprite's level
constexpr uint32_t ALPHA_PIXEL = 0x2;  // blend with the image's alpha plane
constexpr uint32_t ALPHA_SEMI = 0x4;   // half-and-half blend, with TRANS_COLOR
constexpr uint32_t ALPHA_AUTO = 0x8;   // the level follows the sprite layer's level
constexpr uint32_t TRANS_NONE = 0;
constexpr uint32_t TRANS_COLOR = 0x10;  // source pixels 0xF81F are not drawn
constexpr uint32_t RZ_NONE = 0;
constexpr uint32_t RZ_ZOOMED = 0x100;
constexpr uint32_t RZ_ROTOZOOMED = 0x200;
constexpr uint32_t RZ_HQZOOMED = 0x800;
constexpr uint32_t RZ_MASK = 0xF00;
constexpr uint32_t BLT_NORMAL = 0;
constexpr uint32_t BLT_LIGHTEN = 0x1000;
constexpr uint32_t BLT_DARKEN = 0x2000;
constexpr uint32_t BLT_DYNAMIC = 0x4000;
constexpr uint32_t FLIP_NONE = 0;
constexpr uint32_t FLIP_HORIZONTAL = 0x10000;
constexpr uint32_t FLIP_VERTICAL = 0x20000;
constexpr uint32_t FLIP_BOTH = 0x30000;
constexpr uint32_t ROTATE_NONE = 0;
constexpr uint32_t ROTATE_90 = 0x100000;
constexpr uint32_t ROTATE_180 = 0x200000;
constexpr uint32_t ROTATE_270 = 0x300000;
constexpr uint32_t GRAB_TOP = 0;
constexpr uint32_t GRAB_LEFT = 0;
constexpr uint32_t GRAB_BOTTOM = 0x1000000;
constexpr uint32_t GRAB_RIGHT = 0x2000000;
constexpr uint32_t GRAB_HCENTER = 0x4000000;
constexpr uint32_t GRAB_VCENTER = 0x8000000;
constexpr uint32_t GRAB_TOPLEFT = 0;
constexpr uint32_t GRAB_CENTER = 0xC000000;
constexpr uint32_t GRAB_HORIZONTAL_MASK = 0x6000000;  // GRAB_RIGHT, GRAB_HCENTER
constexpr uint32_t GRAB_VERTICAL_MASK = 0x9000000;    // GRAB_BOTTOM, GRAB_VCENTER
constexpr uint32_t INVISIBLE = 0x80000000;

// Sprite hit tests of the sprite layer (outside the table).
constexpr uint32_t HIT_RECT = 0x40000000;
constexpr uint32_t HIT_DISTANCE = 0x10000000;

constexpr uint32_t GRAB_MASK = 0xF000000;
// The blend mode of a call: every bit but ALPHA_AUTO, the RZ_ bits and the top byte
// (anchors and INVISIBLE).
constexpr uint32_t BLIT_MODE_MASK = 0xFFF0F7;

// The blend mode that flags select.
constexpr uint32_t BlitMode(uint32_t flags) { return flags & BLIT_MODE_MASK; }

// The 36 names with their values, ended by a null name; attach with DefFile::SetNameTable.
DefNameEntry *BlitFlagNames();

}  // namespace engine
