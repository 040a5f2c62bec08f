// The cockpit HUD built from the data set's cockpit definitions and updated frame by frame
// from a player ship in a scene: the distance texts, the target bars, the gauges with zero
// or small maxima, the jump button's blinking, the ticker and radio lines, the weapon
// display and lock indicator, the auto-aim crosshairs, auto fire on easy, and definitions
// with keys missing or wrong.

#include "frontend/battle/hud/cockpithud.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/blit/blitflags.h"
#include "engine/core/textutil.h"
#include "engine/files/deffile.h"
#include "engine/files/filemanager.h"
#include "engine/layers/layerstack.h"
#include "frontend/battle/rleimageelement.h"
#include "game/scene.h"
#include "objects/player.h"
#include "render3d/math/mathtables.h"
#include "support/menufixture.h"
#include "support/recordinghosts.h"

namespace {

using namespace frontend;
namespace fs = std::filesystem;

// A null sprite counts as not shown, so EXPECT_FALSE(Shown(x)) also passes when the part was not
// built at all, while EXPECT_TRUE(Shown(x)) proves both that it exists and that it is visible.
bool Shown(const engine::SpriteAnimation *s) { return s && !(s->flags & engine::INVISIBLE); }

// Fills in only the first indicator frame. The lock states pick among the three frames for homing
// bays alone, so a laser shows this one whatever the lock says.
std::unique_ptr<world::WeaponRecord> Laser(int icon, int indicator) {
    auto r = std::make_unique<world::WeaponRecord>();
    r->kind = world::WEAPON_LASER;
    r->name = "laser";
    r->iconFrame = icon;
    r->indicatorFrames[0] = indicator;
    return r;
}

// The ammunition and its maximum start equal, so the bay is full. f0, f1 and f2 are the indicator
// frames for no lock, locking and locked; a missile that does not home gets the same number three
// times.
std::unique_ptr<world::WeaponRecord> Missile(int icon, int ammo, bool homing, int f0, int f1, int f2) {
    auto r = std::make_unique<world::WeaponRecord>();
    r->kind = world::WEAPON_MISSILE;
    r->name = "missile";
    r->iconFrame = icon;
    r->ammunition = r->maxAmmunition = ammo;
    r->homing = homing ? 1 : 0;
    r->indicatorFrames[0] = f0;
    r->indicatorFrames[1] = f1;
    r->indicatorFrames[2] = f2;
    r->launchTemplate = "Missile";
    return r;
}

// The data set's program folder: its cockpits, fonts and pictures.
class CockpitHudTest : public menu_fixture::EngineFolderTest {
protected:
    // The archive is copied before the base SetUp runs, so it already lies in the folder when the
    // engine part of the fixture starts.
    void SetUp() override {
        fs::copy_file(fs::path(MORVANE_PROGRAM_DIR) / "data.zip", folder.Root() / "data.zip",
                      fs::copy_options::overwrite_existing);
        menu_fixture::EngineFolderTest::SetUp();
        render3d::InitMathTables();
        scene = std::make_unique<world::KXScene>();
        scene->pilot = &pilot;
        // With AutoTarget on, a load at difficulty 0 or 1 starts with visible crosshairs. It is
        // set before any HUD is loaded, because the load already decides their visibility.
        pilot.autoTarget = true;
        player = new world::KXPlayer(scene.get());
        player->Name = "ThePlayer";
        // Speeds are fixed point with 16 fraction bits: 14 << 16 stands for 14.0.
        player->MaxSpeed = 14 << 16;
        player->MaxShield = player->Shield = 320;
        player->MaxHull = player->Hull = 100;
        // Bays 0 to 2 get a laser, a homing missile and an unguided one. Bay 3 stays empty on
        // purpose: the layout test expects no light for it, and the broken-definition test selects
        // it.
        player->bays[0] = Laser(0, 20);
        player->bays[1] = Missile(3, 8, true, 10, 11, 12);
        player->bays[2] = Missile(4, 12, false, 13, 13, 13);
        // From here the scene owns the player; the fixture keeps a plain pointer, which is valid
        // until scene.reset() in TearDown.
        scene->AddObject(player);
        scene->player = player;
        stack.SetSize(480, 640);
    }
    // The order matters. The crosshairs leave the stack while the HUD that holds pointers to them
    // still exists, and the HUD goes before the scene, whose player and scene pointers it was
    // given at load.
    void TearDown() override {
        if (hud) hud->RemoveCrosshairs(&stack);
        hud.reset();
        scene.reset();
        menu_fixture::EngineFolderTest::TearDown();
    }

