/*
 * Ties screens, sound, settings and pilot records into one application and moves it between menu
 * and battle. CreateGame builds the object and the display and then calls Init, which reads the
 * screen makers once, so they must be installed by then. Results and scores go to the record
 * ActivePilot returns, and are dropped when it returns null.
 */
#include "frontend/app/gameapp.h"

#include <algorithm>

#include "engine/layers/display.h"
#include "frontend/app/controls.h"
#include "frontend/battle/battlescreen.h"
#include "platform/soundkit.h"
#include "render3d/assets/materialcache.h"
#include "render3d/assets/modelcache.h"
#include "render3d/math/mathtables.h"
#include "render3d/raster/rasterizer.h"

namespace frontend {

namespace {

GameApp *g_app = nullptr;
engine::DisplaySurface *g_display = nullptr;

// A function-local static is built on first use, so makers can be installed even during static
// initialisation.
GameScreenMakers &Makers() {
    static GameScreenMakers makers;
    return makers;
}

}  // namespace

void SetGameScreenMakers(const GameScreenMakers &makers) { Makers() = makers; }
const GameScreenMakers &CurrentGameScreenMakers() { return Makers(); }

GameApp::GameApp() {
    // The qualifier is needed because the plain name means the member function here. These tables
    // are process-wide, so a new application must reset them.
    frontend::ReverseControl = 0;
    frontend::AutoTarget = 0;
}

GameApp::~GameApp() {
    // The screens may still reach the sound manager while they go.
    Shutdown();
    Pilots.FreeAll();
}

void GameApp::OnDeactivate() {
    if (Sound) Sound->Pause();
}

void GameApp::OnActivate() {
    if (Sound) Sound->Resume();
}

void GameApp::OnPowerSuspend() {}

void GameApp::OnPowerResume() {
    if (Sound) Sound->Reopen();
}

void GameApp::Init(engine::DisplaySurface *display) {
    Display = display;
    render3d::InitRasterizer();
    render3d::InitMathTables();
    Sound = std::make_unique<engine::SoundManager>(platform::CreateSoundKit());
    Sound->Setup(2, 256, 256);

    // The two screens, as far as they exist: their makers are installed by the menu and
    // battle screens themselves.
    const GameScreenMakers &makers = Makers();
    // A maker may be absent or return null; that screen is then not registered and its pointer
    // stays null.
    if (makers.makeMenuScreen && (MenuScreen = makers.makeMenuScreen(display))) AddScreen(MenuScreen);
    if (makers.makeBattleScreen && (battle_ = makers.makeBattleScreen(display))) {
        if (makers.initBattleScreen) makers.initBattleScreen(battle_);
        AddScreen(battle_);
    }

    // Settings come after the sound manager, so the loaded volumes replace those from Setup, and
    // before the switch, so the menu starts with a valid pilot.
    LoadSettings();
    SwitchTo(MENU_SCREEN_NAME, 0);
}

void GameApp::SetDefaultControls() { SetDefaultControlTables(); }

PilotRecord *GameApp::ActivePilot() const {
    if (ActPilot < 0 || ActPilot >= Pilots.Count()) return nullptr;
    return Pilots[ActPilot];
}

void GameApp::OnMissionResult(int status) {
    if (PilotRecord *pilot = ActivePilot()) {
        // Only campaign missions touch these counters: 0 is completed, 1 a lost ship, 2 failed.
        // Once Mission has reached PILOT_MISSION_LAST, another success changes neither it nor the
        // completed count. The score below is booked in every mode.
        if (MenuGameMode() == GAME_MODE_CAMPAIGN) {
            if (status == 0) {
                if (pilot->Mission < PILOT_MISSION_LAST) {
                    pilot->AddToCounter(PILOT_MISSIONS_COMPLETED, 1);
                    pilot->Mission += 1;
                }
            } else if (status == 1) {
                pilot->AddToCounter(PILOT_SHIPS_LOST, 1);
            } else if (status == 2) {
                pilot->AddToCounter(PILOT_MISSIONS_FAILED, 1);
            }
        }
        // A score never counts below 0, and the high score is compared signed.
        pilot->Score = std::max(pilot->Score, 0);
        pilot->AddToCounter(PILOT_TOTAL_SCORE, pilot->Score);
        if (pilot->Score > pilot->Hiscore) pilot->Hiscore = pilot->Score;
    }
    SaveSettings();
}

bool GameApp::ReverseControl() const { return frontend::ReverseControl != 0; }
bool GameApp::AutoTarget() const { return frontend::AutoTarget != 0; }

int GameApp::PilotDifficulty() const {
    const PilotRecord *pilot = ActivePilot();
    return pilot ? pilot->Difficulty : 0;
}

std::string GameApp::PilotName() const {
    const PilotRecord *pilot = ActivePilot();
    return pilot ? std::string(pilot->Name) : std::string();
}

void GameApp::AddScore(int points) {
    if (PilotRecord *pilot = ActivePilot()) pilot->AddScore(points);
}

int GameApp::AddLives(int n) {
    PilotRecord *pilot = ActivePilot();
    if (!pilot) return 0;
    pilot->AddToCounter(PILOT_LIVES, n);
    // The stored count is returned, which can differ from the old count plus n because the counter
    // is bounded.
    return pilot->Lives;
}

void GameApp::CountLasersFired(int n) {
    if (PilotRecord *pilot = ActivePilot()) pilot->CountStatistic(PILOT_LASERS_FIRED, n);
}

void GameApp::CountMissileFired() {
    if (PilotRecord *pilot = ActivePilot()) pilot->CountStatistic(PILOT_MISSILES_FIRED, 1);
}

void GameApp::ReturnToMenu(int) {
    render3d::FreeAllModels();
    render3d::FreeAllMaterials();
    if (Sound) Sound->PlayMusic(u"music/title.xm", 128);
    SwitchTo(MENU_SCREEN_NAME, 0);
}

void GameApp::RestartBattle() {
    auto *battle = dynamic_cast<GameScreen *>(FindScreen(BATTLE_SCREEN_NAME));
    if (!battle) return;
    // GameMode is read for the switch after this call, so Leave must keep it.
    battle->Leave();
    ForgetCurrent();  // so that the switch does not make it leave a second time
    SwitchTo(BATTLE_SCREEN_NAME, battle->GameMode);
}

void GameApp::EndBattle() {
    // Unlike ReturnToMenu, this saves first and starts no music.
    SaveSettings();
    render3d::FreeAllModels();
    render3d::FreeAllMaterials();
    SwitchTo(MENU_SCREEN_NAME, 1);
}

void GameApp::SetMusicVolume(int v) {
    MusicVolume = v;
    // Settings 0 to 4 become 0 to 256; 4 gives the volume Init passes to Setup.
    if (Sound) Sound->SetMusicVolume(v * 64);
}

void GameApp::SetSoundVolume(int v) {
    SoundVolume = v;
    if (Sound) Sound->SetSfxVolume(v * 64);
}

void GameApp::SetAudioQuality(int v) {
    SoundQuality = v;
    if (Sound) Sound->SetQuality(v);
}

GameApp *TheGameApp() { return g_app; }
engine::DisplaySurface *GameDisplay() { return g_display; }

int CreateGame() {
    // A maker installed earlier is kept.
    if (!Makers().makeBattleScreen) InstallBattleScreenMaker();
    g_app = new GameApp();
    // Static because g_display points to it after this function returns.
    static engine::DisplaySurface surface;
    g_display = engine::DisplayOpen(&surface, engine::DISPLAY_UPRIGHT, 480, 640);
    g_app->Init(g_display);
    return 1;
}

int DestroyGame() {
    if (g_app) {
        // The destructor calls Shutdown again, so it must bear a second run. g_app is cleared only
        // after the delete, so screens can still reach the application while they go.
        g_app->Shutdown();
        delete g_app;
        g_app = nullptr;
    }
    if (g_display) {
        // The display closes last because the application and its screens were given its pointer.
        engine::DisplayClose(g_display);
        g_display = nullptr;
    }
    return 1;
}

void OnLowMemory() {}

}  // namespace frontend
