// The generated cockpits read back through the game's own loaders: each definition parses,
// holds every key the cockpit HUD and the battle screen read, and every picture it names
// loads with the frames the HUD indexes.

#include "lib/cockpitgenerator.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/textutil.h"
#include "engine/files/deffile.h"
#include "engine/files/filemanager.h"
#include "engine/image/imagecache.h"
#include "engine/sprite/spritedef.h"
#include "engine/sprite/spriteanim.h"
#include "support/menufixture.h"

using namespace tools;

namespace {

// The base fixture supplies the folder, and the engine-wide file manager and image cache must be
// in place before a test body runs, since nothing here sets them up.
class CockpitGeneratorTest : public menu_fixture::EngineFolderTest {};

// Gives -1 when the sprite does not load; no wanted count is negative, so a missing picture shows
// up as a plain count mismatch in the caller.
int Frames(const std::string &file) {
    engine::SpriteAnimation s;
    if (!s.LoadNarrow(file, false, false)) return -1;
    return s.Definition()->FrameCount();
}

}  // namespace

TEST_F(CockpitGeneratorTest, EveryCockpitNamesPicturesThatLoad) {
    ASSERT_TRUE(GenerateCockpit(folder.Root()));
    // key, values before the file (-1: the file is value 0 and the only one), frames wanted (0: any)
    struct Entry {
        const char *key;
        // Zero-based position among the key's values: with 2 the picture is the third value, after
        // two others; with 0 it comes first.
        int fileIndex;
        int frames;
    };
    // Counts given as constants follow the generator's header, while the literal ones have to be
    // changed here by hand.
    const Entry entries[] = {
        {"radar", 2, 1},        {"top", 2, 1},
        {"TShield", 2, 20},     {"TSystem", 2, 20},
        {"THull", 2, 20},       {"TopMsgFace", 2, RADIO_FACES},
        {"AutoFire", 2, 2},     {"speed", 2, SPEED_FRAMES},
        {"shield", 2, 1},       {"jumpbutton", 2, 3},
        {"crosshatch", 2, CROSSHATCH_FRAMES},
        {"ships", 2, SHIPS_ICON_FRAMES},
        {"WeaponIcon", 0, WEAPON_ICON_FRAMES},
        {"DisabledBay", 2, 1},  {"WeaponLed", 0, 4},
        {"cockpit", 2, 1},      {"hull", 2, HULL_FRAMES},
    };
    for (const CockpitStyle &style : CockpitStyles()) {
        engine::DefFile def;
        ASSERT_EQ(def.Load(*engine::EngineFileManager(), engine::NarrowToWide(style.file)), 1) << style.file;
        ASSERT_NE(def.FindSection("gfx"), nullptr);
        for (const Entry &e : entries) {
            const engine::DefValue *v = def.FindValue("gfx", 0, e.key, e.fileIndex);
            // Has to stop the test, because v is dereferenced on the next line; the null fallback
            // also makes a value that is not a string fail here.
            ASSERT_TRUE(v && v->AsString(nullptr)) << style.file << " " << e.key;
            EXPECT_EQ(Frames(v->AsString("")), e.frames) << style.file << " " << e.key;
        }
        for (const char *key : {"HudFont", "TopMsgFont"}) EXPECT_TRUE(def.FindValue("gfx", 0, key, 0)) << key;
        for (const char *key : {"TopMsgPos", "MsgPos", "hull"}) EXPECT_TRUE(def.FindValue("gfx", 0, key, 1)) << key;
        // Finding the value at the last index shows the list is long enough: index 3 needs four
        // values, 7 needs eight and 23 needs twenty-four.
        EXPECT_TRUE(def.FindValue("gfx", 0, "StylusControlArea", 3));
        EXPECT_TRUE(def.FindValue("gfx", 0, "TextPos", 7));
        EXPECT_TRUE(def.FindValue("gfx", 0, "WeaponPos", 23));
        // The value is a frame index into the face frame sprite, so it must stay below the frame
        // count: with 4 frames, 3 is the highest that passes.
        EXPECT_LT(def.GetInt(-1, "TopMsgFrame", "gfx", 0, 0), Frames("gfx\\pilotfaceframe.spr"));
        // the overlays are bitmaps: the console exactly as wide as the back buffer
        for (const char *key : {"tubes", "crosshatchauto_easy_0", "crosshatchauto_easy_1", "crosshatchauto_normal_0",
                                "crosshatchauto_normal_1"}) {
            const engine::DefValue *v = def.FindValue("gfx", 0, key, 2);
            ASSERT_TRUE(v && v->AsString(nullptr)) << key;
            engine::Image *image = engine::EngineImageCache()->Acquire(engine::NarrowToWide(v->AsString("")), 0, false);
            ASSERT_NE(image, nullptr) << key;
            if (std::string(key) == "tubes") {
                EXPECT_EQ(image->width, 480);
                // Value 1 is the top edge, so top plus height must end exactly at row 512: an
                // image 100 high has to start at 412.
                EXPECT_EQ(def.GetInt(0, "tubes", "gfx", 0, 1) + image->height, 512);
            }
            // Pairs with the Acquire above, once per key and style, after the last use of image.
            engine::EngineImageCache()->Release(image);
        }
    }
    EXPECT_EQ(Frames("gfx/hud/target.spr"), 4);
    // These hull pictures are checked by path, apart from any cockpit definition, and need the
    // same frame count as the "hull" entry.
    for (const char *hull : {"gfx/hud_fed/hull_fed1.spr", "gfx/hud_fed/hull_fed4.spr", "gfx/hud/hull_pir1.spr",
                             "gfx/hud/hull_pir4.spr", "gfx/hud_wat/hull_watch1.spr", "gfx/hud_wat/hull_watch2.spr"})
        EXPECT_EQ(Frames(hull), HULL_FRAMES) << hull;
}
