#pragma once
// The battle screen ("Battle"): flies the game application's current mission. It builds the
// battle's layer stack (3D view, scene layer, cockpit, fade and text layers, pause page), the
// scene with its camera, starts the mission, ticks the scene, turns keys into ship controls
// and stylus taps into cockpit buttons and analogue steering, and offers the world the
// services of world::BattleHost (timed texts, fades, pauses, forced jumps, fog and warp
// colours, statistics).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/files/inireader.h"
#include "frontend/app/gamescreen.h"
#include "game/host.h"
#include "game/weapons.h"

namespace engine {
class FadeLayer;
class Font;
class LayerStack;
class MenuDef;
class SpriteAnimation;
class SpriteLayer;
}  // namespace engine
namespace render3d {
class SceneLayerElement;
class View3DElement;
class Y3DCamera;
}  // namespace render3d
namespace world {
class KXObject;
class KXPlayer;
class KXScene;
}  // namespace world

namespace frontend {

class CockpitHud;
class GameApp;
class RadarElement;
class RleImageElement;
struct PilotRecord;

// One stylus zone: left <= x < right and top <= y < bottom; action -1 ends a table.
struct StylusZoneRect {
    int left, top, right, bottom, action;
    bool Contains(int x, int y) const { return left <= x && x < right && top <= y && y < bottom; }
};
enum StylusZoneAction : int {
    ZONE_NEXT_WEAPON = 1,
    ZONE_HYPERJUMP = 2,
    ZONE_PAUSE = 3,
    ZONE_FIRE = 4,
    ZONE_AUTOFIRE = 5,
    ZONE_SPEED = 6,
    ZONE_NEXT_TARGET = 7,
};
constexpr int STYLUS_ZONES = 7;

// The steering vector (16.16, -1.0..1.0 each) of a stylus point in the control area
// (left, top, right, bottom); reverse flips the vertical. False (vector untouched) for an
// area of zero width or height.
bool ComputeSteer(int x, int y, int left, int top, int right, int bottom, bool reverse, int32_t steer[2]);

class BattleScreen : public GameScreen, public world::BattleHost {
public:
    // "Battle", tick period A 25 ms; opens "FogColors.ini" (a missing file has no sections).
    explicit BattleScreen(engine::DisplaySurface *display);
    // Frees what a battle still holds.
    ~BattleScreen() override;

    // Sets up the pilot for the game mode and builds the battle. A mission that cannot be
    // flown (none chosen, refused by its start, weapon bays that do not fit) is refused: the
    // reason goes to LastRefusal() and the diagnostics, and the program returns to the menus.
    void Enter(int gameMode) override;
    // Ends the warp colours and frees the battle.
    void Leave() override;
    void LoadResources() override;
    void FreeResources() override;
    void Draw() override;
    // One battle frame (nothing while a page is shown).
    void TickA() override;
    int OnStylus(int action, int x, int y) override;
    int OnKey(int action, int keyId, int vk) override;

    // Only with a battle built: shows the pause page and stops the world's ticks.
    void OpenPauseMenu();
    void ToggleAutoFire();
    // A page command ("*ABORT", "*RETURN", ...); unknown names do nothing.
    void RunPageCommand(std::u16string_view command, bool fromStylus);

    // Tick period A of a difficulty (0, 1, 2; others clamp): 35, 32, 30 ms.
    static uint32_t TickPeriodFor(int difficulty);

    // --- services for the world -----------------------------------------------------------
    int GetDifficulty() const override;
    int GetDetailLevel() const override;
    int GetResolution() const override { return 1; }
    void CountLasersFired(int n);
    void CountMissileFired();
    void CountLaserHit() override;
    void CountLaserKill() override;
    void CountMissileHit() override;
    void CountMissileKill() override;
    // The mission ends with reason (2: the player died): a life goes; in survival with lives
    // left the player comes back at the arrival point, else the script's status is fetched,
    // the results page shown and the result booked. Ignored without a battle or while the
    // results page is already shown.
    void OnMissionOver(int reason) override;
    // Asks "Done_GetStatus" (died: 1 for reason 2, else 0) for the status, 0 when the script
    // has none or it returns nothing; books the battle's time in the pilot record.
    int FetchMissionStatus(int reason);
    // The named control of the page's current page shows text; nothing when there is none.
    static void SetPageText(engine::MenuDef &page, std::string_view controlName, std::string_view text);
    void PauseGame(int ticks) override;
    void PressJump(int ticks) override;
    void LevelCallBack(int) override {}
    void WriteText(std::string_view text, int x, int y, int duration) override;
    void WriteText2(std::string_view text, int x, int y, int duration) override;
    void SetPackageIcon(int frame, std::string_view text) override;
    void DismissPackageCaption() override;
    void SetFadeLayer(int r, int g, int b, int level, int period) override;
    void StepFade();
    void SetFogColor(int r1, int g1, int b1, int r2, int g2, int b2) override;
    void SetFogColor2(int state) override;
    void ChangeTunnelTexture(std::string_view spriteFile) override;
    void SetWarpColors() override;
    void EndWarpColors() override;
    int SceneLayerBottom() const override;
    void SetFullScreenView() override;
    void HideCockpitLayers() override;
    // The cockpit HUD (null between battles).
    engine::SpriteLayer *HudSpriteLayer() override;
    world::StylusSteering GetStylusSteering() const override;
    void SetLifeFrame(int frame) override;
    void RefreshWeaponDisplay() override;

