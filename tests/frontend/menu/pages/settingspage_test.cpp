// The settings page driven through the menu screen over the sample data set: keys and taps
// change the application's settings at once, the title music comes back when the music
// leaves silence, the high-poly box shows ModLod inverted, and the settings file is written
// only when the page is left by Exit or a back key.

#include "frontend/menu/pages/settingspage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/input/keyid.h"
#include "engine/sprite/spriteanim.h"
#include "frontend/menu/menubottombar.h"
#include "frontend/menu/pages/apppagesfixture.h"

using namespace frontend;

namespace {

// Opens the settings page for a test and drives it with key presses and stylus taps, then compares
// three things: the fields of `app`, the state of `app.Sound` and the frame of each row's sprite.
// That frame is the value a row shows: a step from 0 to 4 for a slider, 0 or 1 for a box. A test
// that sets `app` from outside calls Leave and then Enter(0), so that the rows start from the new
// values before the next press.
class SettingsPageTest : public app_pages::AppPagesTest {
protected:
    void SetUp() override {
        AppPagesTest::SetUp();
        GoTo(PAGE_SETTINGS);
        // The cast gives null if another type of page is registered here, and the fatal check then
        // keeps the test body from running with a null `page`.
        page = dynamic_cast<SettingsPage *>(screen->Page(PAGE_SETTINGS));
        ASSERT_NE(page, nullptr);
    }
    int Frame(int row) const { return page->RowSprite(row)->frame; }
    // The middle of a row sprite's height, at x.
    void TapRow(int row, int x) {
        // `x` is a screen position, not an offset into the sprite, so a tap can meet the row's
        // height and still lie beside its sprite. Just the stylus going down is sent, so the page
        // has to react without waiting for a release.
        const engine::SpriteAnimation &s = *page->RowSprite(row);
        screen->OnStylus(engine::STYLUS_DOWN, x, s.y + s.h / 2);
    }
    // Goes down the list until the row is reached, relying on the wrap from the last row to the
    // first for rows above the present one. A row number that cannot be selected would loop
    // forever.
    void SelectRow(int row) {
        while (page->SelectedRow() != row) Press(engine::KEY_ID_DOWN);
    }

