// The controls page driven through the menu screen over the sample data set: the wait for a
// key starts on the release of enter, any key of the picture binds while waiting (the page
// swallows every key then), a binding moves the control's bit in the battle table, the
// defaults come back with a flash, the bar blinks while waiting, and the two options.

#include "frontend/menu/pages/controlspage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/image/image.h"
#include "engine/input/keyid.h"
#include "engine/sprite/spriteanim.h"
#include "engine/ui/font.h"
#include "platform/messages.h"
#include "frontend/menu/pages/apppagesfixture.h"

using namespace frontend;

namespace {

constexpr int VK_APP1 = 193, VK_APP3 = 195;  // the key map's codes of the first and third application keys

class ControlsPageTest : public app_pages::AppPagesTest {
protected:
    // Goes by way of the settings page, settling after each step. The page belongs to the screen
    // and the pointer is only borrowed; the cast gives null if another kind of page sits under
    // this id, and the assertion stops the test there.
    void SetUp() override {
        AppPagesTest::SetUp();
        GoTo(PAGE_SETTINGS);
        GoTo(PAGE_CONTROLS);
        page = dynamic_cast<ControlsPage *>(screen->Page(PAGE_CONTROLS));
        ASSERT_NE(page, nullptr);
    }
    // Presses Down until the row is selected, so rows above are reached only by coming round from
    // the last one. There is no limit: a row Down never reaches would hang the test. Call it only
    // while the page is idle, because during a wait the press would be taken as the awaited key.
    void SelectRow(int row) {
        while (page->SelectedRow() != row) Press(engine::KEY_ID_DOWN);
    }
    // Enter on the row (the wait starts on its release), then the key pressed and released.
    void Bind(int row, int keyId, int vk) {
        SelectRow(row);
        // Press sends both halves. The release of enter starts the wait, then the key's press
        // binds and its release ends the wait, which is why the waiting row is checked between the
        // two.
        Press(engine::KEY_ID_ACTION);
        ASSERT_EQ(page->WaitingRow(), row);
        Press(keyId, vk);
        ASSERT_EQ(page->WaitingRow(), ControlsPage::NO_ROW);
    }
    // The key text shows exactly text in the yellow font.
    void ExpectKeyText(const std::string &text) {
        ASSERT_NE(page->KeyText(), nullptr);
        // The page offers its text only as a sprite, so the expected text is rendered with the
        // same font and the two pictures are compared. Widening character by character is enough
        // for the plain ASCII used here.
        auto expected = screen->GetFont(FONT_SP_AGE_YE_12)->RenderText(std::u16string(text.begin(), text.end()), 1000);
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(page->KeyText()->w, expected->w) << text;
        EXPECT_EQ(page->KeyText()->GetImage()->pixels, expected->GetImage()->pixels) << text;
    }
    // Key ids in ascending order whose sprite shows frame 1. Ids without a key in the picture have
    // no sprite, hence the null check.
    std::vector<int> LitKeys() const {
        std::vector<int> lit;
        for (int id = 0; id < BATTLE_KEY_COUNT; ++id)
            if (page->KeySprite(id) && page->KeySprite(id)->frame == 1) lit.push_back(id);
        return lit;
    }

