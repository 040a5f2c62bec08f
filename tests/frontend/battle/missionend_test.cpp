// The end of a mission on the battle screen, flown headless with scripts of our own: the page
// chosen by mode, mission and status, its labels, the booking in the pilot record and the
// saved settings; the survival respawn; "*ABORT"; a script without a status.

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/blit/blitflags.h"
#include "engine/files/filemanager.h"
#include "engine/layers/fadelayer.h"
#include "engine/shell/screenmanager.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritelayer.h"
#include "engine/ui/menucontrol.h"
#include "engine/ui/menudef.h"
#include "engine/ui/menupage.h"
#include "frontend/battle/hud/cockpithud.h"
#include "frontend/battle/resultspage.h"
#include "frontend/battle/rleimageelement.h"
#include "game/scene.h"
#include "objects/kxobject.h"
#include "render3d/scene/view3delement.h"
#include "render3d/scene/y3dcamera.h"
#include "script/scriptstack.h"
#include "script/scriptvalue.h"

#include "battlefixture.h"

namespace {

using namespace frontend;
using namespace battle_testing;

TEST(ResultsPageTest, VariantByModeMissionAndStatus) {
    struct Case {
        int mode, mission, status;
        bool newHiscore;
        int variant;
    } cases[] = {
        {GAME_MODE_CAMPAIGN, 0, 0, false, RESULT_GOOD2},   // group 1
        {GAME_MODE_CAMPAIGN, 0, 1, false, RESULT_BAD2},
        {GAME_MODE_CAMPAIGN, 5, 2, false, RESULT_BAD},     // group 0
        {GAME_MODE_CAMPAIGN, 11, 0, false, RESULT_GOOD3},  // group 2
        {GAME_MODE_CAMPAIGN, 13, 1, true, RESULT_BAD3},    // a hiscore counts only in survival
        {GAME_MODE_CAMPAIGN, 14, 0, false, RESULT_GOOD},
        {GAME_MODE_REPLAY, 12, 0, false, RESULT_GOOD3},
        {GAME_MODE_REPLAY, 4, 7, false, RESULT_BAD2},      // any status but 0 fails
        {GAME_MODE_CAMPAIGN, -3, 0, false, RESULT_GOOD2},  // outside the 16 missions: the nearest
        {GAME_MODE_CAMPAIGN, 40, 0, false, RESULT_GOOD},
        {GAME_MODE_SURVIVAL, 11, 0, false, RESULT_SURVBAD},
        {GAME_MODE_SURVIVAL, 11, 2, true, RESULT_SURVGOOD},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ResultVariant(c.mode, c.mission, c.status, c.newHiscore), c.variant)
            << c.mode << " " << c.mission << " " << c.status;
    EXPECT_EQ(std::u16string(ResultPageName(RESULT_SURVGOOD)), u"SURVGOOD");
    EXPECT_EQ(ResultLabelName("SCORE", 3), "SCORE_3");
}

TEST(ResultsPageTest, HitRatioAndTimeTexts) {
    EXPECT_EQ(HitRatioText(7, 20), "7/20  35%");
    EXPECT_EQ(HitRatioText(0, 0), "0/0  0%");
    EXPECT_EQ(HitRatioText(2, 3), "2/3  66%");
    EXPECT_EQ(HitRatioText(INT_MAX, INT_MAX), "2147483647/2147483647  100%");  // 64-bit product
    struct Case {
        int64_t seconds;
        const char *text;
    } times[] = {
        {3725, "01:02:05"}, {0, "00:00:00"},      {59, "00:00:59"},       {3600, "01:00:00"},
        {-5, "00:00:00"},   {359999, "99:59:59"}, {360000, "99:59:59"}, {INT64_MAX, "99:59:59"},
    };
    for (const Case &c : times) EXPECT_EQ(MissionTimeText(c.seconds), c.text) << c.seconds;
}

// A script whose "Done_GetStatus" answers status (or, with "died", whether the player died).
std::string StatusScript(const std::string &status) {
    return std::string("void Init() {\n    LoadBackground(\"Nebula\");\n}\n") +
           "int Done_GetStatus(int died) {\n    return " + status + ";\n}\n";
}

class MissionEndTest : public BattleScreenTest {
protected:
    // Into a battle whose script answers status, the pilot at mission index mission.
    void FlyWith(const std::string &status, int mode, int mission = 0) {
        WriteBattleScript(folder_.Root(), StatusScript(status));
        app_.ActivePilot()->Mission = mission;
        app_.MenuScreen->GameMode = mode;  // the menus' mode decides what the result books
        Fly(mode);
    }
    std::u16string PageName() {
        engine::MenuDef *page = Battle().ResultsPage.get();
        return page && page->CurrentPage() ? page->CurrentPage()->name : u"(none)";
    }
    std::u16string Label(const std::string &name) {
        engine::MenuControl *c = Battle().ResultsPage->FindControl(engine::NarrowToWide(name));
        return c ? c->text : u"(missing)";
    }
    std::string SavedSettings() {
        std::ifstream in(folder_.Root() / SETTINGS_FILE, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    world::WeaponBays &PlayerBays() {
        world::PlayerShip *ship = world::AsPlayerShip(Battle().World->player.Get());
        return ship ? ship->bays : Battle().Bays;
    }
};

TEST_F(MissionEndTest, DeathInTheCampaignShowsTheFailurePageWithTheMissionsNumbers) {
    FlyWith("died", GAME_MODE_CAMPAIGN, 5);
    BattleScreen &b = Battle();
    PilotRecord &p = *app_.ActivePilot();
    b.CountLasersFired(20);
    for (int i = 0; i < 7; ++i) b.CountLaserHit();
    b.CountLaserKill();
    b.CountLaserKill();
    b.CountMissileFired();
    b.CountMissileKill();
    p.Replays = 4;
    p.Score = 1250;
    const int32_t playTime = p.PlayTime;
    // 3725 seconds of battle at the difficulty's tick.
    b.World->frameCounter = (3725 * 1000 + b.periodA - 1) / b.periodA;

    b.OnKey(engine::KEY_DOWN, engine::KEY_ID_LEFT, 0);
    ASSERT_NE(b.Keys, 0);

    b.OnMissionOver(2);
    EXPECT_EQ(b.Keys, 0);  // released, so that a replay does not start turning
    EXPECT_EQ(b.MissionStatus, 1);  // the script heard that the player died
    EXPECT_EQ(b.PageShown, 1);
    EXPECT_EQ(b.ResultsShown, 1);
    EXPECT_EQ(b.World->player.Get()->exploding, 1);
    EXPECT_EQ(PageName(), u"BAD");
    EXPECT_EQ(Label("SHIPS_0"), u"3");
    EXPECT_EQ(Label("LASERHIT_0"), u"7/20  35%");
    EXPECT_EQ(Label("MISSILEHIT_0"), u"0/1  0%");
    EXPECT_EQ(Label("TIME_0"), u"01:02:05");
    EXPECT_EQ(Label("REPLAYED_0"), u"4");
    EXPECT_EQ(Label("SCORE_0"), u"1250");
    ASSERT_NE(b.ResultsPage->CurrentPage()->Focused(), nullptr);

    // Booked once: the time, the lost ship, the score; and saved.
    EXPECT_EQ(p.MissionTime, 3725);
    EXPECT_EQ(p.PlayTime, playTime + 3725);
    EXPECT_EQ(p.ShipsLost, 1);
    EXPECT_EQ(p.Mission, 5);
    EXPECT_EQ(p.Lives, 0);
    EXPECT_EQ(p.Hiscore, 1250);
    EXPECT_EQ(SavedSettings(), app_.SettingsText());

    // A late second end changes nothing.
    b.OnMissionOver(2);
    EXPECT_EQ(p.PlayTime, playTime + 3725);
    EXPECT_EQ(p.ShipsLost, 1);
    EXPECT_EQ(p.Lives, 0);

    // The world stands while the page is shown; the page's first button flies again.
    const int64_t frames = b.World->frameCounter;
    Ticks(5);
    EXPECT_EQ(b.World->frameCounter, frames);
    b.OnKey(engine::KEY_DOWN, engine::KEY_ID_ACTION, 0);
    b.OnKey(engine::KEY_UP, engine::KEY_ID_ACTION, 0);
    EXPECT_EQ(p.Replays, 5);
    EXPECT_EQ(b.ResultsShown, 0);
    EXPECT_EQ(b.ResultsPage, nullptr);
    ASSERT_NE(b.World, nullptr);
    Ticks(3);
    EXPECT_EQ(b.World->frameCounter, 3);
}

TEST_F(MissionEndTest, TheOutcomePicksThePageAndBooksTheResult) {
    struct Case {
        int mission;
        const char *status;
        int reason;
        const char16_t *page;
        int completed, failed, next;
    } cases[] = {
        {0, "0", 1, u"GOOD2", 1, 0, 1},
        {5, "2", 1, u"BAD", 0, 1, 5},
        {11, "0", 3, u"GOOD3", 1, 0, 12},
        {14, "0", 1, u"GOOD", 1, 0, 15},
        {13, "2", 1, u"BAD3", 0, 1, 13},
        {15, "0", 1, u"GOOD", 0, 0, 15},  // the last mission stays the last
        {3, "died", 1, u"GOOD2", 1, 0, 4},  // a callback's end: the player did not die
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mission);
        PilotRecord &p = *app_.ActivePilot();
        p.MissionsCompleted = p.MissionsFailed = 0;
        FlyWith(c.status, GAME_MODE_CAMPAIGN, c.mission);
        Battle().OnMissionOver(c.reason);
        EXPECT_EQ(PageName(), c.page);
        EXPECT_EQ(p.MissionsCompleted, c.completed);
        EXPECT_EQ(p.MissionsFailed, c.failed);
        EXPECT_EQ(p.Mission, c.next);
        EXPECT_EQ(SavedSettings(), app_.SettingsText());
        Battle().RunPageCommand(u"*CONTINUE", false);
        EXPECT_EQ(Battle().World, nullptr);
        EXPECT_EQ(app_.Current(), app_.MenuScreen);
    }
}

TEST_F(MissionEndTest, ReplayModeTakesTheReplayedMissionsGroupAndBooksNoProgress) {
    FlyWith("0", GAME_MODE_REPLAY, 3);
    Battle().ReplayIndex = 12;
    Battle().OnMissionOver(1);
    EXPECT_EQ(PageName(), u"GOOD3");
    EXPECT_EQ(app_.ActivePilot()->Mission, 3);
    EXPECT_EQ(app_.ActivePilot()->MissionsCompleted, 0);
    g_menuEnters.clear();
    Battle().RunPageCommand(u"*EXIT", false);
    EXPECT_EQ(g_menuEnters, std::vector<std::string>{"1"});
    EXPECT_EQ(SavedSettings(), app_.SettingsText());
}

// Taps reach the results page, not the pause page under it: a tap on "Continue" leaves.
TEST_F(MissionEndTest, ATapOnTheResultsPageRunsItsButton) {
    FlyWith("0", GAME_MODE_CAMPAIGN, 0);
    BattleScreen &b = Battle();
    b.OnMissionOver(1);
    ASSERT_EQ(PageName(), u"GOOD2");
    const engine::MenuControl *button = nullptr;
    for (const auto &c : b.ResultsPage->CurrentPage()->controls)
        if (c->kind == engine::MENU_KIND_BUTTON && c->text == u"Continue") button = c.get();
    ASSERT_NE(button, nullptr);
    const int x = button->x + button->w / 2, y = button->y + button->h / 2;
    g_menuEnters.clear();
    b.OnStylus(engine::STYLUS_DOWN, x, y);
    EXPECT_NE(b.World, nullptr);
    b.OnStylus(engine::STYLUS_UP, x, y);
    EXPECT_EQ(b.World, nullptr);
    EXPECT_EQ(g_menuEnters, std::vector<std::string>{"0"});
}

TEST_F(MissionEndTest, SurvivalRespawnsTwiceThenEnds) {
    FlyWith("died", GAME_MODE_SURVIVAL);
    BattleScreen &b = Battle();
    PilotRecord &p = *app_.ActivePilot();
    ASSERT_EQ(p.Lives, 3);
    world::KXObject &player = *b.World->player.Get();
    const render3d::Vec64 arrival = player.position;
    const render3d::Mat3 orientation = player.orientation;
    // A smart bomb in bay 3 for the refill to pass over.
    world::WeaponBays &bays = PlayerBays();
    const world::WeaponRecord *bomb = world::FindWeapon(app_.Mission->Weapons(), "SmartBomb");
    ASSERT_NE(bomb, nullptr);
    bays[3] = world::CloneWeaponRecord(*bomb);
    ASSERT_NE(bays[1], nullptr);
    ASSERT_EQ(bays[1]->kind, world::WEAPON_MISSILE);

    for (int death = 1; death <= 2; ++death) {
        SCOPED_TRACE(death);
        Ticks(20);
        player.position.z += 1000LL << 16;
        player.orientation = render3d::MatIdentity();
        player.Hull = -3;
        player.Shield = 0;
        player.System = 1;
        player.exploding = 1;
        player.IsCollide = 0;
        bays[1]->ammunition = 1;
        bays[3]->ammunition = 0;
        b.World->camera->centreY = 320;
        b.World->camera->bottom = 640;
        b.SetFullScreenView();
        b.HideCockpitLayers();

        b.OnMissionOver(2);
        EXPECT_EQ(p.Lives, 3 - death);
        EXPECT_EQ(b.PageShown, 0);
        EXPECT_EQ(b.ResultsShown, 0);
        EXPECT_EQ(player.position, arrival);
        EXPECT_EQ(player.orientation, orientation);
        EXPECT_EQ(b.World->camera->position, arrival);
        EXPECT_EQ(player.exploding, 0);
        EXPECT_EQ(player.IsCollide, 1);
        EXPECT_EQ(player.Hull, player.MaxHull);
        EXPECT_EQ(player.Shield, player.MaxShield);
        EXPECT_EQ(player.System, player.MaxSystem);
        EXPECT_EQ(bays[1]->ammunition, bays[1]->capacity);
        EXPECT_EQ(bays[1]->maxAmmunition, bays[1]->capacity);
        EXPECT_EQ(bays[3]->ammunition, 0);  // the smart bomb is not refilled
        EXPECT_EQ(b.World->camera->centreX, 240);
        EXPECT_EQ(b.World->camera->centreY, 248);
        EXPECT_EQ(b.World->camera->bottom, 512);
        EXPECT_EQ(b.View->Height(), 512);
        EXPECT_EQ(b.CockpitLayer->visible, 1);
        ASSERT_NE(b.Fade, nullptr);
        EXPECT_EQ(b.Fade->Level(), 24);
        EXPECT_EQ(b.Fade->Color(), 0xA520u);
        ASSERT_NE(b.LivesDigit, nullptr);
        EXPECT_EQ(b.LivesDigit->frame, 3 - death);
        // The mission goes on, and the fade clears a level each tick.
        const int64_t frames = b.World->frameCounter;
        Ticks(4);
        EXPECT_EQ(b.World->frameCounter, frames + 4);
        EXPECT_EQ(b.Fade->Level(), 20);
    }
    EXPECT_EQ(p.PlayTime, 0);  // nothing booked while the mission goes on

    // The last life: score equal to the hiscore is no new hiscore.
    p.Hiscore = 300;
    p.Score = 300;
    b.OnMissionOver(2);
    EXPECT_EQ(p.Lives, 0);
    EXPECT_EQ(b.ResultsShown, 1);
    EXPECT_EQ(PageName(), u"SURVBAD");
    EXPECT_EQ(Label("SCORE_6"), u"300");
    EXPECT_EQ(Label("HISCORE_6"), u" ");
}

// The player ship's own death sequence ends in the respawn, and the mission flies on.
TEST_F(MissionEndTest, SurvivalPlayerDiesAndFliesOn) {
    FlyWith("died", GAME_MODE_SURVIVAL);
    BattleScreen &b = Battle();
    PilotRecord &p = *app_.ActivePilot();
    world::KXObject &player = *b.World->player.Get();
    Ticks(10);
    player.Shield = 0;
    player.Hull = 0;
    int ticks = 0;
    while (p.Lives == 3 && ticks < 2000) {
        b.TickA();
        ++ticks;
    }
    ASSERT_EQ(p.Lives, 2) << "no respawn after " << ticks << " ticks";
    EXPECT_GT(ticks, 5);  // the death view ran first
    EXPECT_EQ(player.exploding, 0);
    EXPECT_EQ(player.Hull, player.MaxHull);
    EXPECT_EQ(b.World->player.Get(), &player);
    EXPECT_EQ(b.View->Height(), 512);
    EXPECT_EQ(b.World->camera->bottom, 512);
    Ticks(200);
    EXPECT_EQ(p.Lives, 2);
    EXPECT_EQ(b.ResultsShown, 0);
    EXPECT_EQ(player.exploding, 0);
    engine::RenderFrame();
}

// The death view shows the wreck alone: the aim-assist crosshairs (whose update stops with
// the HUD's) and the survival lives and score go with the cockpit, and come back with it.
TEST_F(MissionEndTest, TheDeathViewHidesTheAimAssistAndTheSurvivalDisplay) {
    FlyWith("died", GAME_MODE_SURVIVAL);
    BattleScreen &b = Battle();
    PilotRecord &p = *app_.ActivePilot();
    ASSERT_NE(b.Hud, nullptr);
    ASSERT_LT(b.GetDifficulty(), 2);  // the aim assist is on below hard
    ASSERT_TRUE(app_.AutoTarget());
    std::vector<engine::SpriteAnimation *> survival(std::begin(b.ScoreDigits), std::end(b.ScoreDigits));
    survival.push_back(b.LifeIcon);
    survival.push_back(b.LivesDigit);
    for (engine::SpriteAnimation *s : survival) ASSERT_NE(s, nullptr);
    auto crossesShown = [&b] {
        int shown = 0;
        for (const RleImageElement *cross : b.Hud->AutoAimCross) shown += cross && (cross->visible & 1);
        return shown;
    };
    auto survivalShown = [&survival] {
        int shown = 0;
        for (const engine::SpriteAnimation *s : survival) shown += !(s->flags & engine::INVISIBLE);
        return shown;
    };
    b.Draw();
    EXPECT_EQ(crossesShown(), 1);
    EXPECT_EQ(survivalShown(), 8);

    world::KXObject &player = *b.World->player.Get();
    player.Shield = 0;
    player.Hull = 0;
    for (int ticks = 0; !player.exploding && ticks < 10; ++ticks) b.TickA();
    ASSERT_EQ(player.exploding, 1);
    b.Draw();
    EXPECT_EQ(b.Hud->HudShown, 0);
    EXPECT_EQ(crossesShown(), 0);
    EXPECT_EQ(survivalShown(), 0);

    for (int ticks = 0; p.Lives == 3 && ticks < 2000; ++ticks) b.TickA();
    ASSERT_EQ(p.Lives, 2);
    b.Draw();
    EXPECT_EQ(crossesShown(), 1);
    EXPECT_EQ(survivalShown(), 8);
}

TEST_F(MissionEndTest, SurvivalWithANewHiscoreShowsIt) {
    FlyWith("died", GAME_MODE_SURVIVAL);
    PilotRecord &p = *app_.ActivePilot();
    p.Lives = 1;
    p.Hiscore = 300;
    p.Score = 301;
    Battle().OnMissionOver(5);
    EXPECT_EQ(PageName(), u"SURVGOOD");
    EXPECT_EQ(Label("HISCORE_7"), u"New Hiscore:");
    EXPECT_EQ(Label("SCORE_7"), u"301");
    EXPECT_EQ(p.Hiscore, 301);
}

// The survival display from the data set's sprites: the score counts up on six digit sprites
// of ten frames each.
TEST_F(MissionEndTest, SurvivalScoreCountsUpOnTheDigitSprites) {
    FlyWith("died", GAME_MODE_SURVIVAL);
    BattleScreen &b = Battle();
    ASSERT_NE(b.PackageIcon, nullptr);
    ASSERT_NE(b.LifeIcon, nullptr);
    ASSERT_NE(b.LivesDigit, nullptr);
    EXPECT_EQ(b.LivesDigit->frame, 3);
    for (engine::SpriteAnimation *d : b.ScoreDigits) ASSERT_NE(d, nullptr);
    app_.ActivePilot()->Score = 1000;
    Ticks(1);
    EXPECT_EQ(b.ScoreShown, 10u);
    EXPECT_EQ(b.ScoreDigits[0]->frame, 0);
    EXPECT_EQ(b.ScoreDigits[1]->frame, 1);
    Ticks(98);
    EXPECT_EQ(b.ScoreShown, 990u);
    EXPECT_EQ(b.ScoreDigits[1]->frame, 9);
    EXPECT_EQ(b.ScoreDigits[2]->frame, 9);
    Ticks(1);  // within ten of the score: one a tick
    EXPECT_EQ(b.ScoreShown, 991u);
    Ticks(9);
    EXPECT_EQ(b.ScoreShown, 1000u);
    EXPECT_EQ(b.ScoreDigits[3]->frame, 1);
    EXPECT_EQ(b.ScoreDigits[2]->frame, 0);
}

TEST_F(MissionEndTest, AbortAsksForTheStatusAndBooksTheTimeButNoResult) {
    FlyWith("died + 2", GAME_MODE_CAMPAIGN, 2);
    BattleScreen &b = Battle();
    PilotRecord &p = *app_.ActivePilot();
    b.World->frameCounter = 100000 / b.periodA;  // 100 seconds
    b.OpenPauseMenu();
    b.RunPageCommand(u"*ABORT", false);
    EXPECT_EQ(b.MissionStatus, 2);  // not a death
    EXPECT_EQ(p.MissionTime, 100);
    EXPECT_EQ(p.PlayTime, 100);
    EXPECT_EQ(p.MissionsFailed, 0);
    EXPECT_EQ(p.ShipsLost, 0);
    EXPECT_EQ(p.Mission, 2);
    EXPECT_EQ(b.World, nullptr);
    EXPECT_EQ(app_.Current(), app_.MenuScreen);
}

// A results file without the page needed (damaged, or from another version) still records the
// result and lets any key lead back to the menus.
TEST_F(MissionEndTest, AResultsFileWithoutThePageStillLeadsBack) {
    for (const char *text : {"; nothing\n", "<PAGE NAME=OTHER>\n<TEXT TITLE=\"x\">\n", "<<<PAGE NAME=\"\x01\xff"}) {
        SCOPED_TRACE(text);
        folder_.Write("menu3/gamemenu2.def", text);
        FlyWith("0", GAME_MODE_CAMPAIGN, 0);
        BattleScreen &b = Battle();
        b.OnMissionOver(1);
        EXPECT_EQ(b.ResultsShown, 1);
        EXPECT_EQ(b.ResultsPage, nullptr);
        EXPECT_EQ(app_.ActivePilot()->Mission, 1);
        g_menuEnters.clear();
        b.OnKey(engine::KEY_UP, engine::KEY_ID_ACTION, 0);
        EXPECT_EQ(b.World, nullptr);
        EXPECT_EQ(g_menuEnters, std::vector<std::string>{"0"});
    }
}

// Without a status from the script the status is 0, and the scene's stack is left as it was.
TEST_F(MissionEndTest, AScriptWithoutAStatusGivesZero) {
    for (const char *script : {"void Init() {\n}\n", "void Init() {\n}\nvoid Done_GetStatus(int died) {\n}\n"}) {
        SCOPED_TRACE(script);
        WriteBattleScript(folder_.Root(), script);
        app_.MenuScreen->GameMode = GAME_MODE_CAMPAIGN;
        app_.ActivePilot()->Mission = 0;
        Fly();
        BattleScreen &b = Battle();
        b.World->scriptStack->Push(script::ScriptValue::Int(77));
        b.MissionStatus = 9;
        EXPECT_EQ(b.FetchMissionStatus(2), 0);
        EXPECT_EQ(b.MissionStatus, 0);
        ASSERT_EQ(b.World->scriptStack->count, 1);
        EXPECT_EQ(b.World->scriptStack->values[0].i, 77);
        b.World->scriptStack->DropTo(0);
        b.OnMissionOver(2);
        EXPECT_EQ(PageName(), u"GOOD2");
        b.RunPageCommand(u"*CONTINUE", false);
    }
}

}  // namespace