    SettingsPage *page = nullptr;
};

TEST_F(SettingsPageTest, RowsShowTheApplicationsSettingsWithHighPolyInverted) {
    struct Case {
        int modLod, hipolyFrame;
    };
    // ModLod has more than two values: 0 shows the box on, while both 1 and 2 show it off.
    for (const Case c : {Case{0, 1}, Case{1, 0}, Case{2, 0}}) {
        app.MusicVolume = 3;
        app.SoundVolume = 1;
        app.SoundQuality = 4;
        app.IsLight = 0;
        app.DrawNebulas = 1;
        app.DrawGradient = 1;
        app.EngineTrails = 0;
        app.DitherTextures = 1;
        app.ModLod = c.modLod;
        page->Leave();
        page->Enter(0);
        // Row 4 is absent from the list because it is the high-poly row, whose expected frame
        // differs by case and is checked below.
        EXPECT_EQ((std::vector<int>{Frame(0), Frame(1), Frame(2), Frame(3), Frame(5), Frame(6), Frame(7), Frame(8)}),
                  (std::vector<int>{3, 1, 4, 0, 1, 1, 0, 1}));
        EXPECT_EQ(Frame(SettingsPage::ROW_HIPOLY), c.hipolyFrame) << "ModLod " << c.modLod;
    }
}

TEST_F(SettingsPageTest, EnterChangesTheSelectedRowThroughTheApplication) {
    // Each box toggles its own setting (high-poly inverted); the sliders step through 0..4.
    struct Case {
        int row;
        // Points into `app`, so the value read after a press is the current one and not a copy
        // from when the table was built.
        int *setting;
        bool inverted;
    };
    const std::vector<Case> boxes = {{SettingsPage::ROW_LIGHTS, &app.IsLight, false},
                                     {SettingsPage::ROW_HIPOLY, &app.ModLod, true},
                                     {SettingsPage::ROW_NEBULAS, &app.DrawNebulas, false},
                                     {SettingsPage::ROW_GRADIENT, &app.DrawGradient, false},
                                     {SettingsPage::ROW_TRAILS, &app.EngineTrails, false},
                                     {SettingsPage::ROW_DITHER, &app.DitherTextures, false}};
    for (const Case &c : boxes) {
        SelectRow(c.row);
        // Two presses take a box both ways and leave the setting as it began. For high-poly,
        // ModLod 1 goes with frame 0 and ModLod 0 with frame 1.
        for (int press = 0; press < 2; ++press) {
            Press(engine::KEY_ID_ACTION);
            const int frame = Frame(c.row);
            EXPECT_EQ(*c.setting, c.inverted ? 1 - frame : frame) << "row " << c.row << " press " << press;
        }
    }
    SelectRow(SettingsPage::ROW_SOUND);
    app.SetSoundVolume(2);
    page->Leave();
    page->Enter(0);
    std::vector<int> volumes;
    // Five presses from 2 visit every step and cross the wrap once: 3, 4, 0, 1, 2. The mixer
    // volume follows at 64 a step, so 3 gives 192 and 4 gives 256.
    for (int n = 0; n < 5; ++n) {
        Press(engine::KEY_ID_ACTION);
        volumes.push_back(app.SoundVolume);
        EXPECT_EQ(app.Sound->SfxVolume(), app.SoundVolume * 64);
    }
    EXPECT_EQ(volumes, (std::vector<int>{3, 4, 0, 1, 2}));
    SelectRow(SettingsPage::ROW_QUALITY);
    app.SetAudioQuality(4);
    page->Leave();
    page->Enter(0);
    Press(engine::KEY_ID_ACTION);
    EXPECT_EQ(app.SoundQuality, 0);
    EXPECT_EQ(app.Sound->Quality(), 0);
}

TEST_F(SettingsPageTest, MusicFromSilenceToOneRestartsTheTitleMusic) {
    app.SetMusicVolume(4);
    page->Leave();
    page->Enter(0);
    // A different song plays first, so finding the title music later proves that it was started by
    // the page. The presses need no SelectRow, as the music row is the selected one on entry.
    app.Sound->PlayMusic(u"music/other.xm", 256);
    Press(engine::KEY_ID_ACTION);  // 4 wraps to 0: silence
    EXPECT_EQ(app.MusicVolume, 0);
    EXPECT_EQ(app.Sound->MusicVolume(), 0);
    EXPECT_FALSE(app.Sound->HasSong());
    Press(engine::KEY_ID_ACTION);
    EXPECT_EQ(app.MusicVolume, 1);
    EXPECT_EQ(app.Sound->MusicVolume(), 64);
    ASSERT_TRUE(app.Sound->MusicName().has_value());
    EXPECT_EQ(*app.Sound->MusicName(), u"music/m2title.xm");
    app.Sound->PlayMusic(u"music/other.xm", 256);
    Press(engine::KEY_ID_ACTION);  // 1 -> 2 keeps whatever plays
    EXPECT_EQ(*app.Sound->MusicName(), u"music/other.xm");

    // A tap out of silence restarts it too.
    app.SetMusicVolume(0);
    page->Leave();
    page->Enter(0);
    const engine::SpriteAnimation &music = *page->RowSprite(SettingsPage::ROW_MUSIC);
    // The last pixel of the slider picks step 4, so the volume jumps from 0 to 4 without passing
    // 1; the restart depends on leaving 0, not on arriving at 1.
    TapRow(SettingsPage::ROW_MUSIC, music.x + music.w - 1);
    EXPECT_EQ(app.MusicVolume, 4);
    EXPECT_EQ(*app.Sound->MusicName(), u"music/m2title.xm");
}

TEST_F(SettingsPageTest, UpAndDownWrapAndTheBarSlidesOrJumps) {
    const int musicY = page->RowSprite(0)->y;
    EXPECT_EQ(page->SelectionBar()->y, musicY);
    Press(engine::KEY_ID_UP);
    EXPECT_EQ(page->SelectedRow(), SettingsPage::ROW_DITHER);
    // No tick has run since the key press, so an equal height here means the bar did not slide.
    EXPECT_EQ(page->SelectionBar()->y, page->RowSprite(SettingsPage::ROW_DITHER)->y) << "jumps on a wrap";
    EXPECT_EQ(page->Arrow()->y, page->SelectionBar()->y);
    Press(engine::KEY_ID_DOWN);
    EXPECT_EQ(page->SelectedRow(), 0);
    EXPECT_EQ(page->SelectionBar()->y, musicY);
    Press(engine::KEY_ID_DOWN);
    // After a plain move the target changes at once, while the bar needs ticks to follow: one tick
    // moves it one step, and the twenty after that must stop it exactly on the row.
    EXPECT_EQ(page->TargetY(), page->RowSprite(1)->y);
    Ticks(1);
    EXPECT_EQ(page->SelectionBar()->y, musicY + page->SelectionStep()) << "slides by settings_sel_dy";
    EXPECT_EQ(page->Arrow()->y, page->SelectionBar()->y);
    Ticks(20);
    EXPECT_EQ(page->SelectionBar()->y, page->RowSprite(1)->y);
}

TEST_F(SettingsPageTest, SliderTapsPickAFifthEachAndBesideTheSliderOnlyMoveTheBar) {
    const engine::SpriteAnimation &s = *page->RowSprite(SettingsPage::ROW_SOUND);
    const int fifth = s.w / 5, mid = s.y + s.h / 2;
    struct Case {
        int x, y, result;
    };
    // The edges are half open: `s.x` is on the slider and `s.x + s.w` is beside it, and likewise
    // for the height. A wrong height misses the row, whereas a wrong x still meets it.
    const std::vector<Case> cases = {
        {s.x, mid, 0},
        {s.x + fifth - 1, mid, 0},
        {s.x + fifth, mid, 1},
        {s.x + 3 * fifth + 1, mid, 3},
        {s.x + s.w - 1, mid, 4},               // the right fifth
        {s.x - 1, mid, SettingsPage::TAP_BESIDE},
        {s.x + s.w, mid, SettingsPage::TAP_BESIDE},
        {s.x, s.y - 1, SettingsPage::TAP_MISSED_ROW},
        {s.x, s.y + s.h, SettingsPage::TAP_MISSED_ROW},
    };
    for (const Case &c : cases) EXPECT_EQ(page->TapSlider(SettingsPage::ROW_SOUND, c.x, c.y), c.result) << c.x << "," << c.y;

    // Through the screen: the tapped step reaches the setter; beside the slider only the bar moves.
    app.SetSoundVolume(2);
    TapRow(SettingsPage::ROW_SOUND, s.x + s.w - 1);
    EXPECT_EQ(app.SoundVolume, 4);
    EXPECT_EQ(page->SelectedRow(), SettingsPage::ROW_SOUND);
    // At x = 5 the tap meets the quality row left of its slider, so the selection moves and the
    // quality stays.
    TapRow(SettingsPage::ROW_QUALITY, 5);
    EXPECT_EQ(page->SelectedRow(), SettingsPage::ROW_QUALITY);
    EXPECT_EQ(page->TargetY(), page->RowSprite(SettingsPage::ROW_QUALITY)->y);
    EXPECT_EQ(app.SoundQuality, Frame(SettingsPage::ROW_QUALITY)) << "unchanged";
}

TEST_F(SettingsPageTest, NarrowAndOddSlidersStayInsideTheirSteps) {
    // Not const, because the test narrows the page's own sprite in place.
    engine::SpriteAnimation &s = *page->RowSprite(SettingsPage::ROW_MUSIC);
    const int mid = s.y + s.h / 2;
    struct Case {
        int width;
        std::vector<int> steps;  // by pixel
    };
    // Below 5 pixels `w / 5` is 0 and cannot serve as a divisor; the steps expected there equal
    // pixel * 5 / width, so width 3 gives 0, 5 / 3 = 1 and 10 / 3 = 3. At width 7 a fifth is one
    // pixel, and the two left over stay at step 4.
    const std::vector<Case> cases = {
        {1, {0}}, {3, {0, 1, 3}}, {4, {0, 1, 2, 3}}, {5, {0, 1, 2, 3, 4}}, {7, {0, 1, 2, 3, 4, 4, 4}}};
    for (const Case &c : cases) {
        s.w = c.width;
        std::vector<int> got;
        for (int x = s.x; x < s.x + c.width; ++x) got.push_back(page->TapSlider(SettingsPage::ROW_MUSIC, x, mid));
        EXPECT_EQ(got, c.steps) << "width " << c.width;
    }
}

TEST_F(SettingsPageTest, BoxTapsToggleTheRowTheyMeetWhateverTheirX) {
    // A reference, so `box.frame` shows the new state after the tap.
    const engine::SpriteAnimation &box = *page->RowSprite(SettingsPage::ROW_HIPOLY);
    ASSERT_EQ(app.ModLod, 0);
    ASSERT_EQ(box.frame, 1) << "high-poly shows on";
    TapRow(SettingsPage::ROW_HIPOLY, 470);
    EXPECT_EQ(box.frame, 0);
    EXPECT_EQ(app.ModLod, 1);
    EXPECT_EQ(page->SelectedRow(), SettingsPage::ROW_HIPOLY);
    EXPECT_EQ(page->TapCheckBox(0, 0, box.y - 50), SettingsPage::TAP_MISSED_ROW);
    const int before = app.IsLight;
    TapRow(SettingsPage::ROW_LIGHTS, 0);
    EXPECT_EQ(app.IsLight, 1 - before);
}

TEST_F(SettingsPageTest, TheFileIsWrittenOnlyWhenLeftByExitOrABackKey) {
    struct Case {
        const char *how;
        // Taps and keys share this field, so a key whose id is 0 or 1 could not be listed.
        int leave;  // 0 Exit, 1 Next, else a key id
        bool written;
        int page;
    };
    const std::vector<Case> cases = {
        {"Exit", 0, true, PAGE_MAIN},
        {"left", engine::KEY_ID_LEFT, true, PAGE_MAIN},
        {"first application key", engine::KEY_ID_APP1, true, PAGE_MAIN},
        {"Next", 1, false, PAGE_CONTROLS},
        {"right", engine::KEY_ID_RIGHT, false, PAGE_CONTROLS},
        {"fourth application key", engine::KEY_ID_APP4, false, PAGE_CONTROLS},
    };
    for (const Case &c : cases) {
        // Removes what an earlier case saved, so any text found afterwards was written by this
        // one. Removing an absent file is no error.
        std::filesystem::remove(folder.Root() / "gamesettings.ini");
        // The cases that end on the controls page come back here; those that end on the main menu
        // have already returned at the bottom of the loop.
        if (screen->CurrentPage != PAGE_SETTINGS) {
            screen->Request(PAGE_SETTINGS);
            ASSERT_GT(TickUntilSettled(*screen), 0);
        }
        ASSERT_EQ(screen->CurrentPage, PAGE_SETTINGS) << c.how;
        SelectRow(SettingsPage::ROW_DITHER);
        Press(engine::KEY_ID_ACTION);
        // The toggle gives the file a value that differs from the previous case's, so a save of
        // stale settings would show.
        const int dither = app.DitherTextures;
        if (c.leave == 0) TapExit();
        else if (c.leave == 1) TapNext();
        else Press(c.leave);
        EXPECT_EQ(screen->RequestedPage, c.page) << c.how;
        // Read before the page change has settled: the save has to happen as the page is left, not
        // when the next one arrives.
        const std::string text = SettingsFile();
        EXPECT_EQ(!text.empty(), c.written) << c.how;
        if (c.written) {
            EXPECT_NE(text.find("DitherTextures=" + std::to_string(dither) + "\n"), std::string::npos) << text;
            EXPECT_NE(text.find("MusicVolume=" + std::to_string(app.MusicVolume) + "\n"), std::string::npos);
        }
        ASSERT_GT(TickUntilSettled(*screen), 0);
        if (screen->CurrentPage == PAGE_MAIN) GoTo(PAGE_SETTINGS);
    }
}

}  // namespace
