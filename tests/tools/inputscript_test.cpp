/*
 * Parses short input scripts and compares the outcome with what is expected. Events parses a text
 * and turns each event into a line through Describe, so a whole list compares at once and a
 * mismatch can be read. The other tests go directly to the key lookup, the end time and the
 * parser's error messages.
 */
#include "lib/inputscript.h"

#include <gtest/gtest.h>

#include "platform/messages.h"

using namespace tools;

namespace {

std::string Describe(const InputEvent &e) {
    // Indexed by e.kind, so the words must stand in the order of the enumerators, and a new kind
    // needs its word here. The range test below also relies on the stylus kinds being adjacent.
    static const char *KINDS[] = {"keydown", "keyup", "down", "move", "up", "shot", "quit"};
    std::string out = std::to_string(e.atMs) + " " + KINDS[e.kind];
    if (e.kind == InputEvent::KEY_DOWN || e.kind == InputEvent::KEY_UP) out += " " + std::to_string(e.vk);
    if (e.kind >= InputEvent::STYLUS_DOWN && e.kind <= InputEvent::STYLUS_UP)
        out += " " + std::to_string(e.x) + "," + std::to_string(e.y);
    if (e.kind == InputEvent::SHOT) out += " " + e.file;
    return out;
}

std::vector<std::string> Events(const std::string &text) {
    InputScript script;
    std::string error;
    EXPECT_TRUE(ParseInputScript(text, script, error)) << error;
    std::vector<std::string> out;
    for (const InputEvent &e : script.events) out.push_back(Describe(e));
    return out;
}

// The result is sorted by time although the script is not: the shot at 500 moves ahead of the
// press at 1000. Events of the same millisecond keep script order, so a key goes down before it
// comes up. After its first 20 of 50 ms the drag stands at 100 * 20 / 50 = 40 across, and its last
// step is cut short to end at 150 instead of 160.
TEST(InputScript, CommandsBecomeTimedEvents) {
    EXPECT_EQ(Events("# a comment\n\n 1000 press right   # moves\n500 shot a.png\n1000 tap 40 600\n"
                     "1200 DOWN r\n1300 up 82\n2000 quit\n"),
              (std::vector<std::string>{"500 shot a.png", "1000 keydown 39", "1000 keyup 39", "1000 down 40,600",
                                        "1000 up 40,600", "1200 keydown 82", "1300 keyup 82", "2000 quit"}));
    // A drag moves every 20 ms along the line and ends at its second point.
    EXPECT_EQ(Events("100 drag 0 0 100 50 50\n"),
              (std::vector<std::string>{"100 down 0,0", "120 move 40,20", "140 move 80,40", "150 move 100,50",
                                        "150 up 100,50"}));
}

TEST(InputScript, KeyNames) {
    // A single digit is taken as the character, so "3" gives 51, while longer numbers are key
    // codes up to 254. Names that match nothing give -1.
    const struct {
        const char *name;
        int vk;
    } cases[] = {{"left", platform::VK_LEFT}, {"Right", platform::VK_RIGHT}, {"up", platform::VK_UP},
                 {"down", platform::VK_DOWN}, {"return", platform::VK_RETURN}, {"enter", platform::VK_RETURN},
                 {"escape", platform::VK_ESCAPE}, {"space", platform::VK_SPACE}, {"back", platform::VK_BACK},
                 {"backspace", platform::VK_BACK}, {"app1", platform::VK_APP1}, {"APP5", platform::VK_APP5},
                 {"a", 'A'}, {"Z", 'Z'}, {"3", '3'}, {"13", 13}, {"254", 254},
                 {"255", -1}, {"0", '0'}, {"-1", -1}, {"f1", -1}, {"", -1}, {"?", -1}};
    for (const auto &c : cases) EXPECT_EQ(KeyCodeFromName(c.name), c.vk) << c.name;
}

TEST(InputScript, EndsAtTheLastEventOrTheFirstQuit) {
    InputScript script;
    std::string error;
    ASSERT_TRUE(ParseInputScript("300 press a\n100 shot x.png\n", script, error));
    EXPECT_EQ(script.EndMs(), 300u);
    ASSERT_TRUE(ParseInputScript("300 press a\n200 quit\n900 quit\n", script, error));
    EXPECT_EQ(script.EndMs(), 200u);
    // The script object still holds the quit at 200 from the parse before, so an end of 0 shows
    // that parsing replaces old events.
    ASSERT_TRUE(ParseInputScript("", script, error));
    EXPECT_EQ(script.EndMs(), 0u);
}

TEST(InputScript, BadLinesNameTheirLine) {
    const struct {
        const char *text;
        const char *error;
    } cases[] = {
        {"press a\n", "line 1: a time in milliseconds comes first"},
        {"\n\n-5 press a\n", "line 3: a time in milliseconds comes first"},
        {"10x press a\n", "line 1: a time in milliseconds comes first"},
        {"100\n", "line 1: a command follows the time"},
        {"100 jump\n", "line 1: unknown command \"jump\""},
        {"100 press\n", "line 1: press takes one key"},
        {"100 press a b\n", "line 1: press takes one key"},
        {"100 press f13\n", "line 1: unknown key \"f13\""},
        {"100 tap 480 0\n", "line 1: tap takes a point x 0..479, y 0..639"},
        {"100 tap 0 640\n", "line 1: tap takes a point x 0..479, y 0..639"},
        {"100 tap 1\n", "line 1: tap takes a point x 0..479, y 0..639"},
        {"100 drag 0 0 1 1 0\n", "line 1: drag takes two points and a duration of 1..600000 ms"},
        {"100 drag 0 0 1 1\n", "line 1: drag takes two points and a duration of 1..600000 ms"},
        {"100 shot\n", "line 1: shot takes one file name"},
        {"100 quit now\n", "line 1: quit takes nothing"},
        {"99999999999 quit\n", "line 1: a time in milliseconds comes first"},
    };
    for (const auto &c : cases) {
        InputScript script;
        std::string error;
        EXPECT_FALSE(ParseInputScript(c.text, script, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

}  // namespace
