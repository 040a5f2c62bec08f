/*
 * Feeds raw key messages to TranslateHardwareKey and checks the code that comes out, where 0 means
 * the message is dropped. DetectDevice picks a device row from a text, and that row's rules do the
 * mapping until KeyMap holds records, which then take their place. Some rules look at the previous
 * event and its age, so the fixture runs on a virtual clock and resets the shared key state around
 * each test. Direction pad rotation and key ids are tested on their own. The last test runs the
 * whole program and follows posted keys to a screen's OnKey.
 */
#include "engine/input/hardwarekeys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/layers/display.h"
#include "engine/shell/engine.h"
#include "support/filefixture.h"
#include "engine/files/filemanager.h"
#include "engine/shell/screen.h"
#include "engine/shell/screenmanager.h"
#include "engine/shell/shell.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/platform.h"

using namespace engine;

namespace {

constexpr uint32_t DOWN = platform::MSG_KEY_DOWN;
constexpr uint32_t UP = platform::MSG_KEY_UP;

// A current platform on a virtual clock, for the timing rules.
class HardwareKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The detected device, the key map and the remembered events live outside the fixture and
        // would otherwise carry over from one test to the next.
        ResetHardwareKeys();
        auto clock = std::make_unique<platform::VirtualClock>();
        // The platform takes ownership of the clock, so a plain pointer is kept for advancing it;
        // it is valid as long as platform_ lives.
        clock_ = clock.get();
        platform_ = std::make_unique<platform::Platform>(std::move(clock), platform::CreateHeadlessVideo());
        platform::SetCurrent(platform_.get());
    }
    void TearDown() override {
        ResetHardwareKeys();
        // The fixture destroys platform_ after this, so the current-platform pointer must be
        // cleared first.
        platform::SetCurrent(nullptr);
    }
    // The default lParam has bit 30 clear, which marks a key that was not already down.
    uint32_t Key(uint32_t message, uint32_t vk, intptr_t lParam = 0) { return TranslateHardwareKey(message, vk, lParam); }

    platform::VirtualClock *clock_ = nullptr;
    std::unique_ptr<platform::Platform> platform_;
};

TEST_F(HardwareKeysTest, DeviceRowsAndTheirOverrideOrder) {
    struct Case { const char *text; int id; };
    const Case cases[] = {
        {nullptr, 0},
        {"Linux SDL2", 0},
        {"ASUS MyPal A730", 1},
        {"Dell Axim X50v", 2},                                  // "DELL AXIM X5" occurs in it
        {"Dell Axim X30", 3},
        {"Pocket LOOX 610", 4},
        {"FUJITSU SIEMENS COMPUTERS Pocket LOOX 720", 13},     // row 20 overrides row 4
        {"hp iPAQ hx2410", 6},
        {"HP iPAQ hw6515", 9},
        {"PH10B", 11},
        {"ACER_D100_SERIES", 19},
        {"HTC made for ASUS", 18},                              // the later row wins
        {"Acer n35 Handheld", 17},
    };
    for (const Case &c : cases) {
        // There is no reset between cases, so each call has to replace the previous device
        // completely.
        DetectDevice(c.text);
        EXPECT_EQ(DeviceId(), c.id) << (c.text ? c.text : "null");
    }
    DetectDevice("Linux sdl2");
    // The text is kept in capitals, which is why lower-case input still finds its row.
    EXPECT_EQ(DeviceText(), "LINUX SDL2");
}

TEST_F(HardwareKeysTest, DeviceTables) {
    struct Case { const char *device; uint32_t message; uint32_t vk; uint32_t expected; };
    const Case cases[] = {
        {"Linux", DOWN, 193, 193}, {"Linux", DOWN, 65, 65},   {"Linux", DOWN, 91, 0},
        {"Linux", DOWN, 132, 0},   {"Linux", UP, 134, 0},     {"Linux", DOWN, 135, 0},
        {"Dell Axim X30", DOWN, 197, 196}, {"Dell Axim X30", DOWN, 193, 193},
        {"Dell Axim X5", DOWN, 202, 197},
        {"Pocket LOOX", DOWN, 203, 197},
        {"HP iPAQ rz1717", DOWN, 134, 13}, {"HP iPAQ rz1717", DOWN, 13, 0}, {"HP iPAQ rz1717", UP, 200, 193},
        {"HP iPAQ hx2750", DOWN, 193, 0},  {"HP iPAQ hx2750", DOWN, 206, 196},
        {"HP iPAQ rx3715", DOWN, 202, 197},
        {"HP iPAQ hx4700", DOWN, 205, 195},
        {"HP iPAQ hw6515", DOWN, 117, 38}, {"HP iPAQ hw6515", DOWN, 241, 0}, {"HP iPAQ hw6515", DOWN, 203, 195},
        {"PH20B", DOWN, 200, 197},         {"PH20B", DOWN, 16, 0},
        {"QUANTA", DOWN, 194, 197},        {"QUANTA", DOWN, 112, 193},
        {"ACER_D100", DOWN, 195, 117},     {"ACER_D100", DOWN, 194, 193},
        {"HTC", DOWN, 200, 200},           {"HTC", DOWN, 91, 0},
    };
    for (const Case &c : cases) {
        // Some devices remember the previous key, so each case starts from a clean state.
        ResetHardwareKeys();
        DetectDevice(c.device);
        EXPECT_EQ(Key(c.message, c.vk), c.expected) << c.device << " " << c.vk;
    }
    DetectDevice("Dell Axim X30");
    // On this device 197 becomes 196, whose id is 11; untranslated it would have been 7.
    EXPECT_EQ(KeyIdFromVk(Key(DOWN, 197)), 11);
}

