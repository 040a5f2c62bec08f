/*
 * Runs one battle: builds its layers, scene, HUD and mission, advances them tick by tick, passes
 * keys and stylus to the ship or to the page on top, and takes everything down again. Enter
 * prepares the pilot's mission fields and leads to BuildBattle; Leave and Refuse end in
 * FreeResources, which also copes with a half-built battle. PageShown is the common gate: while it
 * is set the world stands still and input goes to the pause or results page. The layer pointers
 * are borrowed from Stack, so they are cleared together when it goes, and the other methods test
 * them before use.
 */
#include "frontend/battle/battlescreen.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/blit/blitflags.h"
#include "engine/core/textutil.h"
#include "engine/files/filemanager.h"
#include "engine/layers/display.h"
#include "engine/layers/fadelayer.h"
#include "engine/layers/layerstack.h"
#include "engine/shell/screenmanager.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritelayer.h"
#include "engine/ui/font.h"
#include "engine/ui/menudef.h"
#include "frontend/app/controls.h"
#include "frontend/app/gameapp.h"
#include "frontend/battle/hud/cockpithud.h"
#include "frontend/battle/hud/radarelement.h"
#include "frontend/battle/rleimageelement.h"
#include "game/mission.h"
#include "game/scene.h"
#include "objects/kxobject.h"
#include "objects/player.h"
#include "objects/spacedust.h"
#include "platform/debugoutput.h"
#include "platform/platform.h"
#include "render3d/backdrop/y3dbackground.h"
#include "render3d/raster/rasterizer.h"
#include "render3d/scene/scenelayerelement.h"
#include "render3d/scene/view3delement.h"
#include "render3d/scene/y3dcamera.h"

