#pragma once
// The cockpit HUD: the sprite layer over the cockpit picture that shows the player ship's
// state, laid out by the "gfx" section of the ship's cockpit definition: speed, shield and
// hull gauges, the hyperjump button, the weapon icon with its bay lights and missile count,
// the crosshair and the two auto-aim crosshairs, the current target's name, distance, icon
// and damage bars, the ticker line, and the radio message with the speaker's face. The
// battle screen builds it once per battle and refreshes it every rendered frame; the HUD
// also counts down the scene's ticker and radio times.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/sprite/spritelayer.h"
#include "objects/objecthandle.h"

namespace engine {
class DefFile;
class DefSection;
class Font;
class LayerStack;
}  // namespace engine
namespace world {
class KXObject;
class KXPlayer;
class KXScene;
class Mission;
}  // namespace world

namespace frontend {

class BattleScreen;
class RleImageElement;

// One ship of the hull table and the sprite of its hull gauge.
struct HullSpriteRow {
    const char *ship;
    const char *sprite;
};
constexpr int HULL_TABLE_ROWS = 14;
// The hull gauge sprites by the player's ship name, in table order.
const HullSpriteRow (&HullSpriteTable())[HULL_TABLE_ROWS];
// The hull sprite of a ship name (exact match), or null when the table has no such ship.
const char *HullSpriteFor(std::string_view ship);

constexpr int HUD_Z = 25;             // the HUD layer in the battle stack
constexpr int AUTO_AIM_Z = 24;        // the auto-aim crosshair layers in the battle stack
constexpr int TARGET_BAR_FRAMES = 20; // a target bar's frame is value x 19 / maximum
constexpr int TICKER_SCROLL = 8;      // pixels a ticker line moves per update
constexpr size_t TOP_MSG_CACHE_MAX = 255;
constexpr size_t TARGET_TEXT_CACHE_MAX = 63;
constexpr size_t TICKER_CACHE_MAX = 63;

// The "%.2f km" / "%d m" text of a target distance in 1/64 units.
std::string FormatTargetDistance(int64_t distance);

class CockpitHud : public engine::SpriteLayer {
public:
    // Shown (HudShown 1), no sprites, the blink counter at 0.
    CockpitHud();
    // Deletes every HUD sprite and both fonts. The auto-aim crosshairs belong to the battle
    // stack: RemoveCrosshairs takes them out first.
    ~CockpitHud() override;

    // Builds every sprite of the cockpit definition's "gfx" section, in its order (a missing
    // key or file leaves that sprite out), for the given ship's hull table row (a ship not in
    // the table: the sprite the "hull" entry names as its third value, if any); on easy turns
    // auto fire on; adds the auto-aim crosshairs to stack at AUTO_AIM_Z; shows the first
    // bay's missile count and selects bay 0. The HUD keeps mission, player and scene (not
    // owned) for its updates; stack and mission may be null.
    void Load(world::Mission *mission, const engine::DefFile &cockpit, world::KXObject *player,
              world::KXScene *scene, engine::LayerStack *stack, std::string_view shipName);
    // The x, y and widened sprite name of an entry key; false (outputs untouched) when the
    // key is missing. Missing or non-numeric x or y read as 0; a missing name as empty.
    static bool ReadGfxEntry(const engine::DefFile &cockpit, std::string_view key, int *x, int *y,
                             std::u16string *sprite);

    // The per-frame refresh from the player ship (nothing while HudShown is 0 or without a
    // player); counts down the scene's ticker and radio times.
    void Update(world::KXObject *player);
    void UpdateTopMessage();
    // Lines 0 and 1 with a target; without one, the target lines and bars go.
    void SetTargetTexts(const std::u16string lines[4], bool hasTarget);
    // The ammunition of a missile bay at the count's place (nothing for other bays).
    void ShowMissileCount(int bay);
    // Takes both auto-aim crosshairs out of stack and deletes them.
    void RemoveCrosshairs(engine::LayerStack *stack);

    // --- the sprites (owned by the layer; null when the definition lacks them) -------------
    engine::SpriteAnimation *SpeedGauge = nullptr, *ShieldGauge = nullptr, *HullGauge = nullptr,
                            *ShipsIcon = nullptr;
    std::unique_ptr<engine::Font> HudFont, TopMsgFont;
    engine::SpriteAnimation *Crosshatch = nullptr;
    engine::SpriteAnimation *TickerText = nullptr;
    engine::SpriteAnimation *AutoFireButton = nullptr, *WeaponIcon = nullptr;
    engine::SpriteAnimation *WeaponLeds[4] = {};
    engine::SpriteAnimation *MissileCount = nullptr;
    engine::SpriteAnimation *JumpButton = nullptr;
    engine::SpriteAnimation *TargetTexts[4] = {};
    engine::SpriteAnimation *TopPanel = nullptr, *RadarFrame = nullptr;
    engine::SpriteAnimation *TargetShieldBar = nullptr, *TargetHullBar = nullptr, *TargetSystemBar = nullptr;
    engine::SpriteAnimation *TopMsgFace = nullptr, *TopMsgFrame = nullptr, *TopMsgText = nullptr;
    RleImageElement *AutoAimCross[2] = {};  // in the battle stack, not owned by the layer
    engine::SpriteAnimation *DisabledBay = nullptr;

    // --- what is shown, and the layout -------------------------------------------------------
    std::string TopMsgCache;
    std::u16string TargetTextCache[4];
    std::u16string TickerCache;
    BattleScreen *Battle = nullptr;
    int MsgPos[2] = {}, TopMsgPos[2] = {};
    int SpeedFrames = 0, HullFrames = 0;
    int ShipsFrame = 0;
    int WeaponPos[24] = {};
    int TextPos[8] = {};
    int HudShown = 1;
    int StylusControlArea[4] = {};
    // The stylus zones the HUD's sprites make (left, top, right, bottom; all 0 without the
    // sprite): the auto-fire button and the speed gauge widened by 3 pixels each side.
    int AutoFireZone[4] = {}, SpeedZone[4] = {};
    world::ObjectHandle<world::KXObject> Player;
    world::Mission *Mission = nullptr;
    world::KXScene *Scene = nullptr;
    int BlinkCounter = 0;
    int DisabledBayPos[2] = {};
    int Difficulty = 0;
    bool AutoTarget = false;

private:
    // A sprite of the ".spr" file (null for an empty name or a file that cannot be had) added
    // at (x, y, z), hidden unless shown.
    engine::SpriteAnimation *AddHudSprite(const std::u16string &file, int x, int y, int z, bool shown);
    // A sprite of the "gfx" entry key, as AddHudSprite; null when the key is missing.
    engine::SpriteAnimation *AddGfxSprite(const engine::DefFile &cockpit, std::string_view key, int z, bool shown,
                                          int *x = nullptr, int *y = nullptr);
    // text rendered with font (maxWidth, extra flags) and added at (x, y, z), or null.
    engine::SpriteAnimation *AddText(const engine::Font *font, std::u16string_view text, int maxWidth, uint32_t flags,
                                     int x, int y, int z);
    void RemoveSprite(engine::SpriteAnimation *&sprite);
    void Show(engine::SpriteAnimation *sprite, bool shown);
    void ShowFrame(engine::SpriteAnimation *sprite, int frame);
    void UpdateTicker();
    void UpdateWeaponDisplay(world::KXPlayer &player);
    void UpdateAutoAim(world::KXPlayer &player);
};

}  // namespace frontend