    // The definition is read into a member of the fixture, so it stays alive as long as the HUD
    // built from it. The defaults give normal difficulty and the Falcon.
    void LoadCockpit(const std::string &file = "ui\\cockpit.def", int difficulty = 1,
                     std::string_view ship = "Player_Falcon") {
        ASSERT_EQ(cockpit.Load(*engine::EngineFileManager(), engine::NarrowToWide(file)), 1);
        LoadHud(difficulty, ship);
    }
    // Difficulty and battle host are put in place before Load, since the load itself picks the
    // crosshair pictures and switches auto fire on for easy. Replacing an earlier HUD does not
    // take its crosshairs off the stack, so a test that loads twice calls RemoveCrosshairs first.
    void LoadHud(int difficulty, std::string_view ship) {
        hud = std::make_unique<CockpitHud>();
        battle.difficulty = difficulty;
        scene->battle = &battle;
        hud->Load(nullptr, cockpit, player, scene.get(), &stack, ship);
    }
    // Creates an object straight along z and makes it the player's target. The scene owns it; the
    // returned pointer lets a test change its values between updates. The three maxima differ, so
    // a bar that divided by the wrong one would show.
    world::KXObject *AddTarget(double distanceUnits) {
        auto *t = new world::KXObject();
        t->Name = "Raider";
        t->MaxShield = t->Shield = 100;
        t->MaxHull = t->Hull = 80;
        t->MaxSystem = t->System = 50;
        t->HUDIcon = 2;
        // Positions use 16 fraction bits too: 40 units become 40 * 65536 = 2621440.
        t->position = {0, 0, static_cast<int64_t>(distanceUnits * 65536.0)};
        scene->AddObject(t);
        player->target = t;
        return t;
    }

