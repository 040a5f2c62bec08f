/*
 * Supplies the table that lets definition files write blit flags by name.
 */
#include "engine/blit/blitflags.h"

namespace engine {

// Returns the same static array on each call, so callers share it and must not free it. It is not
// const because the hashes are written into it. No count is passed along, so the entry with the
// null name has to stay last. INVISIBLE is 0x80000000, too large for an int, and braces do not
// allow such a narrowing without the cast.
DefNameEntry *BlitFlagNames() {
    // Hashes are filled in once by the first SetNameTable.
    static DefNameEntry table[] = {
        {"ALPHA_NONE", ALPHA_NONE},
        {"ALPHA_LAYER", ALPHA_LAYER},
        {"ALPHA_PIXEL", ALPHA_PIXEL},
        {"ALPHA_SEMI", ALPHA_SEMI},
        {"ALPHA_AUTO", ALPHA_AUTO},
        {"TRANS_NONE", TRANS_NONE},
        {"TRANS_COLOR", TRANS_COLOR},
        {"RZ_NONE", RZ_NONE},
        {"RZ_ZOOMED", RZ_ZOOMED},
        {"RZ_ROTOZOOMED", RZ_ROTOZOOMED},
        {"RZ_HQZOOMED", RZ_HQZOOMED},
        {"BLT_NORMAL", BLT_NORMAL},
        {"BLT_LIGHTEN", BLT_LIGHTEN},
        {"BLT_DYNAMIC", BLT_DYNAMIC},
        {"BLT_DARKEN", BLT_DARKEN},
        {"FLIP_NONE", FLIP_NONE},
        {"FLIP_HORIZONTAL", FLIP_HORIZONTAL},
        {"FLIP_VERTICAL", FLIP_VERTICAL},
        {"FLIP_BOTH", FLIP_BOTH},
        {"ROTATE_NONE", ROTATE_NONE},
        {"ROTATE_90", ROTATE_90},
        {"ROTATE_180", ROTATE_180},
        {"ROTATE_270", ROTATE_270},
        {"GRAB_TOP", GRAB_TOP},
        {"GRAB_LEFT", GRAB_LEFT},
        {"GRAB_BOTTOM", GRAB_BOTTOM},
        {"GRAB_RIGHT", GRAB_RIGHT},
        {"GRAB_HCENTER", GRAB_HCENTER},
        {"GRAB_VCENTER", GRAB_VCENTER},
        {"GRAB_TOPLEFT", GRAB_TOPLEFT},
        {"GRAB_CENTER", GRAB_CENTER},
        {"INVISIBLE", static_cast<int>(INVISIBLE)},
        {"COLORCORRECT", static_cast<int>(COLORCORRECT)},
        {"GRAYSCALE", static_cast<int>(GRAYSCALE)},
        {"FLIPHORZ", static_cast<int>(FLIPHORZ)},
        {"FLIPVERT", static_cast<int>(FLIPVERT)},
        {nullptr, 0},
    };
    return table;
}

}  // namespace engine