    ControlsPage *page = nullptr;
};

TEST_F(ControlsPageTest, EnterOnFireThenTheFirstApplicationKeyBindsIt) {
    SelectRow(CONTROL_ROW_FIRE);
    // Press and release are sent apart to show the state between them. If the wait began on the
    // press, enter's own release would end it at once.
    screen->OnKey(engine::KEY_DOWN, engine::KEY_ID_ACTION, platform::VK_RETURN);
    EXPECT_EQ(page->WaitingRow(), ControlsPage::NO_ROW) << "enter's own press is no binding";
    screen->OnKey(engine::KEY_UP, engine::KEY_ID_ACTION, platform::VK_RETURN);
    EXPECT_EQ(page->WaitingRow(), CONTROL_ROW_FIRE);
    EXPECT_TRUE(page->WaitingFlag(CONTROL_ROW_FIRE));
    screen->OnKey(engine::KEY_DOWN, engine::KEY_ID_APP1, VK_APP1);
    EXPECT_EQ(ControlKeyId[CONTROL_ROW_FIRE], engine::KEY_ID_APP1);
    EXPECT_EQ(ControlKeyVk[CONTROL_ROW_FIRE], VK_APP1);
    // Compared as a whole value and not as a bit test: the key must drive fire and nothing else.
    EXPECT_EQ(g_BattleKeyTable[engine::KEY_ID_APP1], CONTROL_FIRE);
    EXPECT_FALSE(page->WaitingFlag(CONTROL_ROW_FIRE));
    ExpectKeyText("Key: 193");
    EXPECT_EQ(LitKeys(), std::vector<int>{engine::KEY_ID_APP1}) << "controls\\butt_1.spr";
    EXPECT_EQ(screen->RequestedPage, PAGE_CONTROLS) << "the back key bound instead of leaving";
    screen->OnKey(engine::KEY_UP, engine::KEY_ID_APP1, VK_APP1);
    EXPECT_EQ(page->WaitingRow(), ControlsPage::NO_ROW);
    EXPECT_EQ(screen->RequestedPage, PAGE_CONTROLS);
}

TEST_F(ControlsPageTest, WhileWaitingThePageSwallowsEveryKeyAndIgnoresTheOnesItCannotBind) {
    SelectRow(CONTROL_ROW_BRAKE);
    Press(engine::KEY_ID_ACTION);
    ASSERT_EQ(page->WaitingRow(), CONTROL_ROW_BRAKE);
    const int before = ControlKeyId[CONTROL_ROW_BRAKE];
    // The page is called directly to read its own answer: 0 keeps the key from the screen, 1
    // passes it on. These keys are swallowed although none of them can be bound.
    for (int key : {int(engine::KEY_ID_SPACE), int(engine::KEY_ID_ESCAPE), int(engine::KEY_ID_BACKSPACE), int('A')})
        EXPECT_EQ(page->OnKey(engine::KEY_DOWN, key, key), 0) << key;
    EXPECT_EQ(ControlKeyId[CONTROL_ROW_BRAKE], before);
    EXPECT_EQ(page->WaitingRow(), CONTROL_ROW_BRAKE) << "only a release ends the wait";
    // Any release ends the wait, even that of a key that cannot be bound, and the row then keeps
    // its old key.
    EXPECT_EQ(page->OnKey(engine::KEY_UP, engine::KEY_ID_SPACE, ' '), 0);
    EXPECT_EQ(page->WaitingRow(), ControlsPage::NO_ROW);
    EXPECT_EQ(ControlKeyId[CONTROL_ROW_BRAKE], before);
    EXPECT_EQ(page->OnKey(engine::KEY_DOWN, engine::KEY_ID_DOWN, 0), 1) << "idle: the screen sees keys again";

    // Left while waiting binds; a second key before the release does not bind again.
    SelectRow(CONTROL_ROW_HYPERJUMP);
    Press(engine::KEY_ID_ACTION);
    screen->OnKey(engine::KEY_DOWN, engine::KEY_ID_LEFT, platform::VK_LEFT);
    // The first key bound and its release has not come yet, so the wait is still on. This one must
    // be swallowed without replacing the binding and without acting as the confirm key.
    screen->OnKey(engine::KEY_DOWN, engine::KEY_ID_RIGHT, platform::VK_RIGHT);
    EXPECT_EQ(ControlKeyId[CONTROL_ROW_HYPERJUMP], engine::KEY_ID_LEFT);
    EXPECT_EQ(screen->RequestedPage, PAGE_CONTROLS);
}

TEST_F(ControlsPageTest, ABindingMovesTheControlsBitAndTakesTheKeyFromItsOldRow) {
    // Fire onto the third application key: the first one fires no more, and acceleration,
    // which held the third key, is left without one.
    Bind(CONTROL_ROW_FIRE, engine::KEY_ID_APP3, VK_APP3);
    EXPECT_EQ(g_BattleKeyTable[engine::KEY_ID_APP3], CONTROL_FIRE);
    EXPECT_EQ(g_BattleKeyTable[engine::KEY_ID_APP1], 0);
    // A key serves one row at a time. The row that loses its key gets no substitute, so its
    // control is out of reach until it is bound again; the loop below makes sure its bit is left
    // nowhere in the table.
    EXPECT_EQ(ControlKeyId[CONTROL_ROW_ACCELERATION], CONTROL_NO_KEY);
    for (int id = 0; id < BATTLE_KEY_COUNT; ++id)
        EXPECT_EQ(g_BattleKeyTable[id] & CONTROL_ACCELERATION, 0) << "no key accelerates, key " << id;
    SelectRow(CONTROL_ROW_ACCELERATION);
    ExpectKeyText("Key: none");
    EXPECT_TRUE(LitKeys().empty());

    // And back the other way: acceleration onto the freed first key.
    Bind(CONTROL_ROW_ACCELERATION, engine::KEY_ID_APP1, VK_APP1);
    EXPECT_EQ(g_BattleKeyTable[engine::KEY_ID_APP1], CONTROL_ACCELERATION);
    EXPECT_EQ(g_BattleKeyTable[engine::KEY_ID_APP3], CONTROL_FIRE);
    EXPECT_EQ(ControlKeyId[CONTROL_ROW_FIRE], engine::KEY_ID_APP3);
    // Every control is driven by exactly the key its row names.
    for (int row = 0; row < CONTROL_ROW_COUNT; ++row) {
        // The row's bit is read from the default table at the row's default key, so the test needs
        // no list of its own that pairs rows with bits. The comparison below works both ways: the
        // row's key must have the bit and every other key must lack it.
        const int bit = DefaultBattleKeyTable[DEFAULT_CONTROLS[row].keyId];
        for (int id = 0; id < BATTLE_KEY_COUNT; ++id)
            EXPECT_EQ((g_BattleKeyTable[id] & bit) != 0, id == ControlKeyId[row]) << "row " << row << " key " << id;
    }
}

// Works on the tables without the page, which makes it possible to pass arguments no key press
// could produce. An expected value of -1 means there is nothing to check.
TEST_F(ControlsPageTest, RebindingTheTablesDirectly) {
    struct Case {
        const char *what;
        int row, keyId;
        int expectOldKeyBits, expectNewKeyBits;  // at the row's default key, at keyId
        int robbedRow;                           // a row left without a key, or -1
    };
    const std::vector<Case> cases = {
        {"the same key again", CONTROL_ROW_UP, engine::KEY_ID_UP, CONTROL_UP, CONTROL_UP, -1},
        {"a free key", CONTROL_ROW_UP, 14, 0, CONTROL_UP, -1},
        {"another row's key", CONTROL_ROW_LEFT, engine::KEY_ID_RIGHT, 0, CONTROL_LEFT, CONTROL_ROW_RIGHT},
        {"a key id past the table", CONTROL_ROW_UP, BATTLE_KEY_COUNT, CONTROL_UP, -1, -1},
        {"no such row", CONTROL_ROW_COUNT, engine::KEY_ID_UP, -1, CONTROL_UP, -1},
    };
    for (const Case &c : cases) {
        SetDefaultControlTables();
        RebindControlRow(c.row, c.keyId, 77);
        // Guards the checks that index by row, since one case passes a row past the end. The -1
        // for the new key does the same for the key id past the table, where reading the entry
        // would run out of bounds.
        if (c.row < CONTROL_ROW_COUNT) {
            if (c.expectOldKeyBits >= 0) {
                EXPECT_EQ(g_BattleKeyTable[DEFAULT_CONTROLS[c.row].keyId], c.expectOldKeyBits) << c.what;
            }
            if (c.keyId < BATTLE_KEY_COUNT) {
                EXPECT_EQ(ControlKeyId[c.row], c.keyId) << c.what;
            }
        }
        if (c.expectNewKeyBits >= 0) {
            EXPECT_EQ(g_BattleKeyTable[c.keyId], c.expectNewKeyBits) << c.what;
        }
        // No row but the robbed one may lose its key. With -1 as the robbed row, each of the other
        // rows must still have one, which also covers the two refused calls.
        for (int row = 0; row < CONTROL_ROW_COUNT; ++row) {
            if (row != c.row) {
                EXPECT_EQ(ControlKeyId[row] == CONTROL_NO_KEY, row == c.robbedRow) << c.what << " row " << row;
            }
        }
    }
}

TEST_F(ControlsPageTest, NextAndTheFourthKeyRestoreTheDefaultsWithAFlash) {
    for (int way = 0; way < 2; ++way) {
        // Gives the restore something to undo; without a changed binding the checks below would
        // pass even if nothing happened.
        Bind(CONTROL_ROW_DOWN, engine::KEY_ID_APP2, 194);
        ASSERT_NE(ControlKeyId[CONTROL_ROW_DOWN], engine::KEY_ID_DOWN);
        EXPECT_EQ(page->Flash()->level, 0);
        if (way == 0) TapNext();
        else Press(engine::KEY_ID_APP4);
        EXPECT_EQ(screen->RequestedPage, PAGE_CONTROLS) << "no page change";
        for (int row = 0; row < CONTROL_ROW_COUNT; ++row) {
            EXPECT_EQ(ControlKeyId[row], DEFAULT_CONTROLS[row].keyId) << row;
            EXPECT_EQ(ControlKeyVk[row], DEFAULT_CONTROLS[row].vk) << row;
        }
        for (int id = 0; id < BATTLE_KEY_COUNT; ++id) EXPECT_EQ(g_BattleKeyTable[id], DefaultBattleKeyTable[id]) << id;
        // The flash starts at 32 and loses one level a tick: 27 after 5 ticks. The 40 ticks after
        // that are more than it needs, so the level must stop at 0 and not go below, and the
        // second round finds it at rest again.
        EXPECT_EQ(page->Flash()->level, 32);
        Ticks(5);
        EXPECT_EQ(page->Flash()->level, 27) << "fades one level a tick";
        Ticks(40);
        EXPECT_EQ(page->Flash()->level, 0);
    }
}

TEST_F(ControlsPageTest, TheBarBlinksWithAPeriodOf40TicksOnceItRestsOnTheWaitingRow) {
    SelectRow(CONTROL_ROW_LEFT);
    // Gives the bar time to slide onto the row first, because the blinking starts only once it
    // rests there.
    Ticks(60);
    Press(engine::KEY_ID_ACTION);
    ASSERT_EQ(page->WaitingRow(), CONTROL_ROW_LEFT);
    EXPECT_EQ(page->SelectionBar()->y, page->RowBarY(CONTROL_ROW_LEFT));
    std::vector<int> xs;
    for (int n = 0; n < 80; ++n) {
        screen->TickA();
        xs.push_back(page->SelectionBar()->x);
    }
    // The period counts from the start of the wait: ticks 1 to 19 show the bar, 20 to 39 hide it,
    // 40 to 59 show it, 60 to 79 hide it, and tick 80 shows it again. Hiding only moves x away; y
    // stays on the row.
    for (int n = 0; n < 80; ++n)
        EXPECT_EQ(xs[static_cast<size_t>(n)], (n + 1) % 40 < 20 ? 0 : ControlsPage::HIDDEN_BAR_X) << "tick " << n + 1;
    Press(engine::KEY_ID_SPACE, ' ');
    EXPECT_EQ(page->SelectionBar()->x, 0) << "the wait's end shows the bar";
    Ticks(40);
    EXPECT_EQ(page->SelectionBar()->x, 0) << "no blinking while idle";
}

TEST_F(ControlsPageTest, TheOptionsByEnterAndByTap) {
    ASSERT_EQ(ReverseControl, 0);
    SelectRow(ControlsPage::ROW_INVERSE);
    EXPECT_EQ(page->TargetY(), page->Box(0)->y);
    Press(engine::KEY_ID_ACTION);
    EXPECT_EQ(ReverseControl, 1);
    EXPECT_EQ(page->Box(0)->frame, 1);
    EXPECT_EQ(page->WaitingRow(), ControlsPage::NO_ROW) << "a box row never waits";
    // Read first and compared as 1 minus the old value, so the check holds whichever way the
    // option stood before the tap.
    const int autoTarget = AutoTarget;
    const engine::SpriteAnimation &box = *page->Box(1);
    screen->OnStylus(engine::STYLUS_DOWN, 400, box.y + 2);
    EXPECT_EQ(AutoTarget, 1 - autoTarget);
    EXPECT_EQ(page->SelectedRow(), ControlsPage::ROW_AUTO_AIM);
    EXPECT_EQ(page->TargetY(), box.y);
    // The boxes follow the options on entry.
    ReverseControl = 0;
    // The option was changed behind the page's back, so its box still shows frame 1. Only entering
    // the page again brings the frame in line.
    page->Leave();
    page->Enter(0);
    EXPECT_EQ(page->Box(0)->frame, 0);
}

TEST_F(ControlsPageTest, ATapOnARowStartsTheWaitAndASecondTapCancelsIt) {
    const engine::SpriteAnimation &label = *page->RowLabel(CONTROL_ROW_LOCK_TARGET).Sprite();
    const int y = label.y + label.h / 2;
    // A stylus press alone starts the wait, unlike enter, which needs its release. The height is
    // taken from the middle of the row's label, so the tap follows the layout.
    screen->OnStylus(engine::STYLUS_DOWN, 300, y);
    EXPECT_EQ(page->WaitingRow(), CONTROL_ROW_LOCK_TARGET);
    EXPECT_EQ(page->SelectedRow(), CONTROL_ROW_LOCK_TARGET);
    EXPECT_EQ(LitKeys(), std::vector<int>{engine::KEY_ID_ACTION});
    screen->OnStylus(engine::STYLUS_DOWN, 300, y);
    EXPECT_EQ(page->WaitingRow(), ControlsPage::NO_ROW);
    // A tap, then a key binds at once (no release of enter to wait for).
    screen->OnStylus(engine::STYLUS_DOWN, 300, y);
    Press(engine::KEY_ID_APP5, 'R');
    EXPECT_EQ(ControlKeyId[CONTROL_ROW_LOCK_TARGET], engine::KEY_ID_APP5);
    // The key just bound was the default of this row, so a binding started by a tap robs the old
    // row in the same way.
    EXPECT_EQ(ControlKeyId[CONTROL_ROW_HYPERJUMP], CONTROL_NO_KEY);
}

TEST_F(ControlsPageTest, ExitClearsTheFirstRunAndLeadsToTheSettings) {
    // The fixture started with 0, so the flag is raised by hand here to show that leaving through
    // the Exit button clears it.
    app.FirstRun = 1;
    TapExit();
    EXPECT_EQ(app.FirstRun, 0);
    EXPECT_EQ(screen->RequestedPage, PAGE_SETTINGS);
}

class FirstRunTest : public app_pages::AppPagesTest {
protected:
    void SetUp() override {
        // Has to come before the base SetUp, which copies the value into the application and then
        // enters the menu; afterwards it would have no effect on the page the menu opens on.
        firstRun = 1;
        AppPagesTest::SetUp();
    }
};

TEST_F(FirstRunTest, AFirstStartLandsOnTheControlsPage) {
    EXPECT_EQ(screen->CurrentPage, PAGE_CONTROLS);
    EXPECT_EQ(screen->Bar()->ExitButton()->frame, 1);
    EXPECT_EQ(screen->Bar()->NextButton()->frame, 5);
    // Leaving by the back key must clear the flag just as the Exit button does, or the next entry
    // to the menu would still count as a first run.
    Press(engine::KEY_ID_LEFT);
    EXPECT_EQ(app.FirstRun, 0);
    EXPECT_EQ(screen->RequestedPage, PAGE_SETTINGS);
}

}  // namespace
