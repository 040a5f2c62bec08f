/*
 * Turns a cockpit definition and the live state of a ship into a layer of sprites. Load reads
 * positions, fonts and images from the definition's "gfx" section and remembers the sprite
 * pointers; Update then works from those pointers, and a null one means its part of the display is
 * skipped. The small helpers at the top absorb missing files, missing values and frames out of
 * range, so the drawing code can pass game data straight through. Text sprites are costly to
 * render, so a cached copy of the last string decides whether one is rebuilt. Load has to run
 * before Update, and Battle has to be set before Load for the stylus zones to be registered.
 */
#include "frontend/battle/hud/cockpithud.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>

#include "engine/blit/blitflags.h"
#include "engine/core/textutil.h"
#include "engine/files/deffile.h"
#include "engine/files/filemanager.h"
#include "engine/image/image.h"
#include "engine/layers/layerstack.h"
#include "engine/sprite/spritedef.h"
#include "engine/ui/font.h"
#include "frontend/battle/battlescreen.h"
#include "frontend/battle/rleimageelement.h"
#include "game/mission.h"
#include "game/scene.h"
#include "objects/player.h"
#include "render3d/math/vec64.h"

namespace frontend {

namespace {

constexpr const char *GFX = "gfx";
constexpr const char16_t *FACE_FRAME_SPRITE = u"gfx\\pilotfaceframe.spr";
// Serves both as the width a ticker line is rendered to and as the distance it travels left of
// MsgPos before it is removed.
constexpr int TICKER_WIDTH = 480;
constexpr int TEXT_WIDTH = 1000;
constexpr int TOP_MSG_RIGHT = 470;
constexpr int JUMP_BLINK = 20;
constexpr int DIFFICULTY_EASY = 0;
constexpr int DIFFICULTY_HARD = 2;

// The row count must stay equal to HULL_TABLE_ROWS: a shorter list would leave null ship names,
// and HullSpriteFor would compare against them.
constexpr HullSpriteRow HULL_TABLE[HULL_TABLE_ROWS] = {
    {"Player_Merlin", "gfx/hud_fed/hull_fed1.spr"},     {"S_Player_Merlin", "gfx/hud_fed/hull_fed1.spr"},
    {"Player_Falcon", "gfx/hud_fed/hull_fed2.spr"},     {"Player_Owl", "gfx/hud_fed/hull_fed3.spr"},
    {"S_Player_Owl", "gfx/hud_fed/hull_fed3.spr"},      {"Player_Albatross", "gfx/hud_fed/hull_fed4.spr"},
    {"Player_Sloop", "gfx/hud/hull_pir1.spr"},          {"S_Player_Sloop", "gfx/hud/hull_pir1.spr"},
    {"Player_Schooner", "gfx/hud/hull_pir2.spr"},       {"Player_Brigantine", "gfx/hud/hull_pir3.spr"},
    {"S_Player_Brigantine", "gfx/hud/hull_pir3.spr"},   {"Player_Frigate", "gfx/hud/hull_pir4.spr"},
    {"Player_Scarab", "gfx/hud_wat/hull_watch1.spr"},   {"Player_DragonFly", "gfx/hud_wat/hull_watch2.spr"},
};

// Probes by opening the file and closing it again at once, so no stream stays open. An empty name
// or an absent file manager counts as not there.
bool FileThere(std::u16string_view name) {
    engine::FileManager *files = engine::EngineFileManager();
    if (!files || name.empty()) return false;
    engine::FileStream *s = files->Open(name);
    if (!s) return false;
    files->Close(s);
    return true;
}

// The font of the key's first value, when its file exists (a missing font file would be fatal).
std::unique_ptr<engine::Font> LoadFont(const engine::DefFile &cockpit, const char *key) {
    const engine::DefValue *v = cockpit.FindValue(GFX, 0, key, 0);
    const char *name = v ? v->AsString(nullptr) : nullptr;
    if (!name || !*name) return nullptr;
    const std::u16string wide = engine::NarrowToWide(name);
    // The check needs the full path, so a value of "abc" is looked up as fonts\abc.fnt, while Load
    // is given the bare name.
    if (!FileThere(u"fonts\\" + wide + u".fnt")) return nullptr;
    auto font = std::make_unique<engine::Font>();
    font->Load(wide, false);
    return font;
}

// An integer value (numbers truncated toward zero and limited to int); def when missing.
int IntValue(const engine::DefValue *v, int def) {
    if (!v) return def;
    if (v->IsInt()) return v->integer;
    // The clamp comes before the cast because converting a double outside int's range is
    // undefined; 3000000000.0 becomes 2147483647 and -2.7 becomes -2.
    if (v->type == engine::DEF_NUMBER) return static_cast<int>(std::clamp(v->number, -2147483648.0, 2147483647.0));
    return def;
}

// Passes the present content of out as the default, so a missing value leaves that element as it
// was. The arrays filled here start at zero.
void ReadInts(const engine::DefFile &cockpit, const char *key, int *out, int count) {
    for (int i = 0; i < count; ++i) out[i] = IntValue(cockpit.FindValue(GFX, 0, key, i), out[i]);
}

// Returns 0 when there is no sprite or definition and at least 1 otherwise, so callers can test
// the result before scaling a value by it.
int FrameCount(const engine::SpriteAnimation *s) {
    return s && s->Definition() ? std::max(1, s->Definition()->FrameCount()) : 0;
}

// With 20 frames, 25 becomes 19 and -3 becomes 0. A missing sprite has no last frame, so the upper
// limit is held at 0 to keep the clamp range valid.
int ClampFrame(const engine::SpriteAnimation *s, int64_t frame) {
    const int count = FrameCount(s);
    return static_cast<int>(std::clamp<int64_t>(frame, 0, std::max(count - 1, 0)));
}

// The cut is made before a text is compared with its cache; a long line would otherwise differ
// from its shortened copy on each update and be rendered again.
std::u16string Bounded(std::u16string text, size_t max) {
    if (text.size() > max) text.resize(max);
    return text;
}

std::u16string UpperWide(const std::string &text) {
    std::string upper(text);
    // toupper is undefined for negative values other than EOF, so bytes above 127 go through
    // unsigned char first.
    for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return engine::NarrowToWide(upper);
}

// Gives a borrowed pointer; the bay keeps ownership. Null covers both a bay number out of range
// and an empty bay, so callers need one test.
const world::WeaponRecord *BayRecord(const world::KXPlayer &player, int bay) {
    if (bay < 0 || bay >= world::WEAPON_BAYS) return nullptr;
    return player.bays[static_cast<size_t>(bay)].get();
}

}  // namespace

const HullSpriteRow (&HullSpriteTable())[HULL_TABLE_ROWS] { return HULL_TABLE; }

const char *HullSpriteFor(std::string_view ship) {
    for (const HullSpriteRow &row : HULL_TABLE)
        if (ship == row.ship) return row.sprite;
    return nullptr;
}

// Exactly 1000 still reads "1000 m", while 2500 reads "2.50 km".
std::string FormatTargetDistance(int64_t distance) {
    char text[64];
    if (distance > 1000)
        std::snprintf(text, sizeof text, "%.2f km", static_cast<double>(distance) * 0.001);
    else
        std::snprintf(text, sizeof text, "%d m", static_cast<int>(distance));
    return text;
}

CockpitHud::CockpitHud() {
    HudShown = 1;
    BlinkCounter = 0;
}

CockpitHud::~CockpitHud() {
    // The layer's own destructor deletes the sprites; the fonts go with their pointers.
}

// Any of the three output pointers may be null when the caller does not need that value.
bool CockpitHud::ReadGfxEntry(const engine::DefFile &cockpit, std::string_view key, int *x, int *y,
                              std::u16string *sprite) {
    const engine::DefKey *k = cockpit.FindKey(GFX, 0, key);
    if (!k) return false;
    if (x) *x = IntValue(k->GetValue(0), 0);
    if (y) *y = IntValue(k->GetValue(1), 0);
    if (sprite) {
        const engine::DefValue *v = k->GetValue(2);
        const char *name = v ? v->AsString(nullptr) : nullptr;
        *sprite = name ? engine::NarrowToWide(name) : std::u16string();
    }
    return true;
}

// The unique_ptr frees the sprite if loading fails. After release the layer owns it, and the
// returned pointer is just a reference for later updates.
engine::SpriteAnimation *CockpitHud::AddHudSprite(const std::u16string &file, int x, int y, int z, bool shown) {
    if (file.empty()) return nullptr;
    auto sprite = std::make_unique<engine::SpriteAnimation>();
    if (!sprite->Load(file, false, false)) return nullptr;
    sprite->SetVisible(shown);
    engine::SpriteAnimation *raw = sprite.release();
    AddSprite(raw, x, y, static_cast<uint32_t>(z), 0, 0, 0);
    return raw;
}

engine::SpriteAnimation *CockpitHud::AddGfxSprite(const engine::DefFile &cockpit, std::string_view key, int z,
                                                  bool shown, int *outX, int *outY) {
    int x = 0, y = 0;
    std::u16string file;
    if (!ReadGfxEntry(cockpit, key, &x, &y, &file)) return nullptr;
    // The position is handed out before the image is loaded, so a caller gets it even when the
    // result is null because the file could not be had.
    if (outX) *outX = x;
    if (outY) *outY = y;
    return AddHudSprite(file, x, y, z, shown);
}

// Without a font this yields null, so a HUD whose font is missing runs on without its texts.
engine::SpriteAnimation *CockpitHud::AddText(const engine::Font *font, std::u16string_view text, int maxWidth,
                                             uint32_t flags, int x, int y, int z) {
    if (!font) return nullptr;
    std::unique_ptr<engine::SpriteAnimation> made = font->RenderText(text, maxWidth);
    if (!made) return nullptr;
    made->AddFlags(flags);
    made->SetVisible(true);
    engine::SpriteAnimation *raw = made.release();
    AddSprite(raw, x, y, static_cast<uint32_t>(z), 0, 0, 0);
    return raw;
}

// Takes the pointer by reference and clears it, so that no later update touches a sprite that has
// left the layer. The null also tells the text methods to render again.
void CockpitHud::RemoveSprite(engine::SpriteAnimation *&sprite) {
    if (sprite) Remove(sprite);
    sprite = nullptr;
}

void CockpitHud::Show(engine::SpriteAnimation *sprite, bool shown) {
    if (sprite) ShowSprite(sprite, shown ? 1 : 0);
}

// Limits the frame to those the sprite has, which lets callers pass values such as iconFrame or
// jumpFlag without checking them.
void CockpitHud::ShowFrame(engine::SpriteAnimation *sprite, int frame) {
    if (sprite) SetSpriteFrame(sprite, ClampFrame(sprite, frame));
}

// The order matters: positions and HudFont are read before the sprites and texts that use them,
// Player is set before ShowMissileCount looks it up, and the zones are copied to Battle last, when
// their sprites have been placed.
void CockpitHud::Load(world::Mission *mission, const engine::DefFile &cockpit, world::KXObject *player,
                      world::KXScene *scene, engine::LayerStack *stack, std::string_view shipName) {
    Mission = mission;
    Player = player;
    Scene = scene;
    // The mission's setting wins over the scene's. With neither, the value is 0, which equals
    // DIFFICULTY_EASY and so also turns on auto fire below.
    Difficulty = mission ? mission->Difficulty() : (scene ? scene->Difficulty() : 0);
    // Read once here; a later change of the pilot's setting does not reach this copy.
    AutoTarget = scene && scene->pilot && scene->pilot->AutoTarget();
    // Null when the object is not a KXPlayer; the weapon parts below are then left out while the
    // gauges are still built.
    auto *ship = dynamic_cast<world::KXPlayer *>(player);

    HudFont = LoadFont(cockpit, "HudFont");
    RadarFrame = AddGfxSprite(cockpit, "radar", 3, true);
    TopPanel = AddGfxSprite(cockpit, "top", 2, true);
    TargetShieldBar = AddGfxSprite(cockpit, "TShield", 4, false);
    TargetSystemBar = AddGfxSprite(cockpit, "TSystem", 4, false);
    TargetHullBar = AddGfxSprite(cockpit, "THull", 4, false);
    int x = 0, y = 0;
    TopMsgFace = AddGfxSprite(cockpit, "TopMsgFace", 4, false, &x, &y);
    // The frame shares the face's position and lies one z step above it, so it is made only when
    // the face exists.
    if (TopMsgFace) TopMsgFrame = AddHudSprite(FACE_FRAME_SPRITE, x, y, 5, false);
    if (TopMsgFrame) ShowFrame(TopMsgFrame, IntValue(cockpit.FindValue(GFX, 0, "TopMsgFrame", 0), 0));
    TopMsgFont = LoadFont(cockpit, "TopMsgFont");
    ReadInts(cockpit, "TopMsgPos", TopMsgPos, 2);

    AutoFireButton = AddGfxSprite(cockpit, "AutoFire", 2004, true);
    if (AutoFireButton) {
        // Uses the placed sprite's own size: a button at x 10 that is 40 wide gives a zone from 10
        // to 50.
        const int zone[4] = {AutoFireButton->x, AutoFireButton->y, AutoFireButton->x + AutoFireButton->w,
                             AutoFireButton->y + AutoFireButton->h};
        std::copy(std::begin(zone), std::end(zone), AutoFireZone);
    }
    ReadInts(cockpit, "StylusControlArea", StylusControlArea, 4);

    SpeedGauge = AddGfxSprite(cockpit, "speed", 2, true);
    if (SpeedGauge) {
        SpeedFrames = FrameCount(SpeedGauge);
        const int zone[4] = {SpeedGauge->x - 3, SpeedGauge->y, SpeedGauge->x + SpeedGauge->w + 3,
                             SpeedGauge->y + SpeedGauge->h};
        std::copy(std::begin(zone), std::end(zone), SpeedZone);
    }
    ShieldGauge = AddGfxSprite(cockpit, "shield", 2, true);
    // 32 is the full level, the same upper limit that Update clamps to.
    if (ShieldGauge) ShieldGauge->SetLevel(32);
    JumpButton = AddGfxSprite(cockpit, "jumpbutton", 4, false);
    Crosshatch = AddGfxSprite(cockpit, "crosshatch", 4, true);

    const bool easy = Difficulty == DIFFICULTY_EASY;
    for (int i = 0; i < 2; ++i) {
        const std::string key = std::string(easy ? "crosshatchauto_easy_" : "crosshatchauto_normal_") + char('0' + i);
        std::u16string image;
        // A crosshair that is skipped here stays null, and UpdateAutoAim and RemoveCrosshairs pass
        // over it.
        if (!ReadGfxEntry(cockpit, key, &x, &y, &image) || !stack || !FileThere(image)) continue;
        AutoAimCross[i] = new RleImageElement(image, x, y);
        stack->AddLayer(AutoAimCross[i], AUTO_AIM_Z);
        // When the aim is assisted, both crosshairs keep the visibility they were built with until
        // the first UpdateAutoAim picks one.
        if (Difficulty == DIFFICULTY_HARD || !AutoTarget) AutoAimCross[i]->visible = 0;
    }

    // A ship the hull table does not know shows the cockpit's own hull sprite, when the entry
    // names one after its position.
    std::u16string ownHull;
    if (ReadGfxEntry(cockpit, "hull", &x, &y, &ownHull)) {
        const char *file = HullSpriteFor(shipName);
        // The table's sprite takes precedence over the cockpit's own. If neither names a file the
        // gauge is null and HullFrames is 0, which makes Update skip the hull step.
        HullGauge = AddHudSprite(file ? engine::NarrowToWide(file) : ownHull, x, y, 3, true);
        HullFrames = FrameCount(HullGauge);
    }
    ShipsIcon = AddGfxSprite(cockpit, "ships", 2, true);
    // Six numbers belong to a bay: its light's x and y come first, at 6 * b and 6 * b + 1. The
    // icon uses elements 2 and 3 and the missile count 4 and 5, whichever bay is selected.
    ReadInts(cockpit, "WeaponPos", WeaponPos, 24);
    ReadInts(cockpit, "TextPos", TextPos, 8);
    ReadInts(cockpit, "MsgPos", MsgPos, 2);

    // "WeaponIcon" and "WeaponLed" name only their sprite (value 0): they sit at WeaponPos.
    auto soleName = [&](const char *key) {
        const engine::DefValue *v = cockpit.FindValue(GFX, 0, key, 0);
        const char *name = v ? v->AsString(nullptr) : nullptr;
        return name ? engine::NarrowToWide(name) : std::u16string();
    };
    WeaponIcon = AddHudSprite(soleName("WeaponIcon"), WeaponPos[2], WeaponPos[3], 2, true);
    if (const world::WeaponRecord *first = ship ? BayRecord(*ship, 0) : nullptr) ShowFrame(WeaponIcon, first->iconFrame);
    // The position is kept because UpdateWeaponDisplay places the sprite relative to it on each
    // refresh.
    DisabledBay = AddGfxSprite(cockpit, "DisabledBay", 10, false, &DisabledBayPos[0], &DisabledBayPos[1]);
    const std::u16string led = soleName("WeaponLed");
    // Empty bays get no light. Bay 2, for example, reads its position from elements 12 and 13.
    for (int b = 0; b < 4; ++b)
        if (ship && BayRecord(*ship, b)) WeaponLeds[b] = AddHudSprite(led, WeaponPos[6 * b], WeaponPos[6 * b + 1], 2, false);

    if (easy) {
        ShowFrame(AutoFireButton, 1);
        if (ship) ship->autoFire = 1;
    }
    // Must come before ShowMissileCount, which removes whatever sprite MissileCount points to.
    TickerText = TopMsgText = MissileCount = nullptr;
    if (ship) {
        const world::WeaponRecord *first = BayRecord(*ship, 0);
        if (first && first->kind == world::WEAPON_MISSILE) ShowMissileCount(0);
        ship->selectedBay = 0;
    }
    if (Battle) {
        const int zones[2][4] = {{AutoFireZone[0], AutoFireZone[1], AutoFireZone[2], AutoFireZone[3]},
                                 {SpeedZone[0], SpeedZone[1], SpeedZone[2], SpeedZone[3]}};
        const int actions[2] = {ZONE_AUTOFIRE, ZONE_SPEED};
        for (int i = 0; i < 2; ++i) {
            // A zone whose sprite is missing is all zeros, so its right edge is not beyond its
            // left and the battle screen's entry is left alone.
            if (zones[i][2] <= zones[i][0]) continue;
            // Action numbers start at 1, so each action's zone is stored one place lower.
            Battle->StylusZone[actions[i] - 1] = {zones[i][0], zones[i][1], zones[i][2], zones[i][3], actions[i]};
        }
        if (StylusControlArea[2] > StylusControlArea[0] && StylusControlArea[3] > StylusControlArea[1])
            std::copy(std::begin(StylusControlArea), std::end(StylusControlArea), Battle->SteerArea);
    }
}

// The layer leaves the stack before it is deleted, so the stack is not left with a dangling
// pointer. Clearing the entry makes a second call harmless.
void CockpitHud::RemoveCrosshairs(engine::LayerStack *stack) {
    for (RleImageElement *&cross : AutoAimCross) {
        if (!cross) continue;
        if (stack) stack->RemoveLayer(cross);
        delete cross;
        cross = nullptr;
    }
}

// Gauges and target data come from any KXObject, but the jump button and weapon steps need a
// KXPlayer. The target step runs before the icon step because it sets ShipsFrame.
void CockpitHud::Update(world::KXObject *object) {
    if (!HudShown || !object) return;
    auto *player = dynamic_cast<world::KXPlayer *>(object);

    // 1. the jump button blinks while a jump may be started
    if (JumpButton) {
        if (player && player->hyperjumpActive) {
            Show(JumpButton, false);
        } else {
            ++BlinkCounter;
            const int flag = player ? player->jumpFlag : -1;
            // In a cycle of 20 updates, counts 0 to 9 hide the button and 10 to 19 show it. A
            // jumpFlag of -1 keeps it hidden, and other values select its frame.
            if (BlinkCounter % JUMP_BLINK < JUMP_BLINK / 2 || flag == -1) {
                Show(JumpButton, false);
            } else {
                ShowFrame(JumpButton, flag);
                Show(JumpButton, true);
            }
        }
    }
    // 2. speed
    if (SpeedGauge && SpeedFrames > 0) {
        int64_t frame = 0;
        // In jump phase 2 the gauge is pinned to its last frame, whatever the speed. Otherwise the
        // speed is scaled: with 11 frames, 50 of 100 gives 10 * 50 / 100 = frame 5. A MaxSpeed of
        // 0 leaves frame 0.
        if (player && player->hyperjumpActive && player->jumpPhase == 2)
            frame = SpeedFrames - 1;
        else if (object->MaxSpeed != 0)
            frame = std::min<int64_t>(SpeedFrames - 1, static_cast<int64_t>(SpeedFrames - 1) * object->Speed / object->MaxSpeed);
        ShowFrame(SpeedGauge, static_cast<int>(std::clamp<int64_t>(frame, 0, INT_MAX)));
    }
    // 3. shield: the gauge's level (a maximum below 32 scales without the coarse divisor)
    if (ShieldGauge) {
        if (object->MaxShield <= 0) {
            ShowFrame(ShieldGauge, 0);
        } else {
            int64_t level = 0;
            // Below 32, MaxShield / 32 would be 0 and the division would fail, hence the second
            // formula. A maximum of 100 gives the divisor 3, so a shield of 50 is level 16 and a
            // full one is 33, which the clamp brings to 32.
            if (object->Shield > 0)
                level = object->MaxShield >= 32 ? object->Shield / (object->MaxShield / 32)
                                                : static_cast<int64_t>(object->Shield) * 32 / object->MaxShield;
            ShieldGauge->SetLevel(static_cast<int>(std::clamp<int64_t>(level, 0, 32)));
        }
    }
    // 4. hull
    if (HullGauge && object->MaxHull > 0 && HullFrames > 0)
        ShowFrame(HullGauge, static_cast<int>(std::clamp<int64_t>(
                                 (static_cast<int64_t>(object->Hull) - 1) * HullFrames / object->MaxHull, 0, INT_MAX)));
    // 5. the radio message
    UpdateTopMessage();
    // 6. the target
    world::KXObject *target = object->CurrentTarget();
    std::u16string lines[4];
    if (target) {
        struct Bar {
            engine::SpriteAnimation *sprite;
            int32_t value, maximum;
        };
        const Bar bars[3] = {{TargetSystemBar, target->System, target->MaxSystem},
                             {TargetShieldBar, target->Shield, target->MaxShield},
                             {TargetHullBar, target->Hull, target->MaxHull}};
        for (const Bar &bar : bars) {
            if (!bar.sprite) continue;
            // A zero maximum would divide by zero, so that bar is hidden instead. Half of the
            // maximum, 50 of 100, gives 50 * 19 / 100 = frame 9.
            if (bar.maximum != 0)
                ShowFrame(bar.sprite, static_cast<int>(std::clamp<int64_t>(
                                          static_cast<int64_t>(bar.value) * (TARGET_BAR_FRAMES - 1) / bar.maximum,
                                          INT_MIN, INT_MAX)));
            // The system bar has its frame kept up to date but stays hidden.
            Show(bar.sprite, bar.sprite != TargetSystemBar && bar.maximum != 0);
        }
        ShipsFrame = target->HUDIcon;
        lines[0] = engine::NarrowToWide(target->Name);
        // The shift divides by 1024: a length of 2560000 becomes 2500 and is shown as "2.50 km".
        const int64_t distance =
            render3d::LengthVec64(render3d::SubVec64(target->position, object->position)) >> 10;
        lines[1] = engine::NarrowToWide(FormatTargetDistance(distance));
        SetTargetTexts(lines, true);
    } else {
        ShipsFrame = 0;
        SetTargetTexts(lines, false);
    }
    // 7. the ticker
    UpdateTicker();
    // 8. the target's icon
    ShowFrame(ShipsIcon, ShipsFrame);
    // 9 to 12. the weapon display and the aim
    if (player) {
        UpdateWeaponDisplay(*player);
        UpdateAutoAim(*player);
    }
}

// While the countdown runs the line is shown; once it reaches 0 the line slides out and is then
// removed. The countdown drops once per call, so display time is measured in updates.
void CockpitHud::UpdateTicker() {
    if (!Scene) return;
    world::KXScene &scene = *Scene;
    if (scene.tickerCountdown > 0) {
        const std::u16string line = Bounded(UpperWide(scene.tickerLine), TICKER_CACHE_MAX);
        if (line != TickerCache || !TickerText) {
            RemoveSprite(TickerText);
            TickerCache = line;
            TickerText = AddText(HudFont.get(), line, TICKER_WIDTH, engine::BLT_LIGHTEN, MsgPos[0], MsgPos[1], 4);
        } else if (TickerText->x > MsgPos[0]) {
            // A line standing right of MsgPos moves towards it and stops there exactly: 13 pixels
            // away becomes 5, then 0.
            TickerText->SetPosition(std::max(TickerText->x - TICKER_SCROLL, MsgPos[0]), engine::SPRITE_KEEP,
                                    engine::SPRITE_KEEP);
        }
        --scene.tickerCountdown;
    } else if (TickerText) {
        // scrolls out to the left; <= so a position off the 8-pixel grid still ends
        TickerText->SetPosition(TickerText->x - TICKER_SCROLL, engine::SPRITE_KEEP, engine::SPRITE_KEEP);
        // From MsgPos this takes 480 / 8 = 60 updates.
        if (TickerText->x <= MsgPos[0] - TICKER_WIDTH) {
            RemoveSprite(TickerText);
            TickerCache.clear();
        }
    }
}

// The text is rendered when it changes or has no sprite. Both paths lower the countdown, so the
// update that draws a message counts as part of its time.
void CockpitHud::UpdateTopMessage() {
    if (!Scene) return;
    world::KXScene &scene = *Scene;
    if (scene.radioCountdown > 0) {
        if (scene.radioText == TopMsgCache && TopMsgText) {
            --scene.radioCountdown;
            return;
        }
        RemoveSprite(TopMsgText);
        TopMsgCache = scene.radioText.substr(0, TOP_MSG_CACHE_MAX);
        ShowFrame(TopMsgFace, scene.radioKind);
        Show(TopMsgFace, true);
        Show(TopMsgFrame, true);
        // The text may run from its start to x 470, so a start at 120 leaves 350 pixels. The
        // minimum of 1 keeps the width positive if the layout starts further right.
        TopMsgText = AddText(TopMsgFont.get(), engine::NarrowToWide(TopMsgCache), std::max(TOP_MSG_RIGHT - TopMsgPos[0], 1),
                             0, TopMsgPos[0], TopMsgPos[1], 5);
        --scene.radioCountdown;
    } else {
        Show(TopMsgFace, false);
        Show(TopMsgFrame, false);
        // Dropping the sprite makes the same message render again if it is sent a second time,
        // even though the cache still matches.
        RemoveSprite(TopMsgText);
    }
}

void CockpitHud::SetTargetTexts(const std::u16string lines[4], bool hasTarget) {
    if (!hasTarget) {
        // The caches are left filled; the null pointers alone force fresh texts when a target
        // returns.
        for (int i : {0, 1, 3}) RemoveSprite(TargetTexts[i]);
        Show(TargetShieldBar, false);
        Show(TargetHullBar, false);
        Show(TargetSystemBar, false);
        return;
    }
    for (int i = 0; i < 2; ++i) {
        const std::u16string text = Bounded(lines[i], TARGET_TEXT_CACHE_MAX);
        if (text == TargetTextCache[i] && TargetTexts[i]) continue;
        RemoveSprite(TargetTexts[i]);
        TargetTextCache[i] = text;
        // The name is anchored at its centre and the distance at its right edge, so both hold
        // their place as their length changes.
        const uint32_t flags =
            engine::ALPHA_LAYER | engine::BLT_LIGHTEN | (i == 0 ? engine::GRAB_HCENTER : engine::GRAB_RIGHT);
        TargetTexts[i] = AddText(HudFont.get(), text, TEXT_WIDTH, flags, TextPos[2 * i], TextPos[2 * i + 1], 5);
    }
}

// The old count goes first, so switching to a bay without missiles leaves none behind. The record
// is looked up through the Player handle, which Load must have set.
void CockpitHud::ShowMissileCount(int bay) {
    RemoveSprite(MissileCount);
    auto *player = dynamic_cast<world::KXPlayer *>(Player.Get());
    const world::WeaponRecord *record = player ? BayRecord(*player, bay) : nullptr;
    if (!record || record->kind != world::WEAPON_MISSILE) return;
    MissileCount = AddText(HudFont.get(), engine::NarrowToWide(std::to_string(record->ammunition)), TEXT_WIDTH, 0,
                           WeaponPos[4], WeaponPos[5], 2);
}

void CockpitHud::UpdateWeaponDisplay(world::KXPlayer &player) {
    const int selected = player.selectedBay;
    const world::WeaponRecord *weapon = BayRecord(player, selected);
    // The lights, icon and DisabledBay change only on this request, so code that alters a bay, its
    // ready state or CanUseWeapons has to set the flag for it to show.
    if (player.weaponDisplayRefresh) {
        for (int b = 0; b < 4; ++b) {
            if (!BayRecord(player, b) || !WeaponLeds[b]) continue;
            if (b == selected) {
                ShowFrame(WeaponLeds[b], b);
                Show(WeaponLeds[b], true);
            } else {
                Show(WeaponLeds[b], false);
            }
        }
        if (weapon) {
            ShowFrame(Crosshatch, weapon->indicatorFrames[0]);
            ShowFrame(WeaponIcon, weapon->iconFrame);
        }
        if (DisabledBay) {
            DisabledBay->SetPosition(DisabledBayPos[0] + 4, DisabledBayPos[1] + 4, 10);
            Show(DisabledBay, !player.CanUseWeapons || !weapon || !weapon->ready);
        }
    }
    // Runs after the refresh above, so the lock state overrides the default crosshair frame. It is
    // checked on each update because the lock can change without a refresh.
    if (weapon && weapon->kind == world::WEAPON_MISSILE && weapon->homing) {
        switch (player.lockState) {
        case world::LOCK_NONE: ShowFrame(Crosshatch, weapon->indicatorFrames[0]); break;
        case world::LOCK_LOCKING: ShowFrame(Crosshatch, weapon->indicatorFrames[1]); break;
        case world::LOCK_LOCKED: ShowFrame(Crosshatch, weapon->indicatorFrames[2]); break;
        default: break;
        }
    }
    // A shot alone just redraws the count. Both flags are cleared here, after their last use, so
    // that one request is served once.
    if (player.weaponDisplayRefresh || player.missileFired) {
        ShowMissileCount(selected);
        player.weaponDisplayRefresh = 0;
        player.missileFired = 0;
    }
}

// With assistance on, crosshair 0 shows while no target is in the sights and crosshair 1 while one
// is, never both. On hard, or without auto targeting, both are hidden.
void CockpitHud::UpdateAutoAim(world::KXPlayer &player) {
    const bool assisted = Difficulty != DIFFICULTY_HARD && AutoTarget;
    const bool inSights = player.targetInSights != 0;
    for (int i = 0; i < 2; ++i) {
        RleImageElement *cross = AutoAimCross[i];
        if (!cross) continue;
        const int shown = assisted && (i == 0 ? !inSights : inSights) ? 1 : 0;
        // Nothing is invalidated while the state stays the same, which spares needless redraws.
        if ((cross->visible & 1) == shown) continue;
        cross->Invalidate();
        cross->visible = shown;
    }
}

}  // namespace frontend
