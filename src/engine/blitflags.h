#pragma once
// Blit flags: the u32 that tells the blitters how a sprite is drawn (alpha source, colour
// key, zoom mode, pixel operation, anchor, visibility), and the table of their names that
// sprite definitions write flag values with.

#include <cstdint>
#include <span>

#include "engine/colorconvert.h"

namespace engine {

constexpr uint32_t ALPHA_NONE = 0;
constexpr uint32_t ALPHA_LAYER = 0x1;       // blend with the sprite's level (0 to 32)
constexpr uint32_t ALPHA_PIXEL = 0x2;       // blend with the image's alpha plane
constexpr uint32_t ALPHA_SEMI = 0x4;        // half-and-half blend (with TRANS_COLOR only)
constexpr uint32_t ALPHA_AUTO = 0x8;        // the level follows SpriteLayer::SetLevel
constexpr uint32_t TRANS_NONE = 0;
constexpr uint32_t TRANS_COLOR = 0x10;      // source pixels COLOR_KEY are not drawn
constexpr uint32_t RZ_NONE = 0;
constexpr uint32_t RZ_ZOOMED = 0x100;
constexpr uint32_t RZ_ROTOZOOMED = 0x200;
constexpr uint32_t RZ_HQZOOMED = 0x800;
constexpr uint32_t BLT_NORMAL = 0;
constexpr uint32_t BLT_LIGHTEN = 0x1000;    // saturating addition
constexpr uint32_t BLT_DARKEN = 0x2000;     // saturating subtraction
constexpr uint32_t BLT_DYNAMIC = 0x4000;    // lighten or darken by the brightness below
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
constexpr uint32_t INVISIBLE = 0x80000000;

// Groups of bits.
constexpr uint32_t RZ_MASK = 0xF00;            // zoom mode; 0x300, 0x400... draw nothing
constexpr uint32_t GRAB_HMASK = 0x6000000;     // horizontal anchor: RIGHT or HCENTER exactly
constexpr uint32_t GRAB_VMASK = 0x9000000;     // vertical anchor: BOTTOM or VCENTER exactly
constexpr uint32_t GRAB_MASK = 0xF000000;
// The blend mode of a call: every bit but ALPHA_AUTO, the RZ_ bits and the top byte.
constexpr uint32_t BLIT_MODE_MASK = 0xFFF0F7;

// The blend mode that flags select.
constexpr uint32_t BlitMode(uint32_t flags) { return flags & BLIT_MODE_MASK; }

struct BlitFlagName {
    const char *name;
    uint32_t value;
};

// The 36 names in their table order: the blit flags, then the image load flags that the
// same table serves for the "bmpflags" key of sprite definitions.
std::span<const BlitFlagName> BlitFlagNames();

}  // namespace engine