    // --- state (read by tests and the player ship) ----------------------------------------
    engine::LayerStack *Stack = nullptr;
    render3d::SceneLayerElement *SceneLayer = nullptr;
    render3d::View3DElement *View = nullptr;
    engine::FadeLayer *CockpitBacking = nullptr;  // black under the cockpit's rows
    engine::SpriteLayer *CockpitLayer = nullptr;
    RleImageElement *Tubes = nullptr;
    RadarElement *Radar = nullptr;  // layers of the stack
    CockpitHud *Hud = nullptr;
    world::KXScene *World = nullptr;  // owned by the scene layer
    std::unique_ptr<render3d::Y3DCamera> Camera;
    std::unique_ptr<engine::MenuDef> PausePage;
    engine::SpriteLayer *PauseLayer = nullptr;
    std::unique_ptr<engine::MenuDef> ResultsPage;  // from the mission's end
    engine::SpriteLayer *ResultsLayer = nullptr;
    engine::FadeLayer *Fade = nullptr;
    int FadeCounter = 0;
    int FadePeriod = 10;
    int32_t Steer[2] = {0, 0};
    int32_t SteerOffset[2] = {0, 0};
    int PageShown = 0;
    int ResultsShown = 0;
    int Steering = 0;
    int MissionStatus = 0;
    int Survival = 0;
    engine::IniReader FogColors;
    int PauseTicks = 0;
    int ReplayIndex = 0;
    int JumpTicks = 0;
    int Keys = 0;
    int HudStyle = 2;
    StylusZoneRect StylusZone[STYLUS_ZONES + 1];
    // The stylus control area of the cockpit (left, top, right, bottom): the 3D view between
    // the top and the bottom rows of stylus zones until the cockpit HUD gives its own.
    int SteerArea[4] = {0, 40, 480, 512};
    // The weapon bays while the player ship does not take them.
    world::WeaponBays Bays;
    int SelectedBay = 0;

    // Text layer and its sprites (owned by the layer).
    engine::SpriteLayer *TextLayer = nullptr;
    engine::SpriteAnimation *PackageIcon = nullptr;
    engine::SpriteAnimation *PackageText = nullptr;
    std::unique_ptr<engine::Font> PackageFont;
    int PackageFading = 0;
    float PackageLevel = 0;
    unsigned ScoreShown = 0;
    engine::SpriteAnimation *ScoreDigits[6] = {};
    engine::SpriteAnimation *LifeIcon = nullptr;
    engine::SpriteAnimation *LivesDigit = nullptr;
    std::unique_ptr<engine::Font> TextFont;
    engine::SpriteAnimation *Text1 = nullptr;
    int Text1Fading = 0;
    float Text1Level = 0;
    engine::SpriteAnimation *Text2 = nullptr;
    float Text2Level = 0;
    int Text2Fading = 0;

    int64_t FramesPlayed = 0;   // scene frames of this battle
    const std::string &LastRefusal() const { return refusal_; }

private:
    // The game application that registered the screen (else the program's one), or null.
    GameApp *App() const;
    // The world's player ship, or null (a player object of another class flies without controls).
    world::KXPlayer *Controls() const;
    PilotRecord *Pilot() const;
    bool BuildBattle();
    void Refuse(const std::string &why);
    void WriteTimedText(engine::SpriteAnimation *&sprite, float &level, int &fading, std::string_view text, int x,
                        int y, int duration);
    void StepTimedText(engine::SpriteAnimation *&sprite, float &level, int &fading);
    void StepOverlays();
    void AddStatistic(int totalField, int missionField, int n);
    engine::SpriteAnimation *AddOptionalSprite(const char *file, int x, int y, int frame, uint32_t flags);
    int HandlePageResult(int result, const std::u16string &command, bool fromStylus);
    // The page shown (the results page over the pause page) and its layer; null when none.
    engine::MenuDef *ShownPage() const;
    engine::SpriteLayer *ShownLayer() const;
    void Respawn(world::KXObject &player);
    void ShowResults();

    std::string refusal_;
    bool built_ = false;
    int autoFire_ = 0;
    std::unique_ptr<world::SoundHost> soundHost_;
};

// Installs the battle screen's maker in the game application's screen makers (the menu
// screen's maker stays as installed).
void InstallBattleScreenMaker();
// The battle screen of the running game, or null.
BattleScreen *TheBattleScreen();

}  // namespace frontend