    testsupport::RecordingPilotHost pilot;
    testsupport::RecordingBattleHost battle;
    std::unique_ptr<world::KXScene> scene;
    world::KXPlayer *player = nullptr;  // owned by the scene
    engine::DefFile cockpit;
    engine::LayerStack stack;
    std::unique_ptr<CockpitHud> hud;
};

// The change to kilometres comes above 1000, not at it: 1000 still reads in metres and 1001 is the
// first in kilometres. Two decimals are kept and rounded, so 1001 gives 1.00 and 123456, which is
// 123.456 km, gives 123.46.
TEST(CockpitHudTextTest, DistanceTexts) {
    struct Case {
        int64_t distance;
        const char *text;
    };
    const Case cases[] = {{0, "0 m"}, {999, "999 m"}, {1000, "1000 m"}, {1001, "1.00 km"}, {1500, "1.50 km"},
                          {123456, "123.46 km"}};
    for (const Case &c : cases) EXPECT_EQ(FormatTargetDistance(c.distance), c.text) << c.distance;
}

// A null result is what makes the HUD fall back to the cockpit definition's own hull gauge, so an
// unknown name has to give null and not some default sprite.
TEST(CockpitHudTextTest, HullTable) {
    EXPECT_STREQ(HullSpriteFor("Player_Merlin"), "gfx/hud_fed/hull_fed1.spr");
    EXPECT_STREQ(HullSpriteFor("S_Player_Brigantine"), "gfx/hud/hull_pir3.spr");
    EXPECT_STREQ(HullSpriteFor("Player_DragonFly"), "gfx/hud_wat/hull_watch2.spr");
    EXPECT_EQ(HullSpriteFor("player_merlin"), nullptr);  // names compare exactly
    EXPECT_EQ(HullSpriteFor("PlayerShip"), nullptr);
}

TEST_F(CockpitHudTest, LoadBuildsTheLayoutOfEachCockpit) {
    for (const char *file : {"ui\\cockpit.def", "ui\\fed_ship_cockpit.def", "ui\\pir_ship_cockpit.def"}) {
        SCOPED_TRACE(file);
        // The HUD of the previous round still has its crosshairs in the stack; they must go before
        // that HUD is replaced further down.
        if (hud) hud->RemoveCrosshairs(&stack);
        // This definition lives for one round only, while the HUD loaded from it is still used at
        // the start of the next round. Whatever the HUD needs by then must not depend on it.
        engine::DefFile fresh;
        ASSERT_EQ(fresh.Load(*engine::EngineFileManager(), engine::NarrowToWide(file)), 1);
        hud = std::make_unique<CockpitHud>();
        battle.difficulty = 1;
        scene->battle = &battle;
        hud->Load(nullptr, fresh, player, scene.get(), &stack, "Player_Owl");
        for (engine::SpriteAnimation *s : {hud->SpeedGauge, hud->ShieldGauge, hud->HullGauge, hud->ShipsIcon,
                                            hud->Crosshatch, hud->AutoFireButton, hud->WeaponIcon, hud->JumpButton,
                                            hud->TopPanel, hud->RadarFrame, hud->TargetShieldBar, hud->TargetHullBar,
                                            hud->TargetSystemBar, hud->TopMsgFace, hud->TopMsgFrame, hud->DisabledBay})
            EXPECT_NE(s, nullptr);
        EXPECT_TRUE(hud->HudFont && hud->TopMsgFont);
        // bays 0 to 2 hold weapons: three lights, all hidden until the weapon display refreshes
        for (int b = 0; b < 4; ++b) EXPECT_EQ(hud->WeaponLeds[b] != nullptr, b < 3) << b;
        EXPECT_FALSE(Shown(hud->WeaponLeds[0]));
        EXPECT_FALSE(Shown(hud->JumpButton));
        EXPECT_FALSE(Shown(hud->TargetShieldBar));
        // These counts set the top frames that the gauge test expects: 16 speed frames end at 15,
        // and 10 hull frames end at 9.
        EXPECT_EQ(hud->SpeedFrames, 16);
        EXPECT_EQ(hud->HullFrames, 10);
        // the stylus zones: the auto-fire button, the speed gauge widened by 3 on each side
        const int autoZone[4] = {34, 614, 140, 636}, speedZone[4] = {5, 522, 35, 630};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(hud->AutoFireZone[i], autoZone[i]);
            EXPECT_EQ(hud->SpeedZone[i], speedZone[i]);
        }
        EXPECT_EQ(hud->StylusControlArea[3], 412);
        // a ship outside the hull table takes the cockpit's own hull gauge
        CockpitHud other;
        // This load passes no layer stack, so there is nothing to take off again when the second
        // HUD goes out of scope at the end of the round.
        other.Load(nullptr, fresh, player, scene.get(), nullptr, "PlayerShip");
        ASSERT_NE(other.HullGauge, nullptr);
        EXPECT_EQ(other.HullFrames, 10);
        EXPECT_EQ(player->selectedBay, 0);
        // normal with AutoTarget: both crosshairs in the stack, the first one visible
        ASSERT_TRUE(hud->AutoAimCross[0] && hud->AutoAimCross[1]);
        EXPECT_EQ(hud->AutoAimCross[0]->Owner(), &stack);
        EXPECT_EQ(hud->AutoAimCross[0]->Name(), u"gfx\\hud\\autoaim_normal_0.bmp");
    }
}

// Three choices are checked apart from one another. The picture and auto fire depend on difficulty
// 0 alone; visibility needs AutoTarget and a difficulty below 2. The last case shows the split:
// easy without AutoTarget still gets the easy picture and auto fire, but hidden crosshairs.
TEST_F(CockpitHudTest, DifficultyAndAutoTargetChooseTheCrosshairsAndAutoFire) {
    struct Case {
        int difficulty;
        bool autoTarget;
        const char16_t *image;
        int visible;  // of both crosshairs after the load
        int autoFire;
    };
    const Case cases[] = {{0, true, u"gfx\\hud\\autoaim_easy_0.bmp", 1, 1},
                          {1, true, u"gfx\\hud\\autoaim_normal_0.bmp", 1, 0},
                          {2, true, u"gfx\\hud\\autoaim_normal_0.bmp", 0, 0},
                          {0, false, u"gfx\\hud\\autoaim_easy_0.bmp", 0, 1}};
    ASSERT_EQ(cockpit.Load(*engine::EngineFileManager(), u"ui\\cockpit.def"), 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.difficulty);
        if (hud) hud->RemoveCrosshairs(&stack);
        // The same player serves every case. Without this reset, the 1 that the easy load writes
        // could carry over into the normal case, which expects 0.
        player->autoFire = 0;
        pilot.autoTarget = c.autoTarget;
        LoadHud(c.difficulty, "Player_Falcon");
        ASSERT_NE(hud->AutoAimCross[0], nullptr);
        EXPECT_EQ(hud->AutoAimCross[0]->Name(), c.image);
        EXPECT_EQ(hud->AutoAimCross[0]->visible, c.visible);
        // Right after the load both crosshairs share one visibility; it is the first Update that
        // leaves at most one of them showing.
        EXPECT_EQ(hud->AutoAimCross[1]->visible, c.visible);
        EXPECT_EQ(player->autoFire, c.autoFire);
        EXPECT_EQ(hud->AutoFireButton->frame, c.autoFire);
        // after an update: the first while the target is not in the sights, else the second
        player->targetInSights = 0;
        hud->Update(player);
        EXPECT_EQ(hud->AutoAimCross[0]->visible, c.visible);
        EXPECT_EQ(hud->AutoAimCross[1]->visible, 0);
        player->targetInSights = 1;
        hud->Update(player);
        EXPECT_EQ(hud->AutoAimCross[0]->visible, 0);
        EXPECT_EQ(hud->AutoAimCross[1]->visible, c.visible);
    }
    // Removing also clears the pointers, which matters because TearDown calls RemoveCrosshairs
    // again on this same HUD.
    hud->RemoveCrosshairs(&stack);
    EXPECT_EQ(hud->AutoAimCross[0], nullptr);
}