TEST_F(HardwareKeysTest, AutoRepeatedKeyDownsAreDropped) {
    DetectDevice("Linux");
    // Bit 30 of lParam is the previous key state in Windows key messages, set when the key was
    // already down.
    EXPECT_EQ(Key(DOWN, 38, intptr_t(1) << 30), 0u);
    EXPECT_EQ(Key(UP, 38, intptr_t(3) << 30), 38u);  // key-ups always carry the bit
}

TEST_F(HardwareKeysTest, Device1LatchesTheCodeThatFollows) {
    DetectDevice("ASUS");
    // One run of events, in which the expectations depend on what came before. 209 gives 195 and
    // latches, so the 195 that follows is swallowed and the next one passes. 201 also gives a
    // code, but the 197 after it passes, and 198 and 211 are dropped outright.
    const std::vector<std::pair<uint32_t, uint32_t>> sequence = {
        {209, 195}, {195, 0}, {195, 195},               // the echo is dropped once
        {213, 193}, {197, 0}, {193, 193},               // either latch clears both
        {210, 196}, {196, 0}, {212, 194}, {194, 0},
        {201, 197}, {197, 197}, {198, 0}, {211, 0},
    };
    for (const auto &[raw, expected] : sequence) EXPECT_EQ(Key(DOWN, raw), expected) << raw;
}

TEST_F(HardwareKeysTest, Device11DropsAQuickSecondKeyDown) {
    DetectDevice("PH10B");
    EXPECT_EQ(Key(DOWN, 115), 196u);
    // A repeat after 4 ms is dropped, while one after 20 ms further down passes.
    clock_->Advance(4);
    EXPECT_EQ(Key(DOWN, 115), 0u);
    clock_->Advance(100);
    EXPECT_EQ(Key(DOWN, 115), 196u);
    clock_->Advance(20);
    EXPECT_EQ(Key(DOWN, 115), 196u);
    // 16 is dropped without becoming the previous event.
    clock_->Advance(100);
    EXPECT_EQ(Key(DOWN, 115), 196u);
    clock_->Advance(3);
    EXPECT_EQ(Key(DOWN, 16), 0u);
    clock_->Advance(3);
    // Only 6 ms have passed since the last accepted 115; had the dropped 16 taken its place as the
    // previous event, this key would have passed.
    EXPECT_EQ(Key(DOWN, 115), 0u);
    // A different key passes although no time has gone by. 114 gives 193, and 193 as input gives
    // 195, so a result is not put through the rules a second time.
    EXPECT_EQ(Key(DOWN, 114), 193u);
    EXPECT_EQ(Key(DOWN, 193), 195u);
}

