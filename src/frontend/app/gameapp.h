#pragma once
// The game application: the engine's screen manager for this game. It owns the menu and
// battle screens, the sound manager, the player's settings and the pilot records, reads and
// writes "gamesettings.ini", and makes the three transitions that end a battle. Exactly one
// exists between the CreateGame and DestroyGame hooks. The world reaches the settings and the
// active pilot through it as its pilot host.

#include <memory>
#include <string>

#include "engine/shell/screenmanager.h"
#include "engine/sound/soundmanager.h"
#include "frontend/app/gamescreen.h"
#include "frontend/app/pilotrecord.h"
#include "game/campaignpack.h"
#include "game/host.h"
#include "game/mission.h"

namespace engine {
struct DisplaySurface;
}

namespace frontend {

inline constexpr const char *SETTINGS_FILE = "gamesettings.ini";
inline constexpr const char *MENU_SCREEN_NAME = "MENUSCREEN";
inline constexpr const char *BATTLE_SCREEN_NAME = "Battle";

class GameApp : public engine::ScreenManager, public world::PilotHost {
public:
    // Every setting at its default (below), no pilots, no screens, no sound manager yet.
    GameApp();
    // The screens go first (they may still use the sound manager), then the pilot records, the
    // sound manager, the mission and the campaign pack.
    ~GameApp() override;

    // Focus lost and got: the sound pauses and resumes. Power resume reopens the output.
    void OnDeactivate() override;
    void OnActivate() override;
    void OnPowerSuspend() override;
    void OnPowerResume() override;

    // Start-up, in order: the display; the rasterizer and math tables; the sound manager
    // (quality 2, both volumes 256); the menu screen, then the battle screen (made through
    // the installed GameScreenMakers); LoadSettings; SwitchTo("MENUSCREEN", 0). The display
    // is not owned.
    void Init(engine::DisplaySurface *display);

    // Reads "gamesettings.ini" through the engine's file manager (a missing file or key is
    // the key's default), then applies the volumes and quality to the sound manager if there
    // is one. Afterwards there is at least one pilot and ActPilot indexes one.
    void LoadSettings();
    // Writes "gamesettings.ini" into the program folder in one atomic replace; false (with a
    // diagnostic) when it could not, and then the old file is left as it was.
    bool SaveSettings() const;
    // The exact text SaveSettings writes.
    std::string SettingsText() const;
    // Fills the control tables with the default bindings.
    static void SetDefaultControls();

    // Books a finished mission with the script's status in the active pilot record, then
    // saves the settings.
    void OnMissionResult(int status);
    // From the battle's pages back to the menus: models and materials go, the title music
    // plays, the menu screen is entered with 0. The status is not used.
    void ReturnToMenu(int status);
    // The battle screen leaves once and is entered again in its game mode.
    void RestartBattle();
    // Saves the settings, frees models and materials, enters the menu screen with 1.
    void EndBattle();

    // The settings page's setters (0..4): the value and the sound manager follow at once.
    void SetMusicVolume(int v);
    void SetSoundVolume(int v);
    void SetAudioQuality(int v);

    // The pilot host: the two control options, and the active pilot's difficulty, name, score,
    // lives and lasers fired (without a pilot: 0, "" and nothing). Score and lives stay at 0
    // or above and saturate; lasers fired count into the total and the mission's count.
    bool ReverseControl() const override;
    bool AutoTarget() const override;
    int PilotDifficulty() const override;
    std::string PilotName() const override;
    void AddScore(int points) override;
    int AddLives(int n) override;
    void CountLasersFired(int n) override;
    void CountMissileFired() override;

    // The active pilot record, or null when there is none (only before LoadSettings).
    PilotRecord *ActivePilot() const;
    // The game mode the menu screen is in (0 without a menu screen).
    int MenuGameMode() const { return MenuScreen ? MenuScreen->GameMode : GAME_MODE_NONE; }
    GameScreen *BattleScreen() const { return battle_; }

    // The campaign pack the menus loaded and the mission they chose (they replace both), or
    // null; the battle screen flies the mission. The mission goes before the pack it uses.
    std::unique_ptr<world::CampaignPack> CampaignPack;
    std::unique_ptr<world::Mission> Mission;
    std::unique_ptr<engine::SoundManager> Sound;
    engine::DisplaySurface *Display = nullptr;
    GameScreen *MenuScreen = nullptr;  // also registered in the screen list
    int IsLight = 1;
    int ModLod = 0;
    int DrawNebulas = 1;
    int EngineTrails = 1;
    int MusicVolume = 0;
    int SoundVolume = 0;
    int SoundQuality = 0;
    int DrawGradient = 0;
    int FirstRun = 1;
    int DitherTextures = 0;
    PilotVector Pilots;
    int ActPilot = 0;
    char SelectedShipName[64] = {};

private:
    GameScreen *battle_ = nullptr;
};

// The one application and its display surface while the game exists, else null.
GameApp *TheGameApp();
engine::DisplaySurface *GameDisplay();

// The engine's hooks for the game: CreateGame makes the application, opens the 480 by 640
// display and runs GameApp::Init (returns 1); DestroyGame shuts the screens down, deletes the
// application and closes the display (1); OnLowMemory does nothing.
int CreateGame();
int DestroyGame();
void OnLowMemory();

}  // namespace frontend