TEST_F(CockpitHudTest, TargetTextsAndBars) {
    LoadCockpit();
    world::KXObject *target = AddTarget(0);
    struct Case {
        int64_t raw;  // distance in 1/1024 units, plus a little so the length lands inside
        const char16_t *range;
    };
    const Case cases[] = {{999 << 10, u"999 m"}, {1000 << 10, u"1000 m"}, {1001 << 10, u"1.00 km"}};
    for (const Case &c : cases) {
        // One metre on the display is 1024 raw steps, so a whole unit of 65536 reads as 64 m. 999
        // << 10 is 1022976, and adding 512 puts the target at 999.5 m: a small error in the
        // computed length, either way, still leaves 999 after the fraction is dropped.
        target->position.z = c.raw + 512;
        hud->Update(player);
        EXPECT_EQ(hud->TargetTextCache[1], c.range);
        ASSERT_NE(hud->TargetTexts[1], nullptr);
        EXPECT_NE(hud->TargetTexts[1]->flags & engine::GRAB_RIGHT, 0u);
    }
    EXPECT_EQ(hud->TargetTextCache[0], u"Raider");
    EXPECT_NE(hud->TargetTexts[0]->flags & engine::GRAB_HCENTER, 0u);
    EXPECT_EQ(hud->ShipsIcon->frame, 2);
    // the same name keeps its sprite
    engine::SpriteAnimation *name = hud->TargetTexts[0];
    // The sprite pointer is compared because the text alone could not tell a kept sprite from one
    // drawn again with the same words.
    hud->Update(player);
    EXPECT_EQ(hud->TargetTexts[0], name);

    struct Bars {
        int shield, maxShield, hull, maxHull;
        bool shieldShown, hullShown;
        int shieldFrame, hullFrame;
    };
    // Full is frame 19 and half is 9, as half of 19 is 9.5 and the fraction is dropped. Values
    // outside the range are held at the ends, so -5 gives 0 and 500 of 100 gives 19, with the bar
    // still shown. Only a zero maximum hides a bar; its frame is then marked -1 and not checked.
    const Bars bars[] = {
        {100, 100, 80, 80, true, true, 19, 19}, {50, 100, 40, 80, true, true, 9, 9},
        {0, 0, 40, 80, false, true, -1, 9},      {50, 100, 0, 0, true, false, 9, -1},
        {-5, 100, -1, 80, true, true, 0, 0},     {500, 100, 80, 80, true, true, 19, 19},
    };
    for (const Bars &b : bars) {
        target->Shield = b.shield, target->MaxShield = b.maxShield, target->Hull = b.hull, target->MaxHull = b.maxHull;
        hud->Update(player);
        EXPECT_EQ(Shown(hud->TargetShieldBar), b.shieldShown) << b.shield << "/" << b.maxShield;
        EXPECT_EQ(Shown(hud->TargetHullBar), b.hullShown) << b.hull << "/" << b.maxHull;
        if (b.shieldFrame >= 0) {
            EXPECT_EQ(hud->TargetShieldBar->frame, b.shieldFrame);
        }
        if (b.hullFrame >= 0) {
            EXPECT_EQ(hud->TargetHullBar->frame, b.hullFrame);
        }
        EXPECT_FALSE(Shown(hud->TargetSystemBar));  // never shown
    }
    // the target goes: its texts and bars go, the icon shows "no target"
    player->target = nullptr;
    hud->Update(player);
    EXPECT_EQ(hud->TargetTexts[0], nullptr);
    EXPECT_EQ(hud->TargetTexts[1], nullptr);
    EXPECT_FALSE(Shown(hud->TargetHullBar));
    EXPECT_EQ(hud->ShipsIcon->frame, 0);
}

