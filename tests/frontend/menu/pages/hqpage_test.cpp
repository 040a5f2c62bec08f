// The headquarters page over the sample data set: the name put into the texts, the faces by
// prefix, the list and reading modes with the data set's e-mails, and with e-mails made for
// the cases (more than five, long fields, a body to scroll, none at all): the scroll limits,
// the unrolling text area, taps on rows while reading, and rows freed between visits.

#include "frontend/menu/pages/hqpage.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/files/inireader.h"
#include "engine/sprite/spritelayer.h"
#include "lib/defwriter.h"
#include "pagesfixture.h"

using namespace frontend;

namespace {

// Start writes the settings and settles on the main menu, and GoTo opens the page. Keys, taps and
// ticks then go through the menu screen, and the page's accessors show the result. A test's own
// "emails.ini" has to be written before the page is entered.
class HqPageTest : public pages_fixture::PagesTest {
protected:
    // Usable only after Start, which sets menu. The page is looked up again on each call, so no
    // reference is kept between steps.
    HqPage &Page() { return *dynamic_cast<HqPage *>(menu->Page(PAGE_HQ)); }
    // The fixture's Key sends down and up together, which leaves no tick in between. Scrolling
    // lasts while a key is held, so Hold and Release send the two halves apart, with ticks run
    // between them.
    void Hold(int keyId) { menu->OnKey(engine::KEY_DOWN, keyId, 0); }
    void Release(int keyId) { menu->OnKey(engine::KEY_UP, keyId, 0); }
};

// Filled by position in the tests, so the order of the fields matters: from, subject, date, body.
struct Mail {
    std::string from, subject, date, body;
};

// "emails.ini" with the given sections of e-mails (To is always the pilot).
std::string EmailsFile(const std::vector<std::pair<std::string, std::vector<Mail>>> &sections) {
    tools::DefWriter out;
    for (const auto &[name, mails] : sections) {
        out.Section(name);
        for (size_t i = 0; i < mails.size(); ++i) {
            // A separator goes between e-mails and not before the first, so three e-mails in a
            // section take two Record calls.
            if (i) out.Record();
            out.Key("From").String(mails[i].from);
            // Both '%' are left for the page to replace: with the pilot MAX this becomes "Lt. Max
            // <max@fleet>".
            out.Key("To").String("Lt. % <%@fleet>");
            out.Key("Subject").String(mails[i].subject);
            out.Key("Date").String(mails[i].date);
            out.Key("Email").String(mails[i].body);
        }
    }
    return out.Text();
}

// Sixty sentences of 39 or 40 characters, 2390 in all before the names go in, so that the body is
// taller than the text area and has to scroll.
std::string LongBody() {
    std::string body;
    for (int i = 0; i < 60; ++i) body += "Line of the long briefing number " + std::to_string(i) + ", %. ";
    return body;
}

TEST(HqConvertText, NameGoesInCapitalisedOrLowerAfterAnOpeningBracket) {
    // In "%%<%" the first two '%' give "Max" each and the third, directly after '<', gives "max".
    // An empty name just removes the '%', and text without one passes through unchanged.
    struct Case {
        const char *src, *name;
        std::u16string out;
    } cases[] = {
        {"Hello %", "MAX", u"Hello Max"},
        {"Lt. % <%@fleet>", "MAX", u"Lt. Max <max@fleet>"},
        {"%%<%", "MAX", u"MaxMax<max"},
        {"100% sure", "A1B", u"100A1b sure"},  // only A to Z change case
        {"no name here", "MAX", u"no name here"},
        {"<% and %", "", u"< and "},
        {"\xE9t\xE9 %", "ZOE", u"\u00E9t\u00E9 Zoe"},  // bytes above 127 keep their value
        {"", "MAX", u""},
    };
    for (const Case &c : cases) EXPECT_EQ(HqPage::ConvertText(c.src, c.name), c.out) << c.src;
    // The expansion is sized to the text: a source at the 1023-character limit of the
    // descriptions, nearly all '%', grows seven-fold with a seven-letter name.
    const std::string full(1023, '%');
    // 1023 times 7 is 7161 characters. The size is asserted first because the substr calls below
    // rely on it, and the last seven letters show that the tail is not cut.
    const std::u16string out = HqPage::ConvertText(full, "TAMBURK");
    ASSERT_EQ(out.size(), 1023u * 7);
    EXPECT_EQ(out.substr(0, 14), u"TamburkTamburk");
    EXPECT_EQ(out.substr(out.size() - 7), u"Tamburk");
}

// A face agrees when either name is the beginning of the other. "Cmdr. Ilse Halo" differs in its
// last letter, so neither is a prefix. An empty string is a prefix of everything and needs its own
// rule to give frame 0.
TEST_F(HqPageTest, FaceByPrefixOfTheSenderEitherWay) {
    struct Case {
        std::u16string sender;
        int frame;
    } cases[] = {
        {u"Cmdr. Ilse Hale ", 1},   // the name before the address, with its space
        {u"Cmdr. Ilse Hale", 1},    // exact
        {u"Mara Quill ", 2},        // the face's name is the beginning of the sender's
        {u"Mara", 2},               // the sender's name is the beginning of the face's
        {u"Brannoc ", 3},           {u"Adm. Corvin Vesk ", 4}, {u"Doc Tamsin", 5},
        {u"Unknown ", 0},           // no face
        {u"", 0},                   // nothing agrees with an empty sender
        {u"Cmdr. Ilse Halo", 0},
    };
    // The sender is narrowed character by character just for the failure message, which is enough
    // for the plain letters used here.
    for (const Case &c : cases) EXPECT_EQ(HqPage::FaceFrame(c.sender), c.frame) << std::string(c.sender.begin(), c.sender.end());
}

// Every mission of the campaign has its e-mails, within what the page holds for the longest
// name a pilot can have.
TEST_F(HqPageTest, DataSetEmailsFitThePage) {
    engine::IniReader mails;
    mails.Load(HqPage::EMAILS_FILE);
    for (int m = 1; m <= 16; ++m) {
        SCOPED_TRACE(m);
        // A missing section ends the test here, since the checks below read from the section
        // selected.
        ASSERT_TRUE(mails.SelectSection(("MISSION" + std::to_string(m)).c_str()));
        ASSERT_GE(mails.Occurrences(), 1);
        // The page drops e-mails past ROW_COUNT, so a longer section would lose its last ones
        // without any error.
        ASSERT_LE(mails.Occurrences(), HqPage::ROW_COUNT);
        for (int i = 0; i < mails.Occurrences(); ++i) {
            for (const char *key : {"From", "To", "Subject", "Date"}) {
                // The text is measured after conversion with a seven-letter name, the most the
                // keyboard accepts: each '%' adds six characters to the length in the file.
                const std::u16string text = HqPage::ConvertText(mails.GetString(i, key, 0), "TAMBURK");
                EXPECT_FALSE(text.empty()) << key;
                EXPECT_LE(text.size(), std::string(key) == "Date" ? HqPage::DATE_MAX : HqPage::FIELD_MAX) << key;
            }
            EXPECT_GT(std::string(mails.GetString(i, "Email", 0)).size(), 20u);
        }
    }
}

TEST_F(HqPageTest, DataSetListAndReadingModes) {
    // The number beside the name is the pilot's mission, counted from 0, and the page reads the
    // section one higher: 0 gives MISSION1 here, 3 gives MISSION4 in the test of cut fields.
    Start(pages_fixture::SettingsText({{"MAX", 0}}, 0));
    GoTo(PAGE_HQ);
    EXPECT_EQ(menu->GameMode, GAME_MODE_CAMPAIGN);
    ASSERT_EQ(Page().EmailCount(), 3) << "the e-mails of MISSION1 before the first mission";
    EXPECT_EQ(Page().EmailAt(0).to, u"Lt. Max <max@orrindel.fleet>");
    EXPECT_EQ(Page().EmailAt(0).sender, u"Cmdr. Ilse Hale ");
    EXPECT_EQ(Page().Subject(0).Text(), Page().EmailAt(0).subject);
    ASSERT_NE(Page().DateSprite(2), nullptr);
    // Rows start at y 128 and are 30 apart, so row 2 is at 188.
    EXPECT_EQ(Page().DateSprite(2)->x, 350);
    EXPECT_EQ(Page().DateSprite(2)->y, 128 + 60);
    EXPECT_TRUE(InStack(Page().Layer()));
    ASSERT_TRUE(InStack(Page().ReadLayer()));
    EXPECT_EQ(Page().ReadLayer()->X(), 20);
    EXPECT_EQ(Page().ReadLayer()->Y(), 288);
    EXPECT_EQ(Page().FaceSprite()->frame, 1);
    EXPECT_EQ(Page().ReadLayer()->Level(), HqPage::PREVIEW_LEVEL);

    // The steps build on each other from row 0, so their order matters. Sliding rows are checked
    // by target alone, as the bar gets there over later ticks. A wrap has to show at once: row 2
    // puts the bar at 128 + 60 - 4 = 184.
    struct Step {
        int key, selected, barY;  // barY -1: the bar slides, no jump
    } steps[] = {{engine::KEY_ID_DOWN, 1, -1},
                 {engine::KEY_ID_DOWN, 2, -1},
                 {engine::KEY_ID_DOWN, 0, 124},  // wraps, the bar jumps
                 {engine::KEY_ID_UP, 2, 184}};
    for (const Step &s : steps) {
        Key(s.key);
        EXPECT_EQ(Page().SelectedEmail(), s.selected);
        EXPECT_EQ(Page().CursorTargetY(), 128 + 30 * s.selected - 4);
        if (s.barY >= 0) {
            EXPECT_EQ(Page().SelectionBar()->y, s.barY);
        }
    }
    Key(engine::KEY_ID_UP);
    EXPECT_EQ(Page().FaceSprite()->frame, 3) << "Brannoc's face";
    // The bar stood at 184 after the wrap and its target is 154: 30 pixels are five steps of 6, so
    // ten ticks are more than enough.
    Ticks(10);
    EXPECT_EQ(Page().SelectionBar()->y, 128 + 30 - 4) << "slid in steps of 6";

    // The action key both opens and closes. Opening swaps the Enter text for OK and puts the bar
    // there without sliding; closing puts it back on the selected row, also at once.
    Key(engine::KEY_ID_ACTION);
    EXPECT_TRUE(Page().Reading());
    EXPECT_TRUE(Visible(Page().OkText()));
    EXPECT_FALSE(Visible(Page().EnterText()));
    EXPECT_TRUE(Visible(Page().UpArrow()));
    EXPECT_EQ(Page().SelectionBar()->y, 566 - 4) << "the bar on OK";
    EXPECT_EQ(Page().ReadLayer()->Level(), HqPage::READING_LEVEL);
    Key(engine::KEY_ID_ACTION);
    EXPECT_FALSE(Page().Reading());
    EXPECT_FALSE(Visible(Page().OkText()));
    EXPECT_EQ(Page().SelectionBar()->y, 128 + 30 - 4);

    // Right goes to the hangar, left back to the main menu (the screen's keys).
    Key(engine::KEY_ID_LEFT);
    Settle();
    EXPECT_EQ(menu->CurrentPage, PAGE_MAIN);
    // The text area is a layer of its own in the stack, so leaving has to take it out, or it would
    // stay over the next page.
    EXPECT_FALSE(InStack(Page().ReadLayer()));
}

TEST_F(HqPageTest, AtMostFiveEmailsOfTheNextMissionWithFieldsCut) {
    std::vector<Mail> seven;
    for (int i = 0; i < 7; ++i)
        seven.push_back({"Sender " + std::to_string(i) + " <s@x>", "Subject " + std::to_string(i), "01.01.2391", "Body"});
    // Each field tests one limit: no '<' in From, a subject of 81 characters of which 63 stay, so
    // the final '%' is never seen, and a date cut to 15 characters. The body is not cut.
    seven[0] = {"Cmdr. Ilse Hale without an address", std::string(80, 'S') + "%", "2391-03-02 12:00:00 UTC", "Body %"};
    // The sender is what stands before '<', here nothing.
    seven[1].from = "<anonymous@x>";
    // MISSION3 is a decoy: a pilot whose mission is 3 must get the e-mails of MISSION4.
    WriteFile("emails.ini", EmailsFile({{"MISSION3", {{"Wrong <w@x>", "Not this", "1", "Not this"}}}, {"MISSION4", seven}}));
    Start(pages_fixture::SettingsText({{"MAX", 3}}, 0));
    GoTo(PAGE_HQ);
    ASSERT_EQ(Page().EmailCount(), 5);
    EXPECT_EQ(Page().EmailAt(4).subject, u"Subject 4");
    EXPECT_EQ(Page().EmailAt(0).subject, std::u16string(63, u'S'));
    EXPECT_EQ(Page().EmailAt(0).date, u"2391-03-02 12:0");
    EXPECT_EQ(*Page().EmailAt(0).body, u"Body Max");
    EXPECT_EQ(Page().EmailAt(0).sender, u"Cmdr. Ilse Hale without an address") << "no '<': all of From";
    EXPECT_EQ(Page().FaceSprite()->frame, 1);
    EXPECT_EQ(Page().EmailAt(1).sender, u"");
    Key(engine::KEY_ID_DOWN);
    EXPECT_EQ(Page().FaceSprite()->frame, 0) << "an empty sender has no face";
    for (int k = 0; k < HqPage::ROW_COUNT; ++k) EXPECT_NE(Page().DateSprite(k), nullptr);
}

TEST_F(HqPageTest, NoEmailsLeaveBlankRowsAndKeysAndTapsHarmless) {
    WriteFile("emails.ini", EmailsFile({{"MISSION1", {{"A <a@x>", "S", "D", "B"}}}}));
    // Mission 5 asks for MISSION6, which this file does not have, so the page has no e-mails.
    Start(pages_fixture::SettingsText({{"MAX", 5}}, 0));
    GoTo(PAGE_HQ);
    EXPECT_EQ(Page().EmailCount(), 0);
    EXPECT_EQ(Page().ReadLayer()->Sprites().Count(), 0) << "an empty preview";
    // With no rows, wrapping to count - 1 would select row -1. The selection has to stay 0.
    Key(engine::KEY_ID_UP);
    EXPECT_EQ(Page().SelectedEmail(), 0) << "the up key has no row to wrap to";
    Key(engine::KEY_ID_DOWN);
    EXPECT_EQ(Page().SelectedEmail(), 0);
    Key(engine::KEY_ID_ACTION);
    EXPECT_FALSE(Page().Reading());
    Tap(100, 128 + 5);
    Tap(Page().EnterText()->x + 2, Page().EnterText()->y + 2);
    EXPECT_FALSE(Page().Reading()) << "nothing to open";
    // Ticks also run the unrolling and scrolling, which must cope with a page that has no text.
    Ticks(50);
    EXPECT_EQ(Page().ReadLayer()->Sprites().Count(), 0);
}

TEST_F(HqPageTest, BodyScrollsOneStepPastItsLimitAndTheArrowsTurnOffALineEarlier) {
    // The second e-mail is there to be tapped while the first one is open.
    WriteFile("emails.ini", EmailsFile({{"MISSION1", {{"Cmdr. Vale <v@x>", "Long", "D", LongBody()}, {"B <b@x>", "Short", "D", "x"}}}}));
    Start(pages_fixture::SettingsText({{"MAX", 0}}, 0));
    GoTo(PAGE_HQ);
    Key(engine::KEY_ID_ACTION);
    ASSERT_TRUE(Page().Reading());
    const int limit = Page().ScrollLimit();
    ASSERT_GT(limit, 100) << "a body taller than the area";
    // The content is eight lines of 14 pixels plus the body, and 266 pixels of it show at a time.
    // A body 420 high would give a limit of 112 - 266 + 420 = 266.
    EXPECT_EQ(limit, 8 * 14 - 266 + Page().BodySprite()->h);
    EXPECT_EQ(Page().ScrollStep(), 7.0f);

    Hold(engine::KEY_ID_DOWN);
    float lastPos = 0;
    bool arrowOffSeen = false;
    // At 7 pixels a tick, 200 ticks cover at most 1400, so the limit has to lie within that.
    for (int n = 0; n < 200; ++n) {
        menu->TickA();
        const float pos = Page().ScrollPos();
        EXPECT_GE(pos, lastPos);
        // Only the first tick with the arrow off is checked. With a limit of 300, positions 287
        // and 294 would pass here, and the scroll would then have to end at 301, the first
        // multiple of 7 not below 300.
        if (Page().DownArrow()->frame == 0 && !arrowOffSeen) {
            arrowOffSeen = true;
            EXPECT_GE(pos, limit - 14) << "off one text line before the end";
            EXPECT_LT(pos, limit) << "while scrolling still goes on";
        }
        lastPos = pos;
    }
    EXPECT_TRUE(arrowOffSeen);
    EXPECT_GE(lastPos, limit);
    EXPECT_LT(lastPos, limit + 7) << "at most one step past the limit";
    EXPECT_EQ(Page().UpArrow()->frame, 1);
    // The position is a float, and the layer takes its whole part.
    EXPECT_EQ(Page().ReadLayer()->ScrollY(), static_cast<int>(lastPos));
    Release(engine::KEY_ID_DOWN);
    EXPECT_EQ(Page().ScrollVelocity(), 0.0f);

    // The stylus in the upper half scrolls back while held; it may pass 0 by one step, the
    // layer never scrolls above its top.
    menu->OnStylus(engine::STYLUS_DOWN, 100, 288 + 20);
    // Three hundred ticks are more than the way down took, so the text is sure to be back at the
    // top.
    Ticks(300);
    EXPECT_LE(Page().ScrollPos(), 0.0f);
    EXPECT_GT(Page().ScrollPos(), -7.0f);
    EXPECT_EQ(Page().ReadLayer()->ScrollY(), 0);
    EXPECT_EQ(Page().UpArrow()->frame, 0);
    menu->OnStylus(engine::STYLUS_UP, 100, 288 + 20);
    EXPECT_EQ(Page().ScrollVelocity(), 0.0f);

    // A tap on another row while reading closes this e-mail and opens that one, rolled up.
    TapOn(Page().Subject(1).Sprite());
    EXPECT_EQ(Page().SelectedEmail(), 1);
    EXPECT_TRUE(Page().Reading());
    // Changing e-mail resets the scroll and the unrolling together, while the layer stays at the
    // reading level, as the page goes from one e-mail to the other without returning to the list.
    EXPECT_EQ(Page().ScrollPos(), 0.0f);
    EXPECT_EQ(Page().RevealHeight(), 4);
    EXPECT_EQ(Page().ReadLayer()->Height(), 4);
    EXPECT_EQ(Page().ReadLayer()->Level(), HqPage::READING_LEVEL);
    // OK closes.
    TapOn(Page().OkText());
    EXPECT_FALSE(Page().Reading());
}

TEST_F(HqPageTest, TextAreaUnrollsAfterEveryChange) {
    Start(pages_fixture::SettingsText({{"MAX", 0}}, 0));
    GoTo(PAGE_HQ);
    Key(engine::KEY_ID_DOWN);
    EXPECT_EQ(Page().RevealHeight(), 4);
    EXPECT_EQ(Page().ReadLayer()->Height(), 4);
    int last = 4;
    // The area has 262 pixels to grow, from 4 to 266, and may neither shrink nor overshoot on the
    // way.
    for (int n = 0; n < 60; ++n) {
        menu->TickA();
        const int h = Page().ReadLayer()->Height();
        EXPECT_GE(h, last);
        EXPECT_LE(h, 266);
        last = h;
    }
    EXPECT_EQ(last, 266);
    EXPECT_EQ(Page().ReadLayer()->Width(), 420);
}

TEST_F(HqPageTest, SelectionSurvivesVisitsWhileItExistsAndRowsAreFreedBetween) {
    std::vector<Mail> five;
    for (int i = 0; i < 5; ++i) five.push_back({"S <s@x>", "Subject " + std::to_string(i), "D" + std::to_string(i), "B"});
    // MISSION2 has one e-mail, so the row selected in MISSION1 does not exist there.
    WriteFile("emails.ini", EmailsFile({{"MISSION1", five}, {"MISSION2", {five[0]}}}));
    Start(pages_fixture::SettingsText({{"MAX", 0}}, 0));
    GoTo(PAGE_HQ);
    TapOn(Page().Subject(3).Sprite());
    ASSERT_EQ(Page().SelectedEmail(), 3);
    ASSERT_TRUE(Page().Reading()) << "a tap on a row opens it";
    // The page is left while still reading, to show that the reading mode is not kept though the
    // selection is.
    GoTo(PAGE_MAIN);
    GoTo(PAGE_HQ);
    EXPECT_EQ(Page().SelectedEmail(), 3);
    EXPECT_FALSE(Page().Reading()) << "entering starts in list mode";
    EXPECT_TRUE(Visible(Page().EnterText()));
    EXPECT_FALSE(Visible(Page().OkText()));

    GoTo(PAGE_MAIN);
    // The mission is changed in the record itself, with no new Start, so the page has to read its
    // e-mails again on entry.
    app.Pilots[0]->Mission = 1;
    GoTo(PAGE_HQ);
    EXPECT_EQ(Page().EmailCount(), 1);
    EXPECT_EQ(Page().SelectedEmail(), 0);
    EXPECT_EQ(Page().CursorTargetY(), 128 - 4);
    // Rows 1 to 4 were filled on the earlier visits. Nothing of them may remain: no date sprite,
    // no subject, no body.
    for (int k = 1; k < HqPage::ROW_COUNT; ++k) {
        EXPECT_EQ(Page().DateSprite(k), nullptr) << k;
        EXPECT_TRUE(Page().Subject(k).Text().empty()) << k;
        EXPECT_FALSE(Page().EmailAt(k).body.has_value()) << k;
    }
}

}  // namespace
