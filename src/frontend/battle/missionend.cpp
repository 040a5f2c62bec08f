// The end of a mission on the battle screen: a life taken, the survival respawn at the arrival
// point, or the script's status, the results page and the booking of the result.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

#include "engine/core/textutil.h"
#include "engine/files/filemanager.h"
#include "engine/layers/layerstack.h"
#include "engine/shell/screenmanager.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritelayer.h"
#include "engine/ui/menucontrol.h"
#include "engine/ui/menudef.h"
#include "frontend/app/gameapp.h"
#include "frontend/battle/battlescreen.h"
#include "frontend/battle/hud/cockpithud.h"
#include "frontend/battle/hud/radarelement.h"
#include "frontend/battle/resultspage.h"
#include "frontend/battle/rleimageelement.h"
#include "game/mission.h"
#include "game/scene.h"
#include "objects/kxobject.h"
#include "objects/player.h"
#include "platform/debugoutput.h"
#include "render3d/raster/rendertarget.h"
#include "render3d/scene/scenelayerelement.h"
#include "render3d/scene/view3delement.h"
#include "render3d/scene/y3dcamera.h"
#include "script/scriptvalue.h"

namespace frontend {

namespace {

constexpr int CAMERA_CENTRE_X = 240;
constexpr int CAMERA_CENTRE_Y = 248;
constexpr int CAMERA_BOTTOM = 512;

// Probes for the page file by opening and closing it, so that ShowResults can fall back to its
// debug message instead of parsing a missing file. The answer is also false when there is no file
// manager.
bool PageFileThere() {
    engine::FileManager *files = engine::EngineFileManager();
    if (!files) return false;
    engine::FileStream *s = files->Open(RESULTS_PAGE_FILE);
    if (!s) return false;
    files->Close(s);
    return true;
}

}  // namespace

// A control that the page lacks is skipped, so ShowResults can offer the same labels to each page
// variant.
void BattleScreen::SetPageText(engine::MenuDef &page, std::string_view controlName, std::string_view text) {
    if (engine::MenuControl *control = page.FindControl(engine::NarrowToWide(controlName)))
        control->SetText(engine::NarrowToWide(text));
}

// Asks the mission script for the outcome, keeps it in MissionStatus and books the time played.
// The status starts at 0, which ResultVariant reads as success, and stays 0 when there is no World
// to ask.
int BattleScreen::FetchMissionStatus(int reason) {
    int32_t status = 0;
    if (World) {
        // The script gets one argument: 1 for reason 2, 0 for any other reason.
        const script::ScriptValue died = script::ScriptValue::Int(reason == 2 ? 1 : 0);
        World->CallScriptWith("Done_GetStatus", {&died, 1}, &status);
    }
    MissionStatus = status;
    if (PilotRecord *p = Pilot()) p->BookMissionTime(World ? World->frameCounter : FramesPlayed, periodA);
    return status;
}

void BattleScreen::OnMissionOver(int reason) {
    // ShowResults sets ResultsShown, which keeps a repeated call from taking another life or
    // booking the mission again. A respawn leaves it unset, so the next loss is handled in full.
    if (!built_ || ResultsShown) return;
    PilotRecord *pilot = Pilot();
    if (pilot) pilot->AddToCounter(PILOT_LIVES, -1);
    world::KXObject *player = World ? World->player.Get() : nullptr;
    // Lives is read after the deduction: a survival pilot with 3 lives respawns with 2, while one
    // with a single life drops to 0 and gets the results page. The camera is tested here because
    // Respawn dereferences it unchecked.
    if (Survival && pilot && pilot->Lives != 0 && World && World->camera && player) {
        Respawn(*player);
        return;
    }
    if (player) player->exploding = 1;
    FetchMissionStatus(reason);
    ShowResults();
}

void BattleScreen::Respawn(world::KXObject &player) {
    GameApp *app = App();
    player.BurstNum = 0;
    player.AttachCamera(1, World->camera);
    player.IsCollide = 1;
    if (app && app->Mission) app->Mission->PlaceAtArrival(&player);
    player.exploding = 0;
    player.Shield = player.MaxShield;
    player.Hull = player.MaxHull;
    player.System = player.MaxSystem;
    // Comes after PlaceAtArrival, so that the camera is matched to the arrival point and not to
    // the place of the explosion.
    player.SyncCamera();

    // The missile bays are loaded again, all but the smart bomb.
    world::PlayerShip *ship = world::AsPlayerShip(&player);
    // A player object that is no PlayerShip falls back to the screen's own Bays.
    world::WeaponBays &bays = ship ? ship->bays : Bays;
    // Starts at 1, so bay 0 keeps its state.
    for (size_t bay = 1; bay < bays.size(); ++bay) {
        world::WeaponRecord *record = bays[bay].get();
        if (!record || record->launchTemplate == world::SMART_BOMB_TEMPLATE) continue;
        // With a capacity of 8 and 3 left, both counts become 8. A bay at or above its capacity
        // keeps both of its values.
        if (record->ammunition < record->capacity) record->ammunition = record->maxAmmunition = record->capacity;
    }
    if (ship) ship->weaponDisplayRefresh = 1;

    // The cockpit view again, after the full-screen view of the explosion.
    render3d::Y3DCamera &camera = *World->camera;
    camera.centreX = CAMERA_CENTRE_X;
    camera.centreY = CAMERA_CENTRE_Y;
    camera.bottom = CAMERA_BOTTOM;
    // Must follow the change of camera.bottom, which the clip rectangle and the height h both
    // read: a camera top of 0 gives h = 512.
    render3d::ClipRect = {camera.left, camera.top, camera.right, camera.bottom};
    const int w = camera.right - camera.left, h = camera.bottom - camera.top;
    for (engine::Layer *layer : std::array<engine::Layer *, 4>{Tubes, CockpitLayer, Radar, Hud})
        if (layer) {
            layer->visible = 1;
            layer->Invalidate();
        }
    if (Hud) Hud->HudShown = 1;
    if (SceneLayer) {
        SceneLayer->SetExtent(w, h);
        SceneLayer->Invalidate();
    }
    if (View) {
        View->SetSize(w, h);
        View->Invalidate();
    }
    // Sent once the camera, the clip rectangle and the view sizes are all in place, so receivers
    // that read them find the new values.
    World->BroadcastViewportChanged();

    if (Survival && TextLayer) {
        for (engine::SpriteAnimation *digit : ScoreDigits)
            if (digit) TextLayer->ShowSprite(digit, 1);
        if (LifeIcon) TextLayer->ShowSprite(LifeIcon, 1);
        if (LivesDigit) {
            TextLayer->ShowSprite(LivesDigit, 1);
            // The frame number is the life count itself: 2 lives select frame 2.
            if (PilotRecord *p = Pilot()) TextLayer->SetSpriteFrame(LivesDigit, p->Lives);
        }
    }
    WriteText("RESPAWN", -1, 66, 64);
    char lives[32];
    std::snprintf(lives, sizeof lives, "LIFES: %d", Pilot() ? Pilot()->Lives : 0);
    WriteText2(lives, -1, 90, 64);
    SetFadeLayer(164, 164, 0, 24, 0);
}

void BattleScreen::ShowResults() {
    GameApp *app = App();
    PilotRecord *pilot = Pilot();
    PageShown = 1;
    // Keys held now must not act when a replay starts.
    Keys = 0;
    if (world::KXPlayer *c = Controls()) c->OnKey(World, 0, engine::KEY_UP, ~0);
    ResultsLayer = new engine::SpriteLayer();
    Stack->AddLayerAt(ResultsLayer, 0, 0, Stack->Width(), Stack->Height(), RESULTS_Z);
    ResultsShown = 1;
    // Only a higher score counts, an equal one does not. The comparison is made before
    // OnMissionResult runs, and its result picks both the page and the hiscore label.
    const bool newHiscore = pilot && pilot->Score > pilot->Hiscore;
    // Without a pilot the index is 0, whose group is 1, so a failed mission shows BAD2 and a
    // successful one GOOD2.
    const int missionIndex = GameMode == GAME_MODE_REPLAY ? ReplayIndex : (pilot ? pilot->Mission : 0);
    const int variant = ResultVariant(GameMode, missionIndex, MissionStatus, newHiscore);
    if (PageFileThere()) {
        ResultsPage = std::make_unique<engine::MenuDef>(ResultsLayer);
        ResultsPage->Parse(RESULTS_PAGE_FILE);
        // A file without the wanted page is treated like a missing file: the page is dropped, and
        // the later steps test ResultsPage before they use it.
        if (ResultsPage->FindPage(ResultPageName(variant)) < 0) ResultsPage.reset();
    }
    if (ResultsPage) {
        ResultsPage->LoadSprites();
        ResultsPage->Draw();
        ResultsPage->GoToPage(ResultPageName(variant));
    } else {
        platform::DebugOutput("Battle: no results page %s; any key or tap returns to the menus\n",
                              engine::WideToNarrow(ResultPageName(variant)).c_str());
    }
    if (ResultsPage && pilot) {
        engine::MenuDef &page = *ResultsPage;
        const int32_t *counts = pilot->MissionCounts;  // fired, missiles fired, hits, missile hits, kills
        // Added in 64 bits because two int32 counters can exceed the 32-bit range together; the
        // text is then capped at 2147483647.
        const int64_t ships = static_cast<int64_t>(counts[4]) + counts[5];
        SetPageText(page, ResultLabelName("SHIPS", variant), std::to_string(std::min<int64_t>(ships, INT32_MAX)));
        SetPageText(page, ResultLabelName("LASERHIT", variant), HitRatioText(counts[2], counts[0]));
        SetPageText(page, ResultLabelName("MISSILEHIT", variant), HitRatioText(counts[3], counts[1]));
        SetPageText(page, ResultLabelName("TIME", variant), MissionTimeText(pilot->MissionTime));
        SetPageText(page, ResultLabelName("REPLAYED", variant), std::to_string(pilot->Replays));
        SetPageText(page, ResultLabelName("SCORE", variant), std::to_string(pilot->Score));
        if (GameMode == GAME_MODE_SURVIVAL && newHiscore)
            SetPageText(page, ResultLabelName("HISCORE", variant), "New Hiscore:");
    }
    if (ResultsPage) {
        ResultsPage->Draw();
        ResultsPage->FocusFirst();
        ResultsPage->Draw();
    }
    ResultsLayer->Invalidate();
    // Reported with or without a page, and only after the labels have read the pilot's score and
    // counters.
    if (app) app->OnMissionResult(MissionStatus);
    if (engine::CurrentScreen() == this) engine::RenderFrame();
}

}  // namespace frontend