TEST_F(CockpitHudTest, GaugesWithZeroAndSmallMaxima) {
    LoadCockpit();
    struct Case {
        const char *what;
        int32_t speed, maxSpeed;
        int jumpPhase;
        int32_t shield, maxShield, hull, maxHull;
        int speedFrame, shieldLevel, hullFrame;  // -1: left as it was
    };
    // Speed and hull run to their last frames, the shield to level 32. In the tunnel the speed
    // gauge is full although the speed is 0, and with no maximum speed it reads 0 although the
    // ship moves. With a shield maximum of 20, dividing by 32 first would give a step of 0; 10 of
    // 20 must still come out as 10 * 32 / 20 = 16.
    const Case cases[] = {
        {"full", 14 << 16, 14 << 16, 0, 320, 320, 100, 100, 15, 32, 9},
        {"stopped, half", 0, 14 << 16, 0, 160, 320, 50, 100, 0, 16, 4},
        {"half speed", 7 << 16, 14 << 16, 0, 320, 320, 1, 100, 7, 32, 0},
        {"over the maximum", 20 << 16, 14 << 16, 0, 400, 320, 200, 100, 15, 32, 9},
        {"tunnel", 0, 14 << 16, 2, 320, 320, 100, 100, 15, 32, 9},
        {"no maximum speed", 5 << 16, 0, 0, 320, 320, 100, 100, 0, 32, 9},
        {"shield down, hull gone", 0, 14 << 16, 0, -3, 320, 0, 100, 0, 0, 0},
        {"shield maximum below 32", 0, 14 << 16, 0, 10, 20, 100, 100, 0, 16, 9},
        {"no hull maximum", 0, 14 << 16, 0, 10, 20, 30, 0, 0, 16, -1},
    };
    for (const Case &c : cases) {
        player->Speed = c.speed, player->MaxSpeed = c.maxSpeed;
        player->hyperjumpActive = c.jumpPhase != 0;
        player->jumpPhase = c.jumpPhase;
        player->Shield = c.shield, player->MaxShield = c.maxShield, player->Hull = c.hull, player->MaxHull = c.maxHull;
        // Taken before the update for the row without a hull maximum: the gauge has to keep the 9
        // it got from the row before, although the hull is now 30.
        const int hullBefore = hud->HullGauge->frame;
        hud->Update(player);
        EXPECT_EQ(hud->SpeedGauge->frame, c.speedFrame) << c.what;
        EXPECT_EQ(hud->ShieldGauge->level, c.shieldLevel) << c.what;
        EXPECT_EQ(hud->HullGauge->frame, c.hullFrame >= 0 ? c.hullFrame : hullBefore) << c.what;
    }
    // no shield at all: the gauge's frame 0, its level as it was
    player->MaxShield = 0;
    // Shield is still 10 from the last row, so a value above a zero maximum is what gets tested
    // here. Only the frame is checked afterwards.
    hud->Update(player);
    EXPECT_EQ(hud->ShieldGauge->frame, 0);
}

TEST_F(CockpitHudTest, JumpButtonBlinksTenOnTenOff) {
    LoadCockpit();
    player->jumpFlag = 1;
    std::string seen;
    // Forty updates span two full blink periods of 20. The expected string opens with nine dots
    // instead of ten because the counter is already 1 after the first update, and it ends with one
    // dot for count 40, where the third period starts.
    for (int i = 0; i < 40; ++i) {
        hud->Update(player);
        seen += Shown(hud->JumpButton) ? '#' : '.';
    }
    // the counter runs 1..40: shown while counter % 20 >= 10
    EXPECT_EQ(seen, ".........##########..........##########.");
    EXPECT_EQ(hud->JumpButton->frame, 1);
    player->jumpFlag = -1;  // not allowed: hidden all the time
    // Twenty updates cover a whole blink period, so the half in which the button would normally
    // show is certain to be included.
    for (int i = 0; i < 20; ++i) {
        hud->Update(player);
        EXPECT_FALSE(Shown(hud->JumpButton));
    }
    player->jumpFlag = 0;
    player->hyperjumpActive = 1;  // while the jump runs: hidden, and the blink stands still
    const int counter = hud->BlinkCounter;
    hud->Update(player);
    EXPECT_FALSE(Shown(hud->JumpButton));
    EXPECT_EQ(hud->BlinkCounter, counter);
}

