/*
 * Generates menu pictures and fonts into the fixture's folder and opens them through the engine's
 * own loaders. The first test checks the size and frame count of the sprites and loads the plain
 * images. The second copies the demo page into the same folder, counts its tags as text and
 * compares that with the controls MenuDef builds, so the data must be in place before MenuDef is
 * created.
 */
#include "lib/menugenerator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/blit/blitflags.h"
#include "engine/image/imagecache.h"
#include "engine/ui/menudef.h"
#include "engine/sprite/spritedef.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritelayer.h"
#include "support/menufixture.h"
#include "lib/fontgenerator.h"

using namespace tools;

namespace {

class MenuGeneratorTest : public menu_fixture::EngineFolderTest {};

}  // namespace

TEST_F(MenuGeneratorTest, PicturesLoadWithTheirFrames) {
    ASSERT_TRUE(GenerateMenuPictures(folder.Root()));
    struct Case {
        const char16_t *name;
        int w, h, frames;
    } cases[] = {{u"ui\\ui_check.spr", 16, 16, 2},       {u"ui\\ui_radio.spr", 16, 16, 2},
                 {u"ui\\menu_states.spr", 16, 16, 3},    {u"ui\\menu_slider.spr", 160, 16, 8},
                 {u"ui\\menu_focus_box.spr", 16, 16, 1}, {u"ui\\menu_focus_bar.spr", 160, 16, 1},
                 {u"ui\\menu_button.spr", 96, 28, 3}};
    for (const Case &c : cases) {
        engine::SpriteAnimation s;
        // A failed load ends the test here, before the pointer from Definition() is followed.
        ASSERT_TRUE(s.Load(c.name, true, false));
        EXPECT_EQ(s.w, c.w);
        EXPECT_EQ(s.h, c.h);
        EXPECT_EQ(s.Definition()->FrameCount(), c.frames);
        EXPECT_NE(s.flags & engine::TRANS_COLOR, 0u);  // the key magenta is not drawn
    }
    for (const char16_t *name : {u"ui\\menu_ship1.bmp", u"ui\\menu_ship3.bmp", u"ruler.zbm", u"ui\\menu_back.bmp"}) {
        engine::Image *image = engine::EngineImageCache()->Acquire(name, 0, true);
        ASSERT_NE(image, nullptr);
        EXPECT_GT(image->width, 90);
        engine::EngineImageCache()->Release(image);
    }
}

// The demo page of the data set, over the generated fonts and pictures: every tag line is
// a real tag, and both pages enter.
TEST_F(MenuGeneratorTest, TheSamplePageParsesOverTheGeneratedData) {
    ASSERT_TRUE(GenerateMenuPictures(folder.Root()));
    ASSERT_TRUE(GenerateFonts(folder.Root()));
    std::ifstream in(std::string(MORVANE_SOURCE_DIR) + "/data/archive/ui/menudemo.def", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    folder.Write("ui/menudemo.def", text.str());
    int tags = 0;
    // Just a '<' in the first column counts: rfind with position 0 looks nowhere else, and the
    // comparison adds 1 or 0.
    for (std::string line; std::getline(text, line);) tags += line.rfind('<', 0) == 0;
    text.clear();

    engine::SpriteLayer layer;
    layer.SetSize(480, 640);
    {
        // The inner block ends the menu's life before DeleteAll empties the layer it was given.
        engine::MenuDef def(&layer, u"ui\\menudemo.def");
        ASSERT_EQ(def.PageCount(), 2);
        // every line but the pages, the constant, the options and KEYFOCUS made a control
        const int controls = static_cast<int>(def.Page(0)->controls.size() + def.Page(1)->controls.size());
        // Subtracted in order: two pages, one constant, three options, one KEYFOCUS. A control
        // added to the demo page raises both sides alike; another page or option needs its number
        // changed here.
        EXPECT_EQ(controls, tags - 2 - 1 - 3 - 1);
        EXPECT_EQ(def.GetVariable(u"Pilots"), 3);
        def.Draw();
        EXPECT_GT(layer.Sprites().Count(), 20);
        EXPECT_EQ(def.GoToPage(u"About"), 1);
        def.Draw();
        EXPECT_GT(layer.Sprites().Count(), 5);
    }
    layer.DeleteAll();
}