TEST_F(HardwareKeysTest, KeyMapRecordsReplaceTheDeviceRules) {
    DetectDevice("Dell Axim X30");
    // The fields are previous type, previous key, key and result. Type 0 sets no condition, 1
    // wants a key-down just before and 2 a key-up; the type 2 record below, with previous key 0,
    // accepts any key.
    KeyMap().Add({0, 0, 49, 193});
    KeyMap().Add({1, 50, 51, 0});    // 51 right after a key-down of 50 is dropped
    KeyMap().Add({0, 0, 51, 195});
    KeyMap().Add({2, 0, 52, 196});   // 52 right after a key-up becomes 196
    KeyMap().Add({0, 0, 49, 200});   // never reached: the first match wins
    EXPECT_EQ(Key(DOWN, 49), 193u);
    EXPECT_EQ(Key(DOWN, 197), 197u);  // no device rule any more
    EXPECT_EQ(Key(DOWN, 91), 91u);    // nor the common drops
    EXPECT_EQ(Key(DOWN, 132), 132u);
    EXPECT_EQ(Key(DOWN, 135), 0u);    // but 135 and repeats stay dropped
    EXPECT_EQ(Key(DOWN, 49, intptr_t(1) << 30), 0u);

    EXPECT_EQ(Key(DOWN, 50), 50u);
    clock_->Advance(5);
    EXPECT_EQ(Key(DOWN, 51), 0u);     // follows a key-down of 50 by 5 ms
    EXPECT_EQ(Key(DOWN, 51), 0u);     // a dropped event leaves 50 the previous key
    clock_->Advance(10);
    // The conditional record no longer applies, so the search goes on to the unconditional one for
    // 51, which gives 195.
    EXPECT_EQ(Key(DOWN, 51), 195u);   // 10 ms is too late
    EXPECT_EQ(Key(DOWN, 51), 195u);   // 51 is the previous key now

    // Key-ups go through the map too, and this one is the previous event that the record for 52
    // looks for.
    EXPECT_EQ(Key(UP, 51), 195u);
    clock_->Advance(9);
    EXPECT_EQ(Key(DOWN, 52), 196u);
    clock_->Advance(1);
    EXPECT_EQ(Key(DOWN, 52), 52u);    // follows a key-down, not a key-up
}

TEST_F(HardwareKeysTest, LoadKeyMapTakesTheFirstMatchingSection) {
    testing_files::ProgramFolderScope folder;
    std::string records;
    // With the two records ahead of them, these 70 make 72 in the section, more than the 64 that
    // are kept.
    for (int i = 0; i < 70; ++i) records += "key = 0, 0, " + std::to_string(1000 + i) + ", " + std::to_string(i) + ", 0\n";
    // The device text "LINUX SDL2" contains the names of two sections, [SDL2] and [LINUX]; the one
    // that stands first in the file is taken.
    folder.Write("hxkeymap.TXT",
                 "key = 0, 0, 1, 2, 0\n"          // the unnamed section is never chosen
                 "[linux]\nkey = 0, 0, 3, 4, 0\n"  // section names are matched in capitals
                 "[HP IPAQ]\nkey = 0, 0, 5, 6, 0\n"
                 "[SDL2]\nkey = 1, 0x31, 0x32, 0xC1\nkey = 2\n" + records +
                 "[LINUX]\nkey = 0, 0, 7, 8, 0\n");
    SetEngineFileManager(std::make_unique<FileManager>());
    // The section is chosen by the detected device text, so detection has to come before
    // LoadKeyMap.
    DetectDevice("Linux SDL2");
    LoadKeyMap();
    ASSERT_EQ(KeyMap().Count(), 64);
    EXPECT_EQ(KeyMap()[0].prevType, 1);
    EXPECT_EQ(KeyMap()[0].prevKey, 0x31);
    EXPECT_EQ(KeyMap()[0].vk, 0x32);
    EXPECT_EQ(KeyMap()[0].result, 0xC1);
    EXPECT_EQ(KeyMap()[1].prevType, 2);  // missing values read as 0
    EXPECT_EQ(KeyMap()[1].vk, 0);
    // Slot 63 is the 62nd of the generated records, i = 61, hence 1000 + 61.
    EXPECT_EQ(KeyMap()[63].vk, 1061);

    DetectDevice("HP iPAQ hx4700");
    LoadKeyMap();
    // A new load replaces the old records; it does not add to the 64 already there.
    ASSERT_EQ(KeyMap().Count(), 1);
    EXPECT_EQ(KeyMap()[0].vk, 5);
    DetectDevice("Dell");
    LoadKeyMap();
    // No section matches this device, which leaves the map empty instead of keeping the records of
    // the last one.
    EXPECT_EQ(KeyMap().Count(), 0);
    std::filesystem::remove(folder.Root() / "hxkeymap.TXT");
    DetectDevice("Linux SDL2");
    LoadKeyMap();
    // A missing file likewise gives an empty map and no error.
    EXPECT_EQ(KeyMap().Count(), 0);
    SetEngineFileManager(nullptr);
}

TEST_F(HardwareKeysTest, TheDirectionPadTurnsWithTheDisplay) {
    struct Case { int orientation; uint32_t in[4]; };
    const Case cases[] = {
        {1, {37, 38, 39, 40}}, {2, {38, 39, 40, 37}}, {3, {39, 40, 37, 38}}, {4, {40, 37, 38, 39}}, {0, {37, 38, 39, 40}},
    };
    for (const Case &c : cases) {
        DisplaySurface surface;
        // RotateDpad takes no orientation; it uses the one set by opening the display.
        DisplayOpen(&surface, c.orientation, 480, 640);
        // In orientation 2 each code moves one on and 40 wraps round to 37; orientation 0 behaves
        // like 1.
        for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(RotateDpad(37 + i), c.in[i]) << c.orientation;
        EXPECT_EQ(RotateDpad(13), 13u);
        if (c.orientation == 2) {
            EXPECT_EQ(KeyIdFromVk(RotateDpad(39)), 3);
        }
        DisplayClose(&surface);
    }
    DisplaySurface upright;
    // The orientation outlasts the closed surface, so an upright one is opened to leave later
    // tests unturned.
    DisplayOpen(&upright, 1, 480, 640);
    DisplayClose(&upright);
}

