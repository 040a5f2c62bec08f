// The pilot page over the sample data set: the keyboard's move table and tap arithmetic, the
// statistics' formatting, making pilots (the name's limits, "PLAYER%d", the name that starts
// late, the new pilot selected), slots with and without records, and the settings saved on
// leaving.

#include "frontend/menu/pages/pilotpage.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/sprite/spritelayer.h"
#include "frontend/menu/pages/hqpage.h"
#include "frontend/menu/pages/replaypage.h"
#include "pagesfixture.h"

using namespace frontend;

namespace {

// Making a pilot goes through three modes, slots, name and difficulty, with Next moving on and
// Exit returning to the slots. The tests walk this path by keys or taps, and compare the page's
// accessors with app.Pilots and app.ActPilot, which the page changes.
class PilotPageTest : public pages_fixture::PagesTest {
protected:
    // Needs Start to have set menu, like every call that goes through the screen.
    PilotPage &Page() { return *dynamic_cast<PilotPage *>(menu->Page(PAGE_PILOTS)); }
    // Taps the keys of text on the on-screen keyboard (3 pixels inside each key).
    void TapName(const std::string &text) {
        for (char c : text) {
            // Keys are numbered from 1, so position 0 of KEYS is no key. A character not found
            // gives -1 and fails the same assertion.
            const int index = static_cast<int>(std::string(PilotPage::KEYS).find(c));
            ASSERT_GT(index, 0) << c;
            Tap(Page().KeyX(index) + 3, Page().KeyY(index) + 3);
        }
    }
    // Next, the name typed, Next, the difficulty by down presses, Next.
    void MakePilot(const std::string &name, int downs) {
        // The mode is asserted after each Next, since the same button means something else in each
        // mode. An assertion that fails here leaves only this helper, and the test itself goes on.
        TapNext();
        ASSERT_EQ(Page().EditMode(), PilotPage::MODE_NAME);
        TapName(name);
        TapNext();
        ASSERT_EQ(Page().EditMode(), PilotPage::MODE_DIFFICULTY);
        // The difficulty cursor starts at 0 and has three places, so downs is the difficulty
        // chosen as long as it is below 3.
        for (int i = 0; i < downs; ++i) Key(engine::KEY_ID_DOWN);
        TapNext();
        ASSERT_EQ(Page().EditMode(), PilotPage::MODE_SLOTS);
    }
};

TEST(PilotKeyboard, ArrowKeysFollowTheMoveTable) {
    // The rows hold keys 1 to 10, 11 to 19 and 20 to 27. Moves are not always reversible: down
    // from 10 gives 19, but up from 19 gives 9.
    struct Case {
        int from, key, to;
    } cases[] = {
        // left and right wrap inside the row
        {1, engine::KEY_ID_LEFT, 10}, {5, engine::KEY_ID_LEFT, 4}, {11, engine::KEY_ID_LEFT, 19},
        {20, engine::KEY_ID_LEFT, 27}, {10, engine::KEY_ID_RIGHT, 1}, {19, engine::KEY_ID_RIGHT, 11},
        {27, engine::KEY_ID_RIGHT, 20}, {26, engine::KEY_ID_RIGHT, 27},
        // up: the top row wraps to the bottom, O and P to '<'
        {1, engine::KEY_ID_UP, 20}, {8, engine::KEY_ID_UP, 27}, {9, engine::KEY_ID_UP, 27}, {10, engine::KEY_ID_UP, 27},
        {11, engine::KEY_ID_UP, 1}, {19, engine::KEY_ID_UP, 9}, {20, engine::KEY_ID_UP, 11}, {27, engine::KEY_ID_UP, 18},
        // down: P goes to L, L to '<', the bottom row wraps to the top
        {1, engine::KEY_ID_DOWN, 11}, {9, engine::KEY_ID_DOWN, 19}, {10, engine::KEY_ID_DOWN, 19},
        {11, engine::KEY_ID_DOWN, 20}, {18, engine::KEY_ID_DOWN, 27}, {19, engine::KEY_ID_DOWN, 27},
        {20, engine::KEY_ID_DOWN, 1}, {27, engine::KEY_ID_DOWN, 8},
        {5, engine::KEY_ID_SPACE, 5},
    };
    // A key that is no arrow, such as space, leaves the position as it was.
    for (const Case &c : cases)
        EXPECT_EQ(PilotPage::MoveKey(c.from, c.key), c.to) << c.from << " key " << c.key;
    // Every key reached by a move is a key.
    for (int i = 1; i <= 27; ++i)
        for (int key : {engine::KEY_ID_LEFT, engine::KEY_ID_RIGHT, engine::KEY_ID_UP, engine::KEY_ID_DOWN}) {
            // A result outside 1 to 27 would put the highlight on no key, and the next move would
            // start from there.
            const int to = PilotPage::MoveKey(i, key);
            EXPECT_GE(to, 1);
            EXPECT_LE(to, 27);
        }
}

TEST(PilotStatistics, PlayTimeAndHitRatioFormats) {
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds. Hours are neither padded nor limited, and
    // a negative time counts as zero.
    struct Time {
        int32_t seconds;
        const char *text;
    } times[] = {{3725, "1:02:05"}, {0, "0:00:00"}, {59, "0:00:59"}, {3600 * 100 + 61, "100:01:01"}, {-5, "0:00:00"}};
    for (const Time &t : times) EXPECT_EQ(PilotPage::FormatPlayTime(t.seconds), t.text) << t.seconds;
    // The ratio is cut, not rounded: 3 of 7 is 42.86 and shows 42%. Nothing fired gives 0% without
    // dividing. INT32_MAX hits times 100 does not fit 32 bits, so the product needs a wider type.
    struct Ratio {
        int32_t hits, fired;
        const char *text;
    } ratios[] = {{3, 7, "42%"}, {0, 0, "0%"}, {5, 0, "0%"}, {7, 7, "100%"}, {INT32_MAX, INT32_MAX, "100%"},
                  {INT32_MAX / 2, INT32_MAX, "49%"}};
    for (const Ratio &r : ratios) EXPECT_EQ(PilotPage::FormatAccuracy(r.hits, r.fired), r.text) << r.hits;
}

TEST_F(PilotPageTest, StatisticsOfTheRecordRightAlignedAndNoneForAnEmptySlot) {
    Start("[SETTINGS]\nFirstRun=0\nActPilot=0\n[PILOTS]\nPilot=\"MAX\",7,1,9,7,1,2,3725,7,4,3,0,5,1,1200\n");
    GoTo(PAGE_PILOTS);
    // The play time 3725 is formatted, and 42% is what 3 hits of 7 give. The 6 stands nowhere in
    // the pilot's line, so it is computed and not just copied.
    EXPECT_EQ(Page().StatisticsText(),
              (std::array<std::string, 8>{"1:02:05", "9", "7", "6", "2", "42%", "4", "1200"}));
    // The reference is kept across the move to another slot: the page empties this same layer, and
    // the count below reads it again.
    const engine::SpriteLayer &stats = *Page().StatsLayer();
    ASSERT_EQ(stats.Sprites().Count(), 8);
    for (int i = 0; i < stats.Sprites().Count(); ++i) {
        const engine::SpriteAnimation &s = *stats.Sprites()[i].object;
        // The sprites differ in width, so x differs too and only the sum is fixed.
        EXPECT_EQ(s.x + s.w, 440) << "right edge at pilot_stat_x";
    }
    EXPECT_TRUE(InStack(Page().Layer()));
    EXPECT_FALSE(InStack(Page().EditLayer()));

    // The cursor onto a slot without a record: nothing to show, the active pilot stays.
    Key(engine::KEY_ID_DOWN);
    EXPECT_EQ(Page().SelectedSlot(), 1);
    // ActPilot must keep naming an existing record, so a slot without one can be selected but not
    // made active.
    EXPECT_EQ(app.ActPilot, 0);
    EXPECT_EQ(stats.Sprites().Count(), 0);
    EXPECT_EQ(Page().StatisticsText()[0], "");
}

TEST_F(PilotPageTest, KeyboardTapsTypeAtMostSevenLettersAndDeleteSafely) {
    Start(pages_fixture::SettingsText({{"MAX", 0}}, 0));
    GoTo(PAGE_PILOTS);
    TapNext();
    ASSERT_EQ(Page().EditMode(), PilotPage::MODE_NAME);
    EXPECT_TRUE(InStack(Page().EditLayer()));
    // These are the frames for making a pilot. In slot mode the buttons show 1 and 6.
    EXPECT_EQ(menu->Bar()->ExitButton()->frame, 2);
    EXPECT_EQ(menu->Bar()->NextButton()->frame, 7) << "the Next button accepts the name";
    // The display is 480 wide, so an x of 480 is just past its right edge.
    EXPECT_EQ(Page().SlotBar()->x, 480) << "the slot bar out of sight";

    // The tap arithmetic at the keys' edges (layout: keys 40 x 46 from (40, 346), rows
    // indented by 20).
    struct Step {
        int x, y;
        std::string name;
    } steps[] = {
        {41, 346, "Q"},         {40, 350, "Q"},        {79, 391, "QQ"},      {80, 350, "QQW"},
        {439, 360, "QQWP"},     {441, 360, "QQWP"},    {61, 392, "QQWPA"},   {421, 400, "QQWPA"},
        {81, 438, "QQWPAZ"},    {381, 440, "QQWPA"},   {100, 345, "QQWPA"},  {100, 484, "QQWPA"},
        {100, 360, "QQWPAW"},   {100, 360, "QQWPAWW"}, {100, 360, "QQWPAWW"},  // seven letters at most
    };
    for (const Step &s : steps) {
        Tap(s.x, s.y);
        EXPECT_EQ(Page().EditName(), s.name) << s.x << "," << s.y;
    }
    EXPECT_EQ(Page().KeyIndex(), 2) << "the highlight on the key tapped last";
    // Key 2 is one width of 40 to the right of the first at x 40, in the top row.
    EXPECT_EQ(Page().KeyHighlight()->x, 80);
    EXPECT_EQ(Page().KeyHighlight()->y, 346);
    const engine::SpriteAnimation &name = *Page().EditNameSprite();
    EXPECT_EQ(Page().TextCursor()->x, name.x + name.w) << "the text cursor follows the name";
    // Nine deletions for seven letters, so the last two meet an empty name.
    for (int i = 0; i < 9; ++i) Tap(381, 440);
    EXPECT_EQ(Page().EditName(), "") << "'<' on an empty name does nothing";
    // An empty name has no sprite, so the text cursor cannot take its place from one and goes to
    // the fixed x 150.
    EXPECT_EQ(Page().EditNameSprite(), nullptr);
    EXPECT_EQ(Page().TextCursor()->x, 150);

    // Exit cancels: back to the slots, nothing made.
    TapExit();
    EXPECT_EQ(Page().EditMode(), PilotPage::MODE_SLOTS);
    EXPECT_FALSE(InStack(Page().EditLayer()));
    EXPECT_EQ(Page().SlotBar()->x, 0);
    // The name typed before Exit must not leave a record behind.
    EXPECT_EQ(app.Pilots.Count(), 1);
}

// slot is the number of down presses from slot 0, pilots the number of records in the settings
// file.
struct EmptyNameCase {
    int slot, pilots;
    const char *name;
    int index;  // where the record lands
};

// Joins the page's fixture with the table of cases below, so each case gets its own application
// and folder.
class PilotEmptyNameTest : public PilotPageTest, public ::testing::WithParamInterface<EmptyNameCase> {};

TEST_P(PilotEmptyNameTest, BecomesPlayerAndTheSlotNumber) {
    const EmptyNameCase &c = GetParam();
    std::vector<std::pair<std::string, int>> pilots;
    // The old pilots have mission 3, so the mission 0 checked at the end can only come from a new
    // record.
    for (int i = 0; i < c.pilots; ++i) pilots.push_back({"P" + std::to_string(i), 3});
    Start(pages_fixture::SettingsText(pilots, 0));
    GoTo(PAGE_PILOTS);
    for (int i = 0; i < c.slot; ++i) Key(engine::KEY_ID_DOWN);
    // The first press opens the name and the second accepts it empty, which makes the default name
    // and goes on to the difficulty. The press further down accepts that too and makes the pilot.
    Key(engine::KEY_ID_APP4);
    Key(engine::KEY_ID_APP4);
    ASSERT_EQ(Page().EditName(), c.name);
    Key(engine::KEY_ID_APP4);
    // Asserted before the record is indexed. In the case of slot 3 with one pilot the record lands
    // at index 1, so there have to be two.
    ASSERT_GT(app.Pilots.Count(), c.index);
    EXPECT_STREQ(app.Pilots[c.index]->Name, c.name);
    EXPECT_EQ(app.Pilots[c.index]->Mission, 0);
    EXPECT_EQ(app.ActPilot, c.index) << "the new pilot is the active one";
    EXPECT_EQ(Page().SelectedSlot(), c.index);
    EXPECT_EQ(Page().SlotTargetY(), 136 + 34 * c.index - 3);
    // A pilot made on a used slot replaces its record, so four stay four. On a free slot one is
    // added: slot 3 with one pilot gives max(1, 2) = 2.
    EXPECT_EQ(app.Pilots.Count(), std::max(c.pilots, c.index + 1));
}

INSTANTIATE_TEST_SUITE_P(Slots, PilotEmptyNameTest,
                         ::testing::Values(EmptyNameCase{0, 4, "PLAYER1", 0}, EmptyNameCase{3, 4, "PLAYER4", 3},
                                           EmptyNameCase{2, 3, "PLAYER3", 2},
                                           // past the records: the first free slot takes the pilot
                                           EmptyNameCase{3, 1, "PLAYER2", 1}),
                         [](const ::testing::TestParamInfo<EmptyNameCase> &info) {
                             // Gives names such as "Slot3Of1". They have to be unique and made of
                             // letters, digits or underscores, so a new case needs a new pair of
                             // slot and pilots.
                             return "Slot" + std::to_string(info.param.slot) + "Of" + std::to_string(info.param.pilots);
                         });

TEST_F(PilotPageTest, NewPilotIsFreshSelectedAndShownAndTheLateNameStartsAtFifteen) {
    // OLD has statistics that are not zero, so the zeros checked later show that its slot was
    // really reset.
    Start("[SETTINGS]\nFirstRun=0\nActPilot=1\n[PILOTS]\nPilot=\"OLD\",7,1,9,7,1,2,3725,7,4,3,0,5,1,1200\n"
          "Pilot=\"TWO\",3,0,1,1,1,1,1,1,1,1,1,1,1,1\n");
    GoTo(PAGE_PILOTS);
    ASSERT_EQ(Page().SelectedSlot(), 1);
    Key(engine::KEY_ID_UP);  // slot 0: OLD
    ASSERT_EQ(app.ActPilot, 0);

    MakePilot("TAMBURK", 2);
    // Taken only after the pilot is made, so that it refers to the record now in slot 0 and not to
    // the one of OLD.
    const PilotRecord &p = *app.Pilots[0];
    EXPECT_STREQ(p.Name, "TAMBURK");
    // This name alone starts here at mission 15; the default names in the test above start at 0.
    EXPECT_EQ(p.Mission, 15);
    EXPECT_EQ(p.Difficulty, 2);
    EXPECT_EQ(p.MissionsPlayed, 0);
    EXPECT_EQ(p.PlayTime, 0);
    EXPECT_EQ(p.Hiscore, 0);
    EXPECT_EQ(app.ActPilot, 0);
    // The statistics shown must follow the new record at once, without the cursor moving or the
    // page being left.
    EXPECT_EQ(Page().StatisticsText()[0], "0:00:00");
    EXPECT_EQ(Page().StatisticsText()[5], "0%");
    // The row shows the new pilot as the other rows show theirs.
    ASSERT_NE(Page().MissionSprite(0), nullptr);
    ASSERT_NE(Page().DifficultySprite(0), nullptr);
    EXPECT_EQ(Page().MissionSprite(0)->x, 300);
    EXPECT_EQ(Page().DifficultySprite(0)->x, 350);
    EXPECT_EQ(Page().SlotName(0).Text(), u"TAMBURK");
    EXPECT_EQ(Page().SlotName(1).Text(), u"TWO");
    // Back in slot mode the bar must show its usual frames again, or Next would still look like
    // accepting a name.
    EXPECT_EQ(menu->Bar()->NextButton()->frame, 6);
    EXPECT_EQ(menu->Bar()->ExitButton()->frame, 1);

    // Leaving saves: the new pilot is the active one in the file.
    Key(engine::KEY_ID_LEFT);
    Settle();
    EXPECT_EQ(menu->CurrentPage, PAGE_MAIN);
    const std::string saved = SavedSettings();
    EXPECT_NE(saved.find("ActPilot=0\n"), std::string::npos) << saved;
    // The name, mission 15, difficulty 2, and zeros for all the rest.
    EXPECT_NE(saved.find("Pilot=\"TAMBURK\",15,2,0,0,0,0,0,0,0,0,0,0,0,0\n"), std::string::npos) << saved;
    // Replacing one pilot must leave the other's record in the file.
    EXPECT_NE(saved.find("Pilot=\"TWO\",3,0,"), std::string::npos);
}

TEST_F(PilotPageTest, DifficultyChoiceByKeysAndTapsAndCancelMakesNothing) {
    Start(pages_fixture::SettingsText({{"MAX", 4}}, 0));
    GoTo(PAGE_PILOTS);
    TapNext();
    TapName("ACE");
    Key(engine::KEY_ID_APP4);
    ASSERT_EQ(Page().EditMode(), PilotPage::MODE_DIFFICULTY);
    EXPECT_EQ(Page().KeyHighlight(), nullptr) << "the keyboard is gone";
    EXPECT_EQ(Page().DifficultyCursor(), 0);
    EXPECT_EQ(Page().DifficultyTargetY(), 380 - 3);
    // Up from 0 wraps to 2 and down from 2 wraps to 0, each step going on from the one before.
    struct Step {
        int key, cursor;
    } steps[] = {{engine::KEY_ID_UP, 2}, {engine::KEY_ID_UP, 1}, {engine::KEY_ID_DOWN, 2}, {engine::KEY_ID_DOWN, 0}};
    for (const Step &s : steps) {
        Key(s.key);
        EXPECT_EQ(Page().DifficultyCursor(), s.cursor);
        // Choices are 36 apart from y 380 and the bar sits 3 above: choice 2 gives 380 + 72 - 3 =
        // 449.
        EXPECT_EQ(Page().DifficultyTargetY(), 380 + 36 * s.cursor - 3);
    }
    Ticks(40);
    EXPECT_EQ(Page().EditBar()->y, 377) << "the bar slid to Easy";
    TapOn(Page().DifficultyChoice(1));
    EXPECT_EQ(Page().DifficultyCursor(), 1);
    // Cancelling here goes straight to the slots, not back to the name.
    Key(engine::KEY_ID_APP1);  // cancel
    EXPECT_EQ(Page().EditMode(), PilotPage::MODE_SLOTS);
    // Slot 0 was the one to be replaced, so its pilot being unchanged shows that the record is
    // written only on the last Next.
    EXPECT_STREQ(app.Pilots[0]->Name, "MAX");
    EXPECT_EQ(app.Pilots[0]->Mission, 4);
}

TEST_F(PilotPageTest, TapsSelectASlotAndASecondTapSavesAndLeaves) {
    Start(pages_fixture::SettingsText({{"ONE", 1}, {"TWO", 2}}, 0));
    GoTo(PAGE_PILOTS);
    TapOn(Page().SlotName(1).Sprite());
    EXPECT_EQ(Page().SelectedSlot(), 1);
    EXPECT_EQ(app.ActPilot, 1);
    EXPECT_EQ(Page().SlotBar()->y, 136 + 34 - 3) << "the bar jumps to a tapped slot";
    // The first tap only selects. Leaving takes a second tap on the slot that is already selected.
    EXPECT_EQ(menu->RequestedPage, PAGE_PILOTS);
    TapOn(Page().SlotName(1).Sprite());
    EXPECT_EQ(menu->RequestedPage, PAGE_MAIN);
    // Read without ticking, so the file has to be written by the tap itself and not when the page
    // change ends. The line break in the search keeps 1 from matching 10 and the like.
    EXPECT_NE(SavedSettings().find("ActPilot=1\n"), std::string::npos);
}

TEST_F(PilotPageTest, SlotKeysWrapAndTheBarSlides) {
    Start(pages_fixture::SettingsText({{"A", 0}, {"B", 0}, {"C", 0}, {"D", 0}}, 2));
    GoTo(PAGE_PILOTS);
    EXPECT_EQ(Page().SelectedSlot(), 2);
    // Entering puts the bar straight on the active pilot's slot: 136 + 2 * 34 - 3 = 201.
    EXPECT_EQ(Page().SlotBar()->y, 136 + 68 - 3);
    Key(engine::KEY_ID_DOWN);
    Key(engine::KEY_ID_DOWN);
    EXPECT_EQ(Page().SelectedSlot(), 0) << "wrapped";
    EXPECT_EQ(Page().SlotBar()->y, 133) << "a wrap jumps";
    Key(engine::KEY_ID_UP);
    EXPECT_EQ(Page().SelectedSlot(), 3);
    EXPECT_EQ(app.ActPilot, 3);
    Key(engine::KEY_ID_UP);
    EXPECT_EQ(Page().SlotTargetY(), 136 + 68 - 3);
    // From slot 3 at 235 to slot 2 at 201 is 34 pixels. Two ticks are enough only if the upward
    // wrap before it jumped as well; from 133 the bar would need four.
    Ticks(2);
    EXPECT_EQ(Page().SlotBar()->y, 136 + 68 - 3) << "one row slides in two steps of 17";
}

TEST_F(PilotPageTest, AnActivePilotPastTheFourSlotsComesIntoTheLast) {
    // A damaged file: six pilots and an active index past them (read as the last).
    Start(pages_fixture::SettingsText({{"A", 0}, {"B", 1}, {"C", 2}, {"D", 3}, {"E", 4}, {"F", 5}}, 99));
    // Loading brings 99 down to 5, the last of the six records. That is still past the four slots,
    // so entering the page brings it down again.
    ASSERT_EQ(app.ActPilot, 5);
    GoTo(PAGE_PILOTS);
    EXPECT_EQ(Page().SelectedSlot(), 3);
    // The index itself changes, not just the cursor, so the slot shown and the active pilot stay
    // the same one.
    EXPECT_EQ(app.ActPilot, 3);
    EXPECT_EQ(Page().StatisticsText()[1], "0");
    EXPECT_EQ(Page().SlotBar()->y, 136 + 3 * 34 - 3);
}

}  // namespace