TEST_F(CockpitHudTest, TickerLineShowsScrollsOutAndIsNotRestartedByTheSameLine) {
    LoadCockpit();
    scene->tickerLine = "Convoy in sight";
    // The countdown is in frames: one Update takes it from 5 to 4. The line holds its place while
    // it runs and starts to scroll once it is used up.
    scene->tickerCountdown = 5;
    hud->Update(player);
    ASSERT_NE(hud->TickerText, nullptr);
    EXPECT_EQ(hud->TickerCache, u"CONVOY IN SIGHT");
    EXPECT_EQ(hud->TickerText->x, hud->MsgPos[0]);
    EXPECT_EQ(hud->TickerText->y, hud->MsgPos[1]);
    EXPECT_NE(hud->TickerText->flags & engine::BLT_LIGHTEN, 0u);
    EXPECT_EQ(scene->tickerCountdown, 4);
    engine::SpriteAnimation *line = hud->TickerText;
    scene->tickerLine = "convoy in SIGHT";  // the same line once upper case: kept
    hud->Update(player);
    EXPECT_EQ(hud->TickerText, line);
    scene->tickerLine = "Second line";
    // A different line replaces the old one at once, even though the earlier countdown has not run
    // out.
    hud->Update(player);
    EXPECT_NE(hud->TickerText, nullptr);
    EXPECT_EQ(hud->TickerCache, u"SECOND LINE");
    while (scene->tickerCountdown > 0) hud->Update(player);
    // then 8 pixels a frame to the left, gone at MsgPos x - 480
    int frames = 0;
    // The limit of 1000 only keeps a ticker that fails to end from hanging the test.
    while (hud->TickerText && frames < 1000) {
        hud->Update(player);
        ++frames;
    }
    // 480 pixels at 8 a frame make exactly 60 frames.
    EXPECT_EQ(frames, 60);
    EXPECT_TRUE(hud->TickerCache.empty());
    // a ticker that sits off the 8-pixel grid still ends
    scene->tickerLine = "x";
    scene->tickerCountdown = 1;
    hud->Update(player);
    ASSERT_NE(hud->TickerText, nullptr);
    // Now 483 pixels lie ahead, which 8 does not divide. An end check for the exact position would
    // be stepped over; one that also accepts positions past it ends after 61 frames.
    hud->TickerText->x += 3;
    frames = 0;
    while (hud->TickerText && frames < 1000) {
        hud->Update(player);
        ++frames;
    }
    EXPECT_LT(frames, 100);
    // a long line is cut to the cache's 63 characters
    scene->tickerLine = std::string(300, 'a');
    scene->tickerCountdown = 2;
    hud->Update(player);
    EXPECT_EQ(hud->TickerCache.size(), TICKER_CACHE_MAX);
}

TEST_F(CockpitHudTest, RadioMessageShowsTheFaceAndCountsDown) {
    LoadCockpit();
    scene->radioText = "Pilot, form up on me.";
    scene->radioKind = 3;
    // Three updates use the message up. The fourth finds the countdown at 0 and takes down face,
    // frame and text, which is why the hiding is checked only after it.
    scene->radioCountdown = 3;
    hud->Update(player);
    EXPECT_TRUE(Shown(hud->TopMsgFace));
    EXPECT_TRUE(Shown(hud->TopMsgFrame));
    EXPECT_EQ(hud->TopMsgFace->frame, 3);
    ASSERT_NE(hud->TopMsgText, nullptr);
    EXPECT_EQ(hud->TopMsgText->x, hud->TopMsgPos[0]);
    EXPECT_EQ(scene->radioCountdown, 2);
    engine::SpriteAnimation *text = hud->TopMsgText;
    hud->Update(player);
    EXPECT_EQ(hud->TopMsgText, text);  // the same message stays as it is
    hud->Update(player);
    EXPECT_EQ(scene->radioCountdown, 0);
    hud->Update(player);
    EXPECT_FALSE(Shown(hud->TopMsgFace));
    EXPECT_FALSE(Shown(hud->TopMsgFrame));
    EXPECT_EQ(hud->TopMsgText, nullptr);
    // a speaker beyond the faces shows the last face; a long text is cut to 255 characters
    scene->radioText = std::string(400, 'w');
    scene->radioKind = 99;
    scene->radioCountdown = 10;
    hud->Update(player);
    EXPECT_EQ(hud->TopMsgCache.size(), TOP_MSG_CACHE_MAX);
    // The speaker number picks the face's frame, and 99 is held at the last index, 7.
    EXPECT_EQ(hud->TopMsgFace->frame, 7);
}

