/*
 * Pins the flag name table by position, spelling and value, then hands the same table to a DefFile
 * and looks names up through it. The last test covers BlitMode, which strips anchor and visibility
 * bits but keeps flips and turns.
 */
#include "engine/blit/blitflags.h"

#include <string>

#include <gtest/gtest.h>

using namespace engine;

TEST(BlitFlags, NameTableInItsOrder) {
    const DefNameEntry *names = BlitFlagNames();
    // The table ends at an entry with a null name; the assertion on 36 also guards the fixed
    // indexes up to 35 below.
    size_t count = 0;
    while (names[count].name) ++count;
    ASSERT_EQ(count, 36u);
    EXPECT_STREQ(names[0].name, "ALPHA_NONE");
    EXPECT_STREQ(names[35].name, "FLIPVERT");
    struct Case { size_t index; const char *name; uint32_t value; };
    // Only names are unique, values are not: TRANS_COLOR and FLIPHORZ are both 0x10, so a value
    // cannot be turned back into one name.
    const Case cases[] = {
        {1, "ALPHA_LAYER", 0x1},       {3, "ALPHA_SEMI", 0x4},        {6, "TRANS_COLOR", 0x10},
        {10, "RZ_HQZOOMED", 0x800},    {13, "BLT_DYNAMIC", 0x4000},   {14, "BLT_DARKEN", 0x2000},
        {18, "FLIP_BOTH", 0x30000},    {22, "ROTATE_270", 0x300000},  {28, "GRAB_VCENTER", 0x8000000},
        {30, "GRAB_CENTER", 0xC000000}, {31, "INVISIBLE", 0x80000000}, {32, "COLORCORRECT", 0x200000},
        {33, "GRAYSCALE", 0x10000},    {34, "FLIPHORZ", 0x10},        {35, "FLIPVERT", 0x20},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(names[c.index].name, c.name);
        EXPECT_EQ(static_cast<uint32_t>(names[c.index].value), c.value) << c.name;
    }
    // Names are unique.
    for (size_t i = 0; i < count; ++i)
        for (size_t j = i + 1; j < count; ++j) EXPECT_NE(std::string(names[i].name), names[j].name);
}

TEST(BlitFlags, NamesCombineInADefinitionFile) {
    DefFile file;
    file.SetNameTable(BlitFlagNames());
    EXPECT_EQ(static_cast<uint32_t>(file.LookupName("BLT_LIGHTEN")), BLT_LIGHTEN);
    EXPECT_EQ(static_cast<uint32_t>(file.LookupName("GRAB_CENTER")), GRAB_CENTER);
    // An unknown name gives 0, which adds no bit when combined with other flags.
    EXPECT_EQ(file.LookupName("NO_SUCH_FLAG"), 0);
}

TEST(BlitFlags, ModeKeepsOnlyTheDrawingBits) {
    EXPECT_EQ(BlitMode(ALPHA_AUTO | RZ_ROTOZOOMED | GRAB_CENTER | INVISIBLE | TRANS_COLOR), TRANS_COLOR);
    EXPECT_EQ(BlitMode(BLT_DYNAMIC | ALPHA_LAYER), BLT_DYNAMIC | ALPHA_LAYER);
    EXPECT_EQ(BlitMode(FLIP_HORIZONTAL | ROTATE_90), FLIP_HORIZONTAL | ROTATE_90);
}