TEST(KeyIds, TheKnownCodesAndTheRest) {
    const std::pair<uint32_t, int> cases[] = {{37, 0}, {39, 1}, {38, 2}, {40, 3}, {32, 4}, {8, 15}, {27, 5},
                                              {13, 6}, {193, 8}, {194, 9}, {195, 10}, {196, 11}, {197, 7},
                                              {65, 65}, {198, 198}};
    // Codes without an id of their own come back unchanged, as 65 and 198 do.
    for (const auto &[vk, id] : cases) EXPECT_EQ(KeyIdFromVk(vk), id) << vk;
}

// The whole program: the shell reads the device string, the built data set's key map maps
// the key "1" to the first application button, and the screen receives that code.
class KeyScreen : public Screen {
public:
    explicit KeyScreen(DisplaySurface *d) : Screen(d, "Keys") {}
    int OnKey(int action, int keyId, int vk) override {
        keys.push_back({action, keyId, vk});
        return 0;
    }
    std::vector<std::vector<int>> keys;
};

struct KeyGame {
    DisplaySurface display;
    ScreenManager manager;
    KeyScreen *screen = nullptr;
};
// The game hooks are lambdas without captures, so the running game and the recorded keys are
// passed through globals.
KeyGame *g_keyGame = nullptr;
std::vector<std::vector<int>> g_keys;

TEST(HardwareKeysInTheGame, AKeyFromTheKeyMapReachesTheScreen) {
    ResetHardwareKeys();
    // The expected codes depend on the detected device, so a value inherited from the environment
    // must not take part.
    unsetenv("MORVANE_DEVICE");
    platform::SetProgramFolder(MORVANE_PROGRAM_DIR);
    auto clock = std::make_unique<platform::VirtualClock>();
    platform::VirtualClock *clock_ = clock.get();
    platform::Platform platform(std::move(clock), platform::CreateHeadlessVideo());
    platform.useInstanceLock = false;
    // A fixed answer of 64 MB keeps the run independent of the machine's memory.
    platform.memoryQuery = [] { return uint64_t(64) << 20; };
    SetGameHooks({[] {
                      g_keyGame = new KeyGame();
                      DisplayOpen(&g_keyGame->display, 1, 480, 640);
                      g_keyGame->screen = new KeyScreen(&g_keyGame->display);
                      g_keyGame->manager.AddScreen(g_keyGame->screen);
                      g_keyGame->manager.SwitchTo("Keys", 0);
                      return 1;
                  },
                  [] {
                      // Copied out before the shutdown, because the checks run after the game and
                      // its screen are gone.
                      g_keys = g_keyGame->screen->keys;
                      g_keyGame->manager.Shutdown();
                      DisplayClose(&g_keyGame->display);
                      delete g_keyGame;
                      g_keyGame = nullptr;
                      return 1;
                  },
                  nullptr});
    const uint32_t start = clock_->Now();
    // The messages are posted from the clock, 400 ms into the run, because WinMainBody does not
    // return until the close message has ended it; the 100 ms between leave time for the keys to
    // be handled.
    clock_->At(start + 400, [&] {
        platform.PostMessage(DOWN, '1', 0);
        platform.PostMessage(UP, '1', 0);
        platform.PostMessage(DOWN, 'R', 0);
    });
    clock_->At(start + 500, [&] { platform.PostMessage(platform::MSG_CLOSE, 0, 0); });
    WinMainBody(platform);
    SetGameHooks({});
    EXPECT_GT(KeyMap().Count(), 0);
    ASSERT_EQ(g_keys.size(), 3u);
    // The screen gets the translated code and its id: '1' arrives as 193 with id 8, and 'R' below
    // as 197 with id 7.
    EXPECT_EQ(g_keys[0], (std::vector<int>{KEY_DOWN, 8, 193}));
    EXPECT_EQ(g_keys[1], (std::vector<int>{KEY_UP, 8, 193}));
    EXPECT_EQ(g_keys[2], (std::vector<int>{KEY_DOWN, 7, 197}));
    // This test does not use the fixture, so it has to clear the shared key state itself, at both
    // ends.
    ResetHardwareKeys();
}

}  // namespace