TEST_F(CockpitHudTest, WeaponDisplayFollowsTheSelectedBayAndTheLock) {
    LoadCockpit();
    player->selectedBay = 1;
    // A request flag: the lights, the icon and the count are redone when it is set, and Update
    // clears it, so each later change in this test has to raise it again.
    player->weaponDisplayRefresh = 1;
    player->lockState = world::LOCK_NONE;
    hud->Update(player);
    EXPECT_FALSE(Shown(hud->WeaponLeds[0]));
    EXPECT_TRUE(Shown(hud->WeaponLeds[1]));
    EXPECT_EQ(hud->WeaponLeds[1]->frame, 1);
    EXPECT_FALSE(Shown(hud->WeaponLeds[2]));
    EXPECT_EQ(hud->WeaponIcon->frame, 3);
    EXPECT_EQ(hud->Crosshatch->frame, 10);
    EXPECT_FALSE(Shown(hud->DisabledBay));
    EXPECT_EQ(hud->DisabledBay->x, hud->DisabledBayPos[0] + 4);
    ASSERT_NE(hud->MissileCount, nullptr);
    EXPECT_EQ(hud->MissileCount->x, hud->WeaponPos[4]);
    EXPECT_EQ(player->weaponDisplayRefresh, 0);
    // the lock states of a homing bay pick the indicator frames, every frame
    const int32_t locks[] = {world::LOCK_LOCKING, world::LOCK_LOCKED, world::LOCK_NONE, 0};
    const int frames[] = {11, 12, 10, 10};
    // No refresh is requested in this loop, so it proves that the lock indicator follows the lock
    // state without one. A state of 0 shows the same frame 10 as LOCK_NONE.
    for (int i = 0; i < 4; ++i) {
        player->lockState = locks[i];
        hud->Update(player);
        EXPECT_EQ(hud->Crosshatch->frame, frames[i]) << locks[i];
    }
    // a missile leaves: the count is drawn again ("8" becomes the wider "12")
    const int width = hud->MissileCount->w;
    // 12 is above the bay's maximum of 8; it is used here only because two digits are wider than
    // one, which makes a redraw measurable by the sprite's width.
    player->bays[1]->ammunition = 12;
    hud->Update(player);
    EXPECT_EQ(hud->MissileCount->w, width);  // not without a refresh or a launch
    // A launch is the second way to get the count redrawn. Like the refresh flag, it is cleared by
    // the Update that acts on it.
    player->missileFired = 1;
    hud->Update(player);
    ASSERT_NE(hud->MissileCount, nullptr);
    EXPECT_GT(hud->MissileCount->w, width);
    EXPECT_EQ(player->missileFired, 0);
    // a bay that is not ready shows the disabled mark; a laser bay has no count
    player->bays[0]->ready = 0;
    player->selectedBay = 0;
    player->weaponDisplayRefresh = 1;
    player->lockState = world::LOCK_LOCKED;
    hud->Update(player);
    EXPECT_TRUE(Shown(hud->DisabledBay));
    EXPECT_EQ(hud->MissileCount, nullptr);
    EXPECT_EQ(hud->Crosshatch->frame, 20);  // not a homing bay: the lock does not matter
    player->bays[0]->ready = 1;
    // Bay 0 is ready again, so the mark that follows can only come from the ship as a whole not
    // being able to use its weapons.
    player->CanUseWeapons = 0;
    player->weaponDisplayRefresh = 1;
    hud->Update(player);
    EXPECT_TRUE(Shown(hud->DisabledBay));
    // frames beyond a sprite's frames show its last one
    player->bays[0]->indicatorFrames[0] = 500;
    player->bays[0]->iconFrame = -4;
    player->weaponDisplayRefresh = 1;
    hud->Update(player);
    EXPECT_EQ(hud->Crosshatch->frame, 23);
    EXPECT_EQ(hud->WeaponIcon->frame, 0);
}