namespace frontend {

namespace {

constexpr int SCREEN_W = 480;
constexpr int SCREEN_H = 640;
constexpr int VIEW_H = 512;
constexpr int PAUSE_Z = 1000;
constexpr int COCKPIT_BACKING_Z = 1;  // below the 3D view (3)

// The screen constructed last, as TheBattleScreen returns it; null once that screen is destroyed.
BattleScreen *g_battle = nullptr;

// Other code reaches a zone as StylusZone[action - 1], so the rows must stay in the order of the
// action numbers. The row with action -1 ends the scan in OnStylus. The next-target row gets its
// rectangle in BuildBattle.
constexpr StylusZoneRect DEFAULT_ZONES[STYLUS_ZONES + 1] = {
    {46, 520, 144, 620, ZONE_NEXT_WEAPON}, {42, 0, 150, 32, ZONE_HYPERJUMP}, {380, 4, 470, 34, ZONE_PAUSE},
    {368, 538, 458, 614, ZONE_FIRE},       {34, 608, 140, 636, ZONE_AUTOFIRE}, {0, 0, 0, 0, ZONE_SPEED},
    {0, 0, 0, 0, ZONE_NEXT_TARGET},        {0, 0, 0, 0, -1},
};

// Tests for a file by opening it and closing it again; without a file manager no file counts as
// there.
bool FileThere(const std::u16string &name) {
    engine::FileManager *files = engine::EngineFileManager();
    if (!files) return false;
    engine::FileStream *s = files->Open(name);
    if (!s) return false;
    files->Close(s);
    return true;
}

// Null when the font file is found under neither path separator. The callers then do without that
// text, so Load is not tried on a missing font.
std::unique_ptr<engine::Font> OptionalFont(const char *name) {
    if (!FileThere(u"fonts\\" + engine::NarrowToWide(name) + u".fnt") &&
        !FileThere(u"fonts/" + engine::NarrowToWide(name) + u".fnt"))
        return nullptr;
    auto font = std::make_unique<engine::Font>();
    font->Load(engine::NarrowToWide(name), false);
    return font;
}

int SaturatingAdd(int a, int n) {
    // Added in 64 bits, so INT_MAX + 1 gives INT_MAX instead of wrapping to a negative count.
    const int64_t sum = static_cast<int64_t>(a) + n;
    return static_cast<int>(std::clamp<int64_t>(sum, INT_MIN, INT_MAX));
}

// Sprite level of a fading value: opaque above 32.
int LevelOf(float value) { return value > 32.0f ? 32 : static_cast<int>(value); }

}  // namespace

// Turns a stylus position in an area into a steering value per axis, from -65536 to 65536 with 0
// in the middle. The answer mixes a straight and a squared curve, so it is fine near the centre
// and strong near the edge. Example: x = 300 in an area 0 to 400 gives f = 49152, s = 40960, q =
// 25600 and a result of 31720.
bool ComputeSteer(int x, int y, int left, int top, int right, int bottom, bool reverse, int32_t steer[2]) {
    const int64_t w = static_cast<int64_t>(right) - left;
    const int64_t h = static_cast<int64_t>(bottom) - top;
    // An area without width or height would divide by zero; steer keeps its old values.
    if (w == 0 || h == 0) return false;
    const int64_t f[2] = {((static_cast<int64_t>(x) - left) * 65536) / w, ((static_cast<int64_t>(y) - top) * 65536) / h};
    int64_t s[2], q[2];
    for (int i = 0; i < 2; ++i) {
        s[i] = 2 * (f[i] - 0x8000);
        // The gain of 5/4 gives full deflection at nine tenths of the area, before the stylus
        // reaches the edge.
        s[i] = std::clamp<int64_t>(5 * s[i] / 4, -65536, 65536);
        q[i] = (s[i] * s[i]) >> 16;
        // Squaring loses the direction, so the sign is put back.
        if (s[i] < 0) q[i] = -q[i];
    }
    // Reversing turns the vertical axis only.
    if (reverse) {
        q[1] = -q[1];
        s[1] = -s[1];
    }
    // The weights add up to 256, so full input on both curves gives exactly 65536 after the shift.
    for (int i = 0; i < 2; ++i) steer[i] = static_cast<int32_t>((154 * q[i] + 102 * s[i]) >> 8);
    return true;
}

BattleScreen::BattleScreen(engine::DisplaySurface *display) : GameScreen(display, BATTLE_SCREEN_NAME) {
    // Holds until BuildBattle sets the period for the mission's difficulty.
    periodA = 25;
    std::copy(std::begin(DEFAULT_ZONES), std::end(DEFAULT_ZONES), StylusZone);
    if (engine::EngineFileManager()) FogColors.Load(*engine::EngineFileManager(), "FogColors.ini");
    g_battle = this;
}

BattleScreen::~BattleScreen() {
    if (built_) FreeResources();
    // A newer screen may have taken the pointer over; then it is left alone.
    if (g_battle == this) g_battle = nullptr;
}

// A harder level ticks at shorter intervals, so the battle runs faster. Values outside 0 to 2 take
// the nearest entry.
uint32_t BattleScreen::TickPeriodFor(int difficulty) {
    static constexpr uint32_t PERIODS[3] = {35, 32, 30};
    return PERIODS[std::clamp(difficulty, 0, 2)];
}

// Prefers the application that manages this screen and falls back to the global one. The result
// can be null, and callers check it.
GameApp *BattleScreen::App() const {
    if (auto *app = dynamic_cast<GameApp *>(Manager())) return app;
    return TheGameApp();
}

PilotRecord *BattleScreen::Pilot() const {
    GameApp *app = App();
    return app ? app->ActivePilot() : nullptr;
}

// The player as a controllable ship; null without a world, without a player, or when the player
// object is of another class.
world::KXPlayer *BattleScreen::Controls() const {
    if (!World) return nullptr;
    return dynamic_cast<world::KXPlayer *>(World->player.Get());
}

// Starts a battle in the given mode. The mode and the lives must be set before LoadResources,
// which uses them for the survival display and the played-missions count.
void BattleScreen::Enter(int gameMode) {
    GameMode = gameMode;
    Survival = gameMode == GAME_MODE_SURVIVAL;
    if (PilotRecord *p = Pilot()) {
        p->Field(PILOT_LIVES) = Survival ? 3 : 1;
        // The six counts of shots, hits and kills start again; the pilot's totals stay.
        for (int i = 0; i < 6; ++i) p->Field(PILOT_MISSION_COUNTS + i) = 0;
        p->Field(PILOT_MISSION_TIME) = 0;
    }
    // Without a platform the seed is 0, so the random sequence repeats from run to run.
    std::srand(platform::HasCurrent() ? platform::Current().GetTickCount() : 0);
    ScoreShown = 0;
    PackageFading = 0;
    Keys = 0;
    LoadResources();
}

void BattleScreen::Leave() {
    // Must come first: it works on the backdrop of View, which FreeResources clears.
    EndWarpColors();
    FreeResources();
}

// Gives up a battle that cannot be built: keeps the reason, frees what exists so far and goes back
// to the menu. A caller must return at once, since the layers and the world are gone.
void BattleScreen::Refuse(const std::string &why) {
    refusal_ = why;
    platform::DebugOutput("Battle refused: %s\n", why.c_str());
    FreeResources();
    if (GameApp *app = App()) app->ReturnToMenu(0);
}

// Loads a sprite into TextLayer, or returns null when the file does not load; the code that uses
// these sprites tests for null. TextLayer must exist before the call.
engine::SpriteAnimation *BattleScreen::AddOptionalSprite(const char *file, int x, int y, int frame,
                                                         uint32_t flags) {
    auto sprite = std::make_unique<engine::SpriteAnimation>();
    if (!sprite->LoadNarrow(file, false, false)) return nullptr;
    engine::SpriteAnimation *raw = sprite.release();
    TextLayer->AddSprite(raw, x, y, 0, frame, flags, 0);
    return raw;
}

void BattleScreen::LoadResources() {
    // A battle still standing is taken down first, so this can also be used to build again.
    if (built_) FreeResources();
    refusal_.clear();
    if (!BuildBattle()) return;
}

// Builds everything in an order the parts depend on: stack, scene, camera and view first, then the
// HUD, then the mission start, which needs them, and last the displays that read the mission and
// the player. On false, Refuse has already cleaned up.
bool BattleScreen::BuildBattle() {
    GameApp *app = App();
    world::Mission *mission = app ? app->Mission.get() : nullptr;
    if (!mission) {
        Refuse("no mission chosen");
        return false;
    }
    // Set before the first allocation; FreeResources does nothing without it, and a refusal
    // further down would leave its layers behind.
    built_ = true;
    PageShown = ResultsShown = Steering = 0;
    Steer[0] = Steer[1] = SteerOffset[0] = SteerOffset[1] = 0;
    // The previous battle may have moved the fire and next-target zones to its own cockpit's
    // sprites.
    std::copy(std::begin(DEFAULT_ZONES), std::end(DEFAULT_ZONES), StylusZone);
    Stack = CreateStack(0, 0, SCREEN_W, SCREEN_H, 0);

    auto *scene = new world::KXScene(nullptr, app->IsLight, app->EngineTrails);
    World = scene;
    Camera = std::make_unique<render3d::Y3DCamera>(0, VIEW_H, 0, SCREEN_W, 1365, 682, 256);
    scene->SetCamera(Camera.get());

    // 22 and 20 differ only in bit 2, which thus follows the nebula setting. The next line adds 8
    // with gradients and 1 without: nebulas without gradients give 23.
    uint32_t flags = app->DrawNebulas ? 22 : 20;
    flags |= app->DrawGradient ? 8 : 1;
    View = new render3d::View3DElement(scene, Camera.get(), flags);
    Stack->AddLayerAt(View, 0, 0, SCREEN_W, VIEW_H, 3);
    scene->backdrop = View->Backdrop();
    View->Backdrop()->view = View;
    View->Backdrop()->nebulaSwitch = app->DrawNebulas;
    render3d::DitherTexturesFlag = app->DitherTextures;
    // The rows below the 3D view belong to the cockpit picture. Black under it: a ship without
    // one (or a picture with holes) must not show what the menus left in the back buffer.
    CockpitBacking = new engine::FadeLayer();
    CockpitBacking->SetColor(0);
    CockpitBacking->SetLevel(32);
    Stack->AddLayerAt(CockpitBacking, 0, VIEW_H, SCREEN_W, SCREEN_H - VIEW_H, COCKPIT_BACKING_Z);

    SceneLayer = new render3d::SceneLayerElement(scene);
    Stack->AddLayerAt(SceneLayer, 0, 0, SCREEN_W, VIEW_H, 10);
    // The stack sizes only sprite-like layers: without its own size the scene layer covers
    // no pixel and is never drawn.
    SceneLayer->SetExtent(SCREEN_W, VIEW_H);
    scene->battle = this;
    scene->pilot = app;
    Radar = new RadarElement(scene, Camera.get());
    Stack->AddLayer(Radar, 30);
    Radar->SetExtent(SCREEN_W, SCREEN_W);
    // Without sound the scene gets no host from here.
    if (app->Sound) {
        soundHost_ = std::make_unique<world::SoundManagerHost>(*app->Sound);
        scene->sound = soundHost_.get();
    }

    CockpitLayer = new engine::SpriteLayer();
    Stack->AddLayer(CockpitLayer, 25);
    PauseLayer = new engine::SpriteLayer();
    Stack->AddLayerAt(PauseLayer, 0, 0, SCREEN_W, SCREEN_H, PAUSE_Z);
    // Without this file PausePage stays null, and the input code handles the missing page.
    if (FileThere(u"menu3/gamemenu.def") || FileThere(u"menu3\\gamemenu.def")) {
        PausePage = std::make_unique<engine::MenuDef>(PauseLayer);
        PausePage->Parse(u"menu3/gamemenu.def");
        PausePage->LoadSprites();
        PausePage->Draw();
        PausePage->FocusFirst();
        PausePage->Draw();
    }
    // Hidden until OpenPauseMenu shows it.
    PauseLayer->visible = 0;
    // Before the mission starts: the player's target markers join the HUD's layer.
    Hud = new CockpitHud();
    Stack->AddLayer(Hud, HUD_Z);
    Hud->Battle = this;

    scene->background = new world::SpaceDust();

    world::KXObject *player = nullptr;
    // A start that reports success but yields no player is refused too, because the steps below
    // use the player.
    if (!mission->Start(scene, &player) || !player) {
        Refuse("the mission did not start: " + mission->StartError());
        return false;
    }
    // The camera took the player's pose before the arrival placed it; the first frame is
    // drawn before the player's first update moves the camera.
    player->SyncCamera();
    mission->LoadCockpitDef(player);
    {
        engine::DefKey key;
        player->GetPropertyValue(key, world::PropertyId::Cockpit);
        // The text of the ship's Cockpit property picks the layout: a name with "fed_ship" gives
        // 0, one with "pir_ship" gives 1, and anything else, a missing name included, gives 2.
        const engine::DefValue *v = key.GetValue(0);
        const std::string name = v && v->AsString(nullptr) ? v->AsString(nullptr) : "";
        HudStyle = name.find("fed_ship") != std::string::npos   ? 0
                   : name.find("pir_ship") != std::string::npos ? 1
                                                                : 2;
    }

    std::string bayError;
    world::WeaponBays bays;
    // Works on a local set, so the ship receives its bays only after they have all been accepted.
    if (!world::SetupWeaponBays(mission->LaserGun(), mission->Weapons(), mission->DefaultUnits(), bays, &bayError)) {
        Refuse("the weapon bays do not fit: " + bayError);
        return false;
    }
    if (world::KXPlayer *c = Controls()) {
        // The bays move to the ship, which then owns them; the screen keeps its own set only when
        // the player is not a KXPlayer.
        c->bays = std::move(bays);
        c->survivalGame = Survival;
        c->selectedBay = -1;
        c->NextWeapon();
        SelectedBay = -1;
    } else {
        Bays = std::move(bays);
        SelectedBay = 1;
    }

    const engine::DefFile &cockpit = mission->CockpitDef();
    if (const engine::DefSection *gfx = cockpit.FindSection("gfx")) {
        // The entry holds x, y and file name. Without a name there is no picture; a missing
        // coordinate counts as 0.
        const engine::DefValue *cx = gfx->GetValue(0, "cockpit", 0), *cy = gfx->GetValue(0, "cockpit", 1),
                               *cf = gfx->GetValue(0, "cockpit", 2);
        if (cf && cf->AsString(nullptr))
            CockpitLayer->AddSpriteFile(engine::NarrowToWide(cf->AsString("")), cx ? cx->AsInt(0) : 0,
                                        cy ? cy->AsInt(0) : 0, 1, 0, 0, 0);
        const engine::DefValue *tx = gfx->GetValue(0, "tubes", 0), *ty = gfx->GetValue(0, "tubes", 1),
                               *tf = gfx->GetValue(0, "tubes", 2);
        if (tf && tf->AsString(nullptr)) {
            Tubes = new RleImageElement(engine::NarrowToWide(tf->AsString("")), tx ? tx->AsInt(0) : 0,
                                        ty ? ty->AsInt(0) : 0);
            Stack->AddLayer(Tubes, 24);
        }
    }
    Hud->Load(mission, cockpit, player, scene, Stack, app->SelectedShipName);
    // The weapon choice is repeated now that the HUD is loaded.
    if (world::KXPlayer *c = Controls()) {
        c->selectedBay = -1;
        c->NextWeapon();
    }
    Radar->SetFrameSprite(Hud->RadarFrame);
    // The zone follows the sprite of this cockpit, so it can be set only after the HUD has loaded.
    // A cockpit without the sprite keeps the default rectangle.
    if (engine::SpriteAnimation *s = Hud->ShieldGauge) StylusZone[ZONE_FIRE - 1] = {s->x, s->y, s->x + s->w, s->y + s->h, ZONE_FIRE};
    if (engine::SpriteAnimation *s = Hud->ShipsIcon)
        StylusZone[ZONE_NEXT_TARGET - 1] = {s->x, s->y, s->x + s->w, s->y + s->h, ZONE_NEXT_TARGET};

    if (app->Sound) {
        app->Sound->SetMusicVolume(app->MusicVolume * 64);
        if (!mission->Music().empty()) app->Sound->PlayMusic(mission->Music(), 256);
    }

    Fade = new engine::FadeLayer();
    // At level 0 TickA skips the fade; SetFadeLayer raises it.
    Fade->SetLevel(0);
    Fade->SetColor(0xF800);
    FadeCounter = 0;
    FadePeriod = 10;
    // One above the text layer at 99, so a fade also covers the captions.
    Stack->AddLayerAt(Fade, 0, 0, SCREEN_W, SCREEN_H, 100);

    TextLayer = new engine::SpriteLayer();
    Stack->AddLayerAt(TextLayer, 0, 0, SCREEN_W, SCREEN_H, 99);
    PackageIcon = AddOptionalSprite("gfx/survivor_icons.spr", 4, 20, 0, engine::ALPHA_LAYER);
    // Stays hidden until SetPackageIcon gives it a picture and a caption.
    if (PackageIcon) TextLayer->ShowSprite(PackageIcon, 0);
    PackageText = Text1 = Text2 = nullptr;
    Text1Fading = Text2Fading = 0;
    PackageFont = OptionalFont("font1");
    PilotRecord *pilot = Pilot();
    if (Survival) {
        const int lives = pilot ? pilot->Field(PILOT_LIVES) : 1;
        LifeIcon = AddOptionalSprite("gfx/life.spr", HudStyle == 0 ? 175 : 223, 24, 0, 0);
        LivesDigit = AddOptionalSprite("gfx/score_numbers.spr", HudStyle == 0 ? 160 : 209, HudStyle == 0 ? 36 : 34,
                                       lives, 0);
        // Units first: entry 0 is the rightmost digit and each next one stands 12 pixels further
        // left, the order in which StepOverlays fills them.
        static constexpr int DIGIT_X[6] = {262, 250, 238, 226, 214, 202};
        for (int i = 0; i < 6; ++i)
            ScoreDigits[i] = AddOptionalSprite("gfx/score_numbers.spr", HudStyle == 0 ? DIGIT_X[i] + 32 : DIGIT_X[i],
                                               HudStyle == 0 ? 36 : 6, 0, 0);
    }
    TextFont = OptionalFont("sp_age_ye_16");

    if (pilot) {
        // Only campaign battles count as missions played, and only once the build has got past the
        // refusals above.
        if (GameMode == GAME_MODE_CAMPAIGN)
            pilot->Field(PILOT_MISSIONS_PLAYED) = SaturatingAdd(pilot->Field(PILOT_MISSIONS_PLAYED), 1);
        pilot->Field(PILOT_SCORE) = 0;
    }
    PauseTicks = JumpTicks = 0;
    SteerOffset[0] = SteerOffset[1] = 0;
    FramesPlayed = 0;
    periodA = TickPeriodFor(mission->Difficulty());
    return true;
}

// Takes the battle down in dependency order and may be called at any time, also twice or after a
// refusal. Whatever needs the world, the mission or the stack runs before these go.
void BattleScreen::FreeResources() {
    if (!built_) return;
    // Cleared first, so a call that comes back here during the teardown returns at once.
    built_ = false;
    PackageFont.reset();
    TextFont.reset();
    // Closes the gate for TickA while the world is being dismantled.
    PageShown = 1;
    if (World) {
        for (world::KXObject *o : World->Objects())
            if (o != World->player.Get()) World->DeleteObject(o);
    }
    // The mission is ended only while it still holds a scene.
    if (GameApp *app = App(); app && app->Mission && app->Mission->Scene()) app->Mission->End();
    PausePage.reset();
    ResultsPage.reset();
    // Needs the stack, so it must come before the stack is removed.
    if (Hud) Hud->RemoveCrosshairs(Stack);
    // Layers go with their stack; the scene layer deletes the scene.
    if (Stack) RemoveStack(Stack);
    // These objects went with the stack; the null pointers make the tests in Draw, TickA and the
    // services fail.
    Hud = nullptr;
    Radar = nullptr;
    Stack = nullptr;
    SceneLayer = nullptr;
    View = nullptr;
    CockpitBacking = nullptr;
    CockpitLayer = nullptr;
    Tubes = nullptr;
    PauseLayer = nullptr;
    ResultsLayer = nullptr;
    Fade = nullptr;
    TextLayer = nullptr;
    PackageIcon = PackageText = LifeIcon = LivesDigit = Text1 = Text2 = nullptr;
    std::fill(std::begin(ScoreDigits), std::end(ScoreDigits), nullptr);
    World = nullptr;
    // Outlives the stack on purpose of order: the view, the radar and the scene were given its
    // address.
    Camera.reset();
    soundHost_.reset();
    for (auto &bay : Bays) bay.reset();
}

// The scene layer is marked for drawing on every frame, since the 3D picture keeps changing. Under
// a page only the HUD is marked and its contents are not updated.
void BattleScreen::Draw() {
    if (!SceneLayer) return;
    if (PageShown) {
        if (Hud) Hud->Invalidate();
        return;
    }
    SceneLayer->Invalidate();
    if (Hud && World) Hud->Update(World->player.Get());
}

// One game tick: a pending jump, then the world, then the fade and the captions. Nothing moves
// while a page is shown.
void BattleScreen::TickA() {
    if (PageShown || !World) return;
    if (JumpTicks) {
        // PressJump(3) makes the jump on the third tick; the lives are set to 1 just before it.
        if (--JumpTicks == 0) {
            if (PilotRecord *p = Pilot()) p->Field(PILOT_LIVES) = 1;
            World->HyperSpaceJumpPressed(true);
        }
    }
    if (PauseTicks) {
        // Only the world waits. The fade and the captions below go on, and FramesPlayed does not
        // count these ticks.
        --PauseTicks;
    } else {
        World->Update(nullptr);
        ++FramesPlayed;
        if (!World) return;  // the mission ended inside the update
    }
    if (Fade && Fade->Level() > 0) StepFade();
    StepOverlays();
}

// --- keys and stylus ---------------------------------------------------------------------

int BattleScreen::HandlePageResult(int result, const std::u16string &command, bool fromStylus) {
    // Result 3 means the page has issued a command. The command may close the page or end the
    // battle, so the page is not drawn afterwards.
    if (result == 3) {
        RunPageCommand(command, fromStylus);
        return 1;
    }
    if (engine::MenuDef *page = ShownPage()) page->Draw();
    return 0;
}

// The results page takes precedence over the pause page. Null when its file was missing.
engine::MenuDef *BattleScreen::ShownPage() const { return ResultsShown ? ResultsPage.get() : PausePage.get(); }
engine::SpriteLayer *BattleScreen::ShownLayer() const { return ResultsShown ? ResultsLayer : PauseLayer; }

// Under a page a key acts when it is released; in battle both edges count. Every path returns 1.
int BattleScreen::OnKey(int action, int keyId, int) {
    if (PageShown) {
        if (action != engine::KEY_UP) return 1;
        GameApp *app = App();
        if (app && app->Sound) app->Sound->PlaySfx(u"sounds/menus/menuselect.wav", 70);
        engine::MenuDef *page = ShownPage();
        if (!page) {
            // Without its page file the results still need a way back to the menus.
            if (ResultsShown) RunPageCommand(u"*CONTINUE", false);
            return 1;
        }
        std::u16string command;
        const int result = page->HandleInput(1, keyId, &command);
        if (result == 1) {
            // When no item has the focus, this key only places it on the first one.
            if (const engine::MenuPage *current = page->CurrentPage(); current && current->focus == -1) {
                page->FocusFirst();
                page->Draw();
            }
        } else {
            HandlePageResult(result, command, false);
        }
        return 1;
    }
    // Only the ids 0 to 3 and 6 to 11 are looked up in the key table.
    if (keyId < 0 || keyId > 11 || keyId == 4 || keyId == 5) return 1;
    if (!World || !World->player.Get()) return 1;
    // One key can stand for several actions; its bits are set and cleared together. The ship
    // receives the full state in Keys and the bits of this key.
    const int bits = g_BattleKeyTable[keyId];
    if (action == engine::KEY_DOWN)
        Keys |= bits;
    else
        Keys &= ~bits;
    if (world::KXPlayer *c = Controls()) c->OnKey(World, Keys, action, bits);
    return 1;
}

// Handles the stylus in three stages: a shown page takes everything, then steering, then the
// zones. A stylus that has begun to steer keeps steering until it is lifted.
int BattleScreen::OnStylus(int action, int x, int y) {
    if (!SceneLayer) return 1;
    if (PageShown) {
        engine::MenuDef *page = ShownPage();
        engine::SpriteLayer *layer = ShownLayer();
        if (!page || !layer) {
            // Without its page the results are closed by any tap.
            if (ResultsShown && action == engine::STYLUS_UP) RunPageCommand(u"*CONTINUE", true);
            return 1;
        }
        // The position within the layer packed into one number, x in the low 16 bits and y above:
        // (100, 200) becomes 13107300.
        const int packed = (x - layer->X()) | ((y - layer->Y()) << 16);
        std::u16string command;
        if (action == engine::STYLUS_DOWN || action == engine::STYLUS_MOVE) {
            if (page->HandleInput(5, packed, &command) == 6) page->Draw();
            return 1;
        }
        GameApp *app = App();
        if (app && app->Sound) app->Sound->PlaySfx(u"sounds/menus/menuselect.wav", 70);
        // Lifting the stylus is passed on twice, first as the release and then as the choice. The
        // command text is emptied in between, so only the second call can supply it.
        if (page->HandleInput(6, packed, &command) == 6) page->Draw();
        command.clear();
        HandlePageResult(page->HandleInput(4, packed, &command), command, true);
        return 1;
    }
    world::KXPlayer *controls = Controls();
    const bool jumping = World && World->jumpState != 0;
    // The left and top edges belong to the area, the right and bottom ones do not.
    if (action == engine::STYLUS_DOWN && !Steering && x >= SteerArea[0] && x < SteerArea[2] && y >= SteerArea[1] &&
        y < SteerArea[3])
        Steering = 1;
    // Ends here, before the zones, so lifting the stylus over a button after steering does not
    // press it.
    if (action == engine::STYLUS_UP && Steering) {
        Steering = 0;
        Steer[0] = Steer[1] = SteerOffset[0] = SteerOffset[1] = 0;
        return 1;
    }
    if (action != engine::STYLUS_MOVE) {
        // The scan does not stop at the first hit: where zones overlap, each one that contains the
        // point acts.
        for (int i = 0; StylusZone[i].action != -1; ++i) {
            const StylusZoneRect &z = StylusZone[i];
            if (!z.Contains(x, y)) continue;
            switch (z.action) {
            case ZONE_NEXT_WEAPON:
                if (action == engine::STYLUS_DOWN && !jumping && controls) controls->NextWeapon();
                break;
            case ZONE_HYPERJUMP:
                World->HyperSpaceJumpPressed(false);
                break;
            case ZONE_PAUSE:
                // Opens on release, and returns because the page now owns the input.
                if (action == engine::STYLUS_UP) {
                    OpenPauseMenu();
                    return 1;
                }
                break;
            case ZONE_FIRE:
                // Pressing starts the fire and lifting ends it; during a jump neither changes it.
                if (!jumping && controls) controls->fireHeld = action == engine::STYLUS_DOWN;
                break;
            case ZONE_AUTOFIRE:
                if (action == engine::STYLUS_UP) ToggleAutoFire();
                break;
            case ZONE_SPEED:
                // The height sets the speed: the top edge gives MaxSpeed, the bottom edge 0. In a
                // zone from 100 to 200 a tap at y = 125 gives 75/100 of it. The test on the edges
                // keeps an empty zone from dividing by zero.
                if (action == engine::STYLUS_UP && controls && z.bottom > z.top)
                    controls->targetSpeed = static_cast<int32_t>(static_cast<int64_t>(controls->MaxSpeed) *
                                                                 (z.bottom - y) / (z.bottom - z.top));
                break;
            case ZONE_NEXT_TARGET:
                if (action == engine::STYLUS_DOWN && !jumping && controls) controls->UpdateTargeting(World, 1);
                break;
            }
        }
    } else if (controls && controls->fireHeld && !StylusZone[ZONE_FIRE - 1].Contains(x, y)) {
        // Sliding off the fire button ends the fire, since the later release would no longer hit
        // the zone.
        controls->fireHeld = 0;
        return 1;
    }
    if (action == engine::STYLUS_MOVE && Steering) {
        const int l = SteerArea[0], t = SteerArea[1], r = SteerArea[2], b = SteerArea[3];
        GameApp *app = App();
        // When the area has no size the last steering values stay.
        if (ComputeSteer(x, y, l, t, r, b, app && app->ReverseControl(), Steer)) {
            // The distance from the centre in pixels, next to the scaled value in Steer.
            SteerOffset[0] = x - (l + r) / 2;
            SteerOffset[1] = y - (t + b) / 2;
        }
        return 1;
    }
    // Any other stylus event leaves the ship without stylus steering.
    Steer[0] = Steer[1] = SteerOffset[0] = SteerOffset[1] = 0;
    return 1;
}

// Shows the pause page and stops the game. Refused while the HUD is hidden, so HideCockpitLayers
// also locks the menu.
void BattleScreen::OpenPauseMenu() {
    if (!built_ || !PauseLayer || (Hud && !Hud->HudShown)) return;
    PauseLayer->visible = 1;
    PauseLayer->Invalidate();
    Keys = 0;
    // Releases every action at once. The page will take the real key releases, and a key held now
    // would otherwise stay pressed in the ship after the menu closes.
    if (world::KXPlayer *c = Controls()) c->OnKey(World, 0, engine::KEY_UP, ~0);
    if (GameApp *app = App(); app && PausePage) {
        // The sliders start from the current volumes; a page without such a variable is left as it
        // is.
        if (int *s = PausePage->GetVariableSlot(u"SOUNDVOLUME")) *s = app->SoundVolume;
        if (int *m = PausePage->GetVariableSlot(u"MUSICVOLUME")) *m = app->MusicVolume;
        PausePage->Draw();
    }
    PageShown = 1;
    // Puts the page on the display at once, unless another screen is the current one.
    if (engine::CurrentScreen() == this) engine::RenderFrame();
}

void BattleScreen::ToggleAutoFire() {
    engine::SpriteAnimation *button = Hud ? Hud->AutoFireButton : nullptr;
    // The button's picture is the state when there is a button: frame 1 switches off, any other
    // frame on. Without one the stored value decides.
    autoFire_ = (button ? button->frame : autoFire_) == 1 ? 0 : 1;
    if (button) Hud->SetSpriteFrame(button, autoFire_);
    if (world::KXPlayer *c = Controls()) c->autoFire = autoFire_;
}

// Carries out a command from the pause or results page; an unknown one is ignored. Commands that
// leave or restart the battle go through the application and do nothing without it.
void BattleScreen::RunPageCommand(std::u16string_view command, bool fromStylus) {
    GameApp *app = App();
    if (command == u"*ABORT") {
        // The status is fetched while the battle still exists, before the return to the menu.
        FetchMissionStatus(1);
        if (app) app->ReturnToMenu(2);
    } else if (command == u"*CONTINUE") {
        if (app) app->ReturnToMenu(MissionStatus);
    } else if (command == u"*REPLAY") {
        if (PauseLayer) PauseLayer->visible = 0;
        if (ResultsLayer) ResultsLayer->visible = 0;
        if (PilotRecord *p = Pilot()) {
            if (GameMode == GAME_MODE_CAMPAIGN)
                p->Field(PILOT_MISSIONS_PLAYED) = SaturatingAdd(p->Field(PILOT_MISSIONS_PLAYED), 1);
            p->Field(PILOT_REPLAYS) = SaturatingAdd(p->Field(PILOT_REPLAYS), 1);
        }
        if (app) app->RestartBattle();
    } else if (command == u"*EXIT") {
        if (app) app->EndBattle();
    } else if (command == u"*RETURN") {
        if (PauseLayer) PauseLayer->visible = 0;
        // Opens the gate again, and TickA continues where it stopped.
        PageShown = 0;
    } else if ((command == u"*SVOLUME" || command == u"*MVOLUME") && fromStylus && app && PausePage) {
        // The page's own variable holds the chosen step; it is handed to the application, and a
        // click lets the player hear the level.
        if (command == u"*SVOLUME")
            app->SetSoundVolume(PausePage->GetVariable(u"SOUNDVOLUME"));
        else
            app->SetMusicVolume(PausePage->GetVariable(u"MUSICVOLUME"));
        if (app->Sound) app->Sound->PlaySfx(u"sounds/click.wav", 196);
    }
}

// --- services ------------------------------------------------------------------------------

int BattleScreen::GetDifficulty() const {
    GameApp *app = App();
    return app && app->Mission ? app->Mission->Difficulty() : 0;
}

int BattleScreen::GetDetailLevel() const {
    GameApp *app = App();
    return app ? app->ModLod : 0;
}

void BattleScreen::AddStatistic(int totalField, int missionField, int n) {
    (void)missionField;
    // The count for the current mission follows from the total's index, so one call books both.
    if (PilotRecord *p = Pilot()) p->CountStatistic(totalField, n);
}

void BattleScreen::CountLasersFired(int n) { AddStatistic(PILOT_LASERS_FIRED, PILOT_MISSION_COUNTS + 0, n); }
void BattleScreen::CountMissileFired() { AddStatistic(PILOT_MISSILES_FIRED, PILOT_MISSION_COUNTS + 1, 1); }
void BattleScreen::CountLaserHit() { AddStatistic(PILOT_LASER_HITS, PILOT_MISSION_COUNTS + 2, 1); }
void BattleScreen::CountMissileHit() { AddStatistic(PILOT_MISSILE_HITS, PILOT_MISSION_COUNTS + 3, 1); }
void BattleScreen::CountLaserKill() { AddStatistic(PILOT_LASER_KILLS, PILOT_MISSION_COUNTS + 4, 1); }
void BattleScreen::CountMissileKill() { AddStatistic(PILOT_MISSILE_KILLS, PILOT_MISSION_COUNTS + 5, 1); }

// A new call replaces a wait in progress instead of adding to it; a negative count means none.
void BattleScreen::PauseGame(int ticks) { PauseTicks = std::max(ticks, 0); }
void BattleScreen::PressJump(int ticks) { JumpTicks = std::max(ticks, 0); }

// Puts a caption into one of two slots, each made of a sprite, a level and a fading flag. The old
// caption is removed first, so without a font or a rendered text the slot is left empty.
void BattleScreen::WriteTimedText(engine::SpriteAnimation *&sprite, float &level, int &fading, std::string_view text,
                                  int x, int y, int duration) {
    if (!TextLayer) return;
    if (sprite) TextLayer->Remove(sprite);
    sprite = nullptr;
    fading = 0;
    if (!TextFont) return;
    std::unique_ptr<engine::SpriteAnimation> made = TextFont->RenderText(engine::NarrowToWide(text), 1000);
    if (!made) return;
    made->AddFlags(engine::ALPHA_LAYER);
    made->SetVisible(true);
    // -1 asks for centring: a text 100 pixels wide starts at 240 - 50 = 190.
    if (x == -1) x = SCREEN_W / 2 - made->w / 2;
    if (y == -1) y = SCREEN_H / 2 - made->h / 2;
    sprite = made.release();
    TextLayer->AddSprite(sprite, x, y, 0, 0, 0, 0);
    // The duration is the starting level, lowered by 0.4 a tick and opaque down to 32: 52 stays
    // full for about 50 ticks and then fades for about 80.
    level = static_cast<float>(duration);
    fading = 1;
}

void BattleScreen::WriteText(std::string_view text, int x, int y, int duration) {
    WriteTimedText(Text1, Text1Level, Text1Fading, text, x, y, duration);
}
void BattleScreen::WriteText2(std::string_view text, int x, int y, int duration) {
    WriteTimedText(Text2, Text2Level, Text2Fading, text, x, y, duration);
}

void BattleScreen::SetPackageIcon(int frame, std::string_view text) {
    if (!TextLayer || !PackageIcon) return;
    // Frame 9 stays opaque for about 80 ticks before it fades; the others begin to fade at once.
    PackageLevel = frame == 9 ? 64.0f : 32.0f;
    PackageFading = 1;
    if (PackageText) TextLayer->Remove(PackageText);
    PackageText = nullptr;
    // Lower on the screen while a radio message is counting down, which is looked at only outside
    // survival.
    const int iconY = !Survival && World && World->radioCountdown > 0 ? 148 : 40;
    PackageIcon->SetPosition(PackageIcon->x, iconY, static_cast<int>(PackageIcon->z));
    if (PackageFont) {
        if (auto made = PackageFont->RenderText(engine::NarrowToWide(text), 1000)) {
            made->SetLevel(32);
            made->SetVisible(true);
            PackageText = made.release();
            // Three pixels to the right of the icon, starting at half its height.
            TextLayer->AddSprite(PackageText, PackageIcon->x + PackageIcon->w + 3, iconY + PackageIcon->h / 2, 0, 0,
                                 engine::ALPHA_LAYER, 0);
        }
    }
    PackageIcon->SetLevel(32);
    TextLayer->SetSpriteFrame(PackageIcon, frame);
    TextLayer->ShowSprite(PackageIcon, 1);
}

void BattleScreen::DismissPackageCaption() {
    // Acts only on a caption at the upper position; one placed at 148 runs out by itself.
    if (!TextLayer || !PackageIcon || !PackageText || PackageIcon->y != 40) return;
    PackageFading = 0;
    TextLayer->ShowSprite(PackageIcon, 0);
    TextLayer->Remove(PackageText);
    PackageText = nullptr;
}

// Lowers one caption by a step and removes it at 0. The null sprite marks the slot as free for
// WriteTimedText.
void BattleScreen::StepTimedText(engine::SpriteAnimation *&sprite, float &level, int &fading) {
    if (!fading || !sprite) return;
    level -= 0.4f;
    sprite->SetLevel(LevelOf(level));
    if (level <= 0.0f) {
        fading = 0;
        level = 0;
        TextLayer->Remove(sprite);
        sprite = nullptr;
    }
}

void BattleScreen::StepOverlays() {
    if (!TextLayer) return;
    if (PackageFading && PackageIcon) {
        PackageLevel -= 0.4f;
        // The last step can take the level below 0, which must not reach the sprite.
        const int level = LevelOf(std::max(PackageLevel, 0.0f));
        PackageIcon->SetLevel(level);
        if (PackageText) PackageText->SetLevel(level);
        if (PackageLevel < 0.0f) {
            PackageFading = 0;
            PackageLevel = 0;
            TextLayer->ShowSprite(PackageIcon, 0);
            if (PackageText) TextLayer->Remove(PackageText);
            PackageText = nullptr;
        }
    }
    if (Survival) {
        if (PilotRecord *p = Pilot()) {
            const int64_t shown = ScoreShown, score = std::max(p->Field(PILOT_SCORE), 0);
            if (shown < score && shown < 999999) {
                // The shown score runs after the real one, by tens while more than 10 are missing
                // and then by ones: from 0 to 25 it goes 10, 20, 21 and so on, 7 ticks in all.
                if (score - shown <= 10)
                    ScoreShown += 1;
                else if (shown + 10 >= 999999) {
                    // Six digits are the limit, so the pilot's score is cut to it as well.
                    ScoreShown = 999999;
                    p->Field(PILOT_SCORE) = 999999;
                } else
                    ScoreShown += 10;
            }
            unsigned digits = ScoreShown;
            for (engine::SpriteAnimation *d : ScoreDigits) {
                if (d) TextLayer->SetSpriteFrame(d, static_cast<int>(digits % 10));
                // Divided even where a sprite is missing, or the later digits would move to the
                // wrong place. 1234 fills 4, 3, 2, 1, 0, 0.
                digits /= 10;
            }
        }
    }
    StepTimedText(Text1, Text1Level, Text1Fading);
    StepTimedText(Text2, Text2Level, Text2Fading);
}

void BattleScreen::SetFadeLayer(int r, int g, int b, int level, int period) {
    if (!Fade) return;
    // Packs the colour into 16 bits, 5 for red, 6 for green and 5 for blue, dropping the low bits:
    // (255, 0, 0) gives 0xF800.
    const uint32_t colour = ((static_cast<uint32_t>(r) & 0xF8) << 8) | ((static_cast<uint32_t>(g) & 0xFC) << 3) |
                            ((static_cast<uint32_t>(b) & 0xFF) >> 3);
    Fade->SetColor(colour);
    Fade->SetLevel(std::clamp(level, 0, 32));
    FadePeriod = period;
    // The new fade gets its first full period whatever the old one had counted.
    FadeCounter = 0;
}

void BattleScreen::StepFade() {
    if (!Fade) return;
    // One level is lost every FadePeriod calls: level 32 with period 10 is gone after 320. A
    // period of 0 or 1 lowers it on each call.
    if (++FadeCounter >= FadePeriod) {
        Fade->SetLevel(std::max(Fade->Level() - 1, 0));
        FadeCounter = 0;
    }
}

void BattleScreen::SetFogColor(int r1, int g1, int b1, int r2, int g2, int b2) {
    if (View) View->SetFogColor(r1, g1, b1, r2, g2, b2);
}

// Takes the fog for a state of the mission from FogColors. A missing section or value gives all
// zeros, so colours from an earlier state do not remain.
void BattleScreen::SetFogColor2(int state) {
    GameApp *app = App();
    PilotRecord *p = Pilot();
    // A replay uses its own mission number, since the pilot's field holds the campaign progress.
    const int index = GameMode == GAME_MODE_REPLAY ? ReplayIndex : (p ? p->Field(PILOT_MISSION) : 0);
    // Sections count from 1, so mission 0 reads MISSION1. The sum is formed in 64 bits and cannot
    // overflow.
    const std::string section = "MISSION" + std::to_string(static_cast<int64_t>(index) + 1);
    (void)app;
    if (!FogColors.SelectSection(section.c_str())) {
        SetFogColor(0, 0, 0, 0, 0, 0);
        return;
    }
    const std::string key = "state" + std::to_string(state);
    int v[6];
    for (int i = 0; i < 6; ++i) {
        v[i] = FogColors.GetInt(0, key.c_str(), i);
        // All six numbers must be there; an incomplete line is not used in part.
        if (v[i] == -9999) {
            SetFogColor(0, 0, 0, 0, 0, 0);
            return;
        }
    }
    SetFogColor(v[0], v[1], v[2], v[3], v[4], v[5]);
}

void BattleScreen::ChangeTunnelTexture(std::string_view spriteFile) {
    if (View && View->Backdrop()) View->Backdrop()->SetTunnelTexture(spriteFile);
}

// Switches the backdrop to plasma and hides its sprites. EndWarpColors undoes both and may also be
// called when no warp was on.
void BattleScreen::SetWarpColors() {
    if (!View || !View->Backdrop()) return;
    render3d::Y3DBackground *b = View->Backdrop();
    b->flags |= render3d::BACKDROP_PLASMA;
    for (int i = 0; i < b->SpriteCount(); ++i)
        if (b->Sprite(i)) b->Sprite(i)->SetVisible(false);
}

void BattleScreen::EndWarpColors() {
    if (!View || !View->Backdrop()) return;
    render3d::Y3DBackground *b = View->Backdrop();
    b->flags &= ~render3d::BACKDROP_PLASMA;
    // Shows every sprite of the backdrop, without regard to how it was before.
    for (int i = 0; i < b->SpriteCount(); ++i)
        if (b->Sprite(i)) b->Sprite(i)->SetVisible(true);
}

// -1 tells the caller that there is no scene layer.
int BattleScreen::SceneLayerBottom() const { return SceneLayer ? SceneLayer->Y() + SceneLayer->Height() : -1; }

// Extends the 3D picture from 512 to 640 rows, over the part that belonged to the cockpit.
void BattleScreen::SetFullScreenView() {
    if (View) View->SetSize(SCREEN_W, SCREEN_H);
    if (SceneLayer) SceneLayer->SetSize(SCREEN_W, SCREEN_H);
}

// Hides all that belongs to the cockpit, the survival digits included. The layers stay in the
// stack, so pointers to them remain valid.
void BattleScreen::HideCockpitLayers() {
    if (CockpitLayer) CockpitLayer->visible = 0;
    if (Tubes) Tubes->visible = 0;
    if (Radar) Radar->visible = 0;
    if (Hud) {
        Hud->visible = 0;
        // Also keeps OpenPauseMenu from opening.
        Hud->HudShown = 0;
        // The aim assist belongs to the HUD; its update, which would set them, stops now.
        for (RleImageElement *cross : Hud->AutoAimCross)
            if (cross && (cross->visible & 1)) {
                // Marked before it is hidden, so the place it covered is drawn again.
                cross->Invalidate();
                cross->visible = 0;
            }
    }
    if (Survival && TextLayer) {
        for (engine::SpriteAnimation *digit : ScoreDigits)
            if (digit) TextLayer->ShowSprite(digit, 0);
        if (LifeIcon) TextLayer->ShowSprite(LifeIcon, 0);
        if (LivesDigit) TextLayer->ShowSprite(LivesDigit, 0);
    }
}

engine::SpriteLayer *BattleScreen::HudSpriteLayer() { return Hud; }

void BattleScreen::RefreshWeaponDisplay() {
    // Only leaves a mark on the ship; nothing is redrawn here.
    if (world::KXPlayer *c = Controls()) c->weaponDisplayRefresh = 1;
}

world::StylusSteering BattleScreen::GetStylusSteering() const {
    return {Steer[0], Steer[1], SteerOffset[0], SteerOffset[1]};
}

void BattleScreen::SetLifeFrame(int frame) {
    if (TextLayer && LivesDigit) TextLayer->SetSpriteFrame(LivesDigit, frame);
}

namespace {
GameScreen *MakeBattleScreen(engine::DisplaySurface *display) { return new BattleScreen(display); }
}  // namespace

void InstallBattleScreenMaker() {
    // Starts from a copy of the current makers, so a menu screen maker already installed is kept.
    GameScreenMakers makers = CurrentGameScreenMakers();
    makers.makeBattleScreen = MakeBattleScreen;
    SetGameScreenMakers(makers);
}

BattleScreen *TheBattleScreen() { return g_battle; }

}  // namespace frontend
