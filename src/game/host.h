#pragma once
// The interfaces through which the world calls upward: the battle screen, the settings with
// the active pilot, and the sound output. The front end implements them; tests use recording
// stand-ins (tests/support/recordinghosts.h). The scene holds one pointer to each, any of which
// may be null: the world then behaves as without a battle screen (difficulty 0, detail 0, no
// statistics, no texts) or without sound.

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class SoundManager;
class SpriteLayer;
}  // namespace engine

namespace world {

// The battle screen's stylus steering: the steer vector and the stylus offset from the
// steering centre, as the player's controls read them.
struct StylusSteering {
    int32_t steerX = 0;
    int32_t steerY = 0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
};

// The battle screen as the world sees it.
class BattleHost {
public:
    virtual ~BattleHost() = default;

    // The mission difficulty: 0 easy, 1 normal, 2 hard.
    virtual int GetDifficulty() const = 0;
    // The model detail level of the settings: 0 (near models) to 2 (far models everywhere).
    virtual int GetDetailLevel() const = 0;
    // The screen resolution class the scripts ask for; always 1.
    virtual int GetResolution() const = 0;

    // Pilot statistics of the battle: one player laser hit, kill, missile hit, missile kill.
    virtual void CountLaserHit() = 0;
    virtual void CountLaserKill() = 0;
    virtual void CountMissileHit() = 0;
    virtual void CountMissileKill() = 0;

    // Ends the battle with a mission result (non-zero; 2 is the player's death).
    virtual void OnMissionOver(int result) = 0;
    // The world stands still for that many battle ticks.
    virtual void PauseGame(int ticks) = 0;
    // A forced hyperjump after that many battle ticks.
    virtual void PressJump(int ticks) = 0;
    // The script's level callback; the battle screen does nothing with it.
    virtual void LevelCallBack(int value) = 0;

    // Shows text at (x, y) for duration ticks on the first (WriteText) or second text line;
    // -1 for x or y centres.
    virtual void WriteText(std::string_view text, int x, int y, int duration) = 0;
    virtual void WriteText2(std::string_view text, int x, int y, int duration) = 0;
    // Shows the package icon frame with its caption text.
    virtual void SetPackageIcon(int frame, std::string_view text) = 0;
    // A radio message closes the package caption when its icon stands at y = 40: the icon's
    // fade ends, icon and caption are hidden and the caption leaves the text layer.
    virtual void DismissPackageCaption() = 0;
    // Flashes the screen in colour (r, g, b) at level, fading over period ticks.
    virtual void SetFadeLayer(int r, int g, int b, int level, int period) = 0;
    // The 3D view's fog colours; the second form takes them from "FogColors.ini" by state.
    virtual void SetFogColor(int r1, int g1, int b1, int r2, int g2, int b2) = 0;
    virtual void SetFogColor2(int state) = 0;
    // The hyperjump tunnel's texture (a sprite file) and its warp colours.
    virtual void ChangeTunnelTexture(std::string_view spriteFile) = 0;
    virtual void SetWarpColors() = 0;
    virtual void EndWarpColors() = 0;

    // The bottom extent of the battle's scene layer in back-buffer rows; -1 without one.
    virtual int SceneLayerBottom() const = 0;
    // The 3D view and scene layers become the full 480 x 640 (the player's death view).
    virtual void SetFullScreenView() = 0;
    // Hides the layers over the 3D view (radar, HUD sprites, cockpit HUD with its aim-assist
    // crosshairs and the layer above it) and the survival lives and score for the player's
    // death view.
    virtual void HideCockpitLayers() = 0;
    // The sprite layer of the HUD (the player's target markers go there), or null.
    virtual engine::SpriteLayer *HudSpriteLayer() = 0;
    // The stylus steering of the current tick.
    virtual StylusSteering GetStylusSteering() const = 0;

    // The HUD's life sprite shows frame (the new number of lives).
    virtual void SetLifeFrame(int frame) = 0;
    // Asks the cockpit HUD to redraw the weapon display.
    virtual void RefreshWeaponDisplay() = 0;
};

// The game's settings and the active pilot's record.
class PilotHost {
public:
    virtual ~PilotHost() = default;

    // The ReverseControl setting: the up key pitches the nose the other way.
    virtual bool ReverseControl() const = 0;
    // The AutoTarget setting: aim assist and automatic target choice.
    virtual bool AutoTarget() const = 0;
    // The active pilot's difficulty: 0 easy, 1 normal, 2 hard.
    virtual int PilotDifficulty() const = 0;
    // The active pilot's name as stored (letter case as typed).
    virtual std::string PilotName() const = 0;
    // Adds points to the pilot's mission score.
    virtual void AddScore(int points) = 0;
    // Adds n lives; returns the new number of lives.
    virtual int AddLives(int n) = 0;
    // Adds n to the pilot's lasers-fired statistic.
    virtual void CountLasersFired(int n) = 0;
    // Adds one to the pilot's missiles-fired statistic.
    virtual void CountMissileFired() {}
};

// The sound output, as the engine's sound manager offers it (names as stored in data, '/' or
// '\' separated; channels -1 for any).
class SoundHost {
public:
    virtual ~SoundHost() = default;

    // Plays a sample once at volume (0 to 256); returns its channel, or -1.
    virtual int PlaySfx(std::u16string_view name, int volume) = 0;
    // Plays a sample on channel (-1 any), looped or not; returns its channel, or -1.
    virtual int PlaySfxEx(std::u16string_view name, int volume, int channel, bool loop) = 0;
    // The volume of a playing channel; -1 or a finished channel does nothing.
    virtual void SetChannelVolume(int channel, int volume) = 0;
    // Starts the named music with the volume factor (the same name playing is not restarted).
    virtual void PlayMusic(std::u16string_view name, int factor) = 0;
    virtual void StopMusic() = 0;
};

// The sound host over the engine's sound manager (not owned; it outlives the host).
class SoundManagerHost : public SoundHost {
public:
    explicit SoundManagerHost(engine::SoundManager &manager) : manager_(manager) {}

    int PlaySfx(std::u16string_view name, int volume) override;
    int PlaySfxEx(std::u16string_view name, int volume, int channel, bool loop) override;
    void SetChannelVolume(int channel, int volume) override;
    void PlayMusic(std::u16string_view name, int factor) override;
    void StopMusic() override;

private:
    engine::SoundManager &manager_;
};

}  // namespace world