TEST_F(CockpitHudTest, FirstBayMissileShowsItsCountAtLoad) {
    // The bay is changed before the load, because no Update follows: the count and the icon must
    // come from Load itself.
    player->bays[0] = Missile(3, 5, true, 10, 11, 12);
    LoadCockpit();
    EXPECT_NE(hud->MissileCount, nullptr);
    EXPECT_EQ(hud->WeaponIcon->frame, 3);
}

TEST_F(CockpitHudTest, HiddenHudDoesNothing) {
    LoadCockpit();
    // While hidden, the HUD also leaves the scene's countdowns alone, so a message that arrives in
    // that time is not used up unseen.
    hud->HudShown = 0;
    scene->radioText = "hello";
    scene->radioCountdown = 5;
    scene->tickerLine = "hi";
    scene->tickerCountdown = 5;
    player->jumpFlag = 0;
    for (int i = 0; i < 20; ++i) hud->Update(player);
    EXPECT_EQ(scene->radioCountdown, 5);
    EXPECT_EQ(scene->tickerCountdown, 5);
    EXPECT_EQ(hud->BlinkCounter, 0);
    // HudShown is still 0 at this call, so the null player meets a HUD that is hidden as well.
    hud->Update(nullptr);  // no player: nothing
}

// Definitions with keys missing, of the wrong kind or naming missing files: the HUD leaves
// those parts out and keeps working.
TEST_F(CockpitHudTest, BrokenDefinitionsLeaveOutWhatTheyLack) {
    const char *texts[] = {
        "",
        "[gfx]\n",
        "[gfx]\nradar = 1, 2, \"gfx\\\\nothing.spr\"\nHudFont = \"nofont\"\nTopMsgFont = 7\nspeed = 1\n",
        "[gfx]\nspeed = \"a\", \"b\", 3\nhull = 10\nships = 1, 2\nWeaponPos = 1, 2\nTextPos = \"x\"\n"
        "MsgPos = 5\nWeaponIcon = 3, 4\nWeaponLed = \"gfx\\\\hud\\\\weaponled.spr\", 9\nTopMsgFrame = 99\n"
        "TopMsgFace = 1, 1, \"gfx\\\\hud\\\\faces.spr\"\nHudFont = \"sp_age_12\"\n"
        "crosshatchauto_normal_0 = 0, 0, \"gfx\\\\missing.bmp\"\n",
    };
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        if (hud) hud->RemoveCrosshairs(&stack);
        engine::DefFile def;
        // The definition is parsed straight from the text, so no file is involved. Together the
        // texts cover an empty definition, a bare section, values of the wrong type or too few of
        // them, and names of files that do not exist.
        def.Parse(text);
        hud = std::make_unique<CockpitHud>();
        scene->battle = &battle;
        hud->Load(nullptr, def, player, scene.get(), &stack, "NoSuchShip");
        // The ship is not in the hull table, and none of the texts gives a usable hull entry, so
        // both sources for the gauge are missing.
        EXPECT_EQ(hud->HullGauge, nullptr);
        EXPECT_EQ(hud->AutoAimCross[0], nullptr);
        // Every round adds one more object to the scene, and the newest becomes the target. Its
        // shield maximum is set to 0 so that the hidden-bar case runs with broken layouts too.
        world::KXObject *target = AddTarget(40);
        target->MaxShield = 0;
        scene->tickerLine = "line";
        scene->tickerCountdown = 3;
        scene->radioText = "radio";
        scene->radioCountdown = 3;
        player->jumpFlag = 1;
        // Eighty updates outlast the ticker's 3 frames of countdown plus 60 of scrolling, and the
        // radio message as well, so showing and removing are both exercised.
        for (int i = 0; i < 80; ++i) {
            player->weaponDisplayRefresh = i % 7 == 0;
            // The bay runs through -1, 0, 1, 2, 3, which includes one before the first and the
            // empty one. As 7 and 5 share no factor, the refresh meets all five within 35 frames:
            // -1 at 0, 1 at 7, 3 at 14, 0 at 21 and 2 at 28.
            player->selectedBay = i % 5 - 1;  // -1 and 4 too
            hud->Update(player);
        }
    }
    // Only the HUD of the last text is left here. Its face entry is complete, so that part must
    // exist although most of its neighbours are broken.
    EXPECT_NE(hud->TopMsgFace, nullptr);
    EXPECT_EQ(hud->TopMsgFrame != nullptr, true);
}

}  // namespace
