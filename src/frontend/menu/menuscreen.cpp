/*
 * Drives the menu as a small state machine: CurrentPage says who gets ticks and input,
 * RequestedPage says where to go, and a difference between the two is the whole signal for a
 * transition. Input handlers and pages only write RequestedPage; TickA notices the difference and
 * calls RunTransition, which makes the two equal again or hands over to the title page or the
 * battle screen. The title page stands outside this scheme: TickA serves it first and FinishTitle
 * picks the first real page. Pages and fonts live from constructor to destructor, while the layer
 * stack and the bottom bar exist only between Enter and Leave.
 */
#include "frontend/menu/menuscreen.h"

#include "engine/core/random.h"
#include "engine/input/keyid.h"
#include "engine/layers/display.h"
#include "engine/layers/layerstack.h"
#include "engine/shell/screenmanager.h"
#include "engine/shell/shell.h"
#include "engine/sprite/spriteanim.h"
#include "engine/ui/font.h"
#include "frontend/app/gameapp.h"
#include "frontend/menu/menubottombar.h"
#include "frontend/menu/pages/controlspage.h"
#include "frontend/menu/pages/creditspage.h"
#include "frontend/menu/pages/freegamepage.h"
#include "frontend/menu/pages/hangarpage.h"
#include "frontend/menu/pages/helppage.h"
#include "frontend/menu/pages/hqpage.h"
#include "frontend/menu/pages/mainmenupage.h"
#include "frontend/menu/pages/pilotpage.h"
#include "frontend/menu/pages/replaypage.h"
#include "frontend/menu/pages/settingspage.h"
#include "frontend/menu/pages/titlepage.h"

namespace frontend {

// Indexed by MenuFontId, so both lists must keep the same order. An id added to the enum without a
// name here would leave a null pointer for the constructor to load.
const char *const MENU_FONT_NAMES[MENU_FONT_COUNT] = {"sp_age_12",    "sp_age_wh_16", "sp_age_bl_16",
                                                      "sp_age_ye_16", "sp_age_ye_12", "sp_age_bl_12",
                                                      "sp_age_mini",  "9pt_email",    "gf_version"};

namespace {

// The order in which the pages are made and initialised.
constexpr int PAGE_INIT_ORDER[] = {PAGE_HANGAR, PAGE_HELP,  PAGE_CONTROLS, PAGE_CREDITS, PAGE_FREE_GAME, PAGE_HQ,
                                   PAGE_MAIN,   PAGE_PILOTS, PAGE_REPLAY,  PAGE_SETTINGS, PAGE_TITLE};

constexpr const char *FREE_GAME_MISSION = "missions/corsairpack/scenes/freegame/free_m1.def";

// Builds the standard page for an id and gives null for ids that are no page, such as PAGE_LAUNCH.
// An id added to PAGE_INIT_ORDER needs a case here, because the constructor calls Init on the
// result without a test.
std::unique_ptr<MenuPage> MakeGamePage(MenuScreen &screen, int id) {
    switch (id) {
        case PAGE_MAIN: return std::make_unique<MainMenuPage>(screen);
        case PAGE_HQ: return std::make_unique<HqPage>(screen);
        case PAGE_FREE_GAME: return std::make_unique<FreeGamePage>(screen);
        case PAGE_SETTINGS: return std::make_unique<SettingsPage>(screen);
        case PAGE_HELP: return std::make_unique<HelpPage>(screen);
        case PAGE_CREDITS: return std::make_unique<CreditsPage>(screen);
        case PAGE_HANGAR: return std::make_unique<HangarPage>(screen);
        case PAGE_PILOTS: return std::make_unique<PilotPage>(screen);
        case PAGE_REPLAY: return std::make_unique<ReplayPage>(screen);
        case PAGE_CONTROLS: return std::make_unique<ControlsPage>(screen);
        case PAGE_TITLE: return std::make_unique<TitlePage>(screen);
        default: return nullptr;
    }
}

// Turns each char into one char16_t without decoding, which is right for ASCII only. Where char is
// signed, the byte 0xE9 would become 0xFFE9.
std::u16string Widen(std::string_view s) { return std::u16string(s.begin(), s.end()); }

// With a fallback of 4, a value of 7 stays 7, while 0 and -3 both give 4.
int StepOr(int value, int fallback) { return value > 0 ? value : fallback; }

}  // namespace

// The step keys are read with 0 as their default, which StepOr then replaces, so a missing key and
// a bad value end the same way.
MenuGeneralLayout ReadGeneralLayout(engine::IniReader &layout) {
    layout.SelectSection("GENERAL");
    MenuGeneralLayout g;
    g.areaHeight = layout.GetInt(0, "general_area_sy", 0);
    g.barSlideX = StepOr(layout.GetInt(0, "general_uibar_dx", 0), DEFAULT_BAR_STEPS.buttonStep);
    g.barSlideY = StepOr(layout.GetInt(0, "general_uibar_dy", 0), DEFAULT_BAR_STEPS.barStep);
    g.wipeShiftX = StepOr(layout.GetInt(0, "general_effect_dx", 0), DEFAULT_BAR_STEPS.wipeShift);
    g.wipeBandHeight = StepOr(layout.GetInt(0, "general_effect_dy", 0), DEFAULT_BAR_STEPS.bandHeight);
    return g;
}

// The first match wins, and the tests on the destination alone come first. Going to the main menu
// gives {0, 0} from anywhere, and only the later tests look at the old page: main to HQ gives {1,
// 1}, HQ to hangar {-1, 2}. A pair that matches nothing, such as hangar to free game, ends at {1,
// -1}.
BarFrames TransitionBarFrames(int from, int to) {
    if (to == PAGE_MAIN) return {0, 0};
    if (to == PAGE_SETTINGS) return {1, 4};
    if (to == PAGE_CONTROLS) return {1, 5};
    if (to == PAGE_PILOTS) return {1, 6};
    if (to == PAGE_CREDITS || to == PAGE_HELP) return {1, 3};
    if ((from == PAGE_MAIN || from == PAGE_HANGAR) && to == PAGE_HQ) return {1, 1};
    if (from == PAGE_HANGAR && to == PAGE_REPLAY) return {1, 1};
    if ((from == PAGE_HQ || from == PAGE_REPLAY) && to == PAGE_HANGAR) return {-1, 2};
    if (from == PAGE_FREE_GAME && to == PAGE_REPLAY) return {-1, 1};
    if (from == PAGE_REPLAY && to == PAGE_FREE_GAME) return {-1, 0};
    return {1, -1};
}

TransitionSteps TransitionPair(int from, int to) {
    struct Pair {
        int from, to;
    };
    // Direction matters, so a way there and back needs two entries. A new link between pages must
    // be added here: without it RunTransition still changes CurrentPage, but the new page's Enter
    // does not run and its layers are not added.
    static constexpr Pair PAIRS[] = {
        {PAGE_MAIN, PAGE_HQ},           {PAGE_MAIN, PAGE_FREE_GAME},    {PAGE_MAIN, PAGE_SETTINGS},
        {PAGE_MAIN, PAGE_HELP},         {PAGE_MAIN, PAGE_CREDITS},      {PAGE_MAIN, PAGE_PILOTS},
        {PAGE_HQ, PAGE_MAIN},           {PAGE_HQ, PAGE_HANGAR},         {PAGE_PILOTS, PAGE_MAIN},
        {PAGE_HANGAR, PAGE_HQ},         {PAGE_HANGAR, PAGE_REPLAY},     {PAGE_HANGAR, PAGE_FREE_GAME},
        {PAGE_FREE_GAME, PAGE_MAIN},    {PAGE_FREE_GAME, PAGE_REPLAY},  {PAGE_FREE_GAME, PAGE_HANGAR},
        {PAGE_SETTINGS, PAGE_MAIN},     {PAGE_SETTINGS, PAGE_CONTROLS}, {PAGE_CONTROLS, PAGE_SETTINGS},
        {PAGE_CREDITS, PAGE_MAIN},      {PAGE_HELP, PAGE_MAIN},         {PAGE_REPLAY, PAGE_FREE_GAME},
        {PAGE_REPLAY, PAGE_HANGAR},
    };
    for (const Pair &p : PAIRS)
        if (p.from == from && p.to == to) return {true, true};
    // The main menu leaves for any other request (quit makes the title page current).
    if (from == PAGE_MAIN) return {true, false};
    return {false, false};
}

// For example, 4 goes to 7 and then to 10 with target 10 and step 3; at 10 neither test holds and
// y rests.
int SlideTowards(int y, int target, int step) {
    // A step of 0 or less (a damaged layout) would never arrive, or run away: jump instead.
    if (step <= 0) return target;
    if (y < target) y += step;
    if (y > target) y -= step;
    return y;
}

// Layout and fonts are loaded before the first page is made, since a page's Init may read both
// through the screen.
MenuScreen::MenuScreen(engine::DisplaySurface *display, PageMaker maker) : GameScreen(display, MENU_SCREEN_NAME) {
    layout_.Load(MENU_LAYOUT_FILE);
    general_ = ReadGeneralLayout(layout_);
    for (int i = 0; i < MENU_FONT_COUNT; ++i) {
        fonts_[static_cast<size_t>(i)] = std::make_unique<engine::Font>();
        fonts_[static_cast<size_t>(i)]->Load(Widen(MENU_FONT_NAMES[i]), false);
    }
    for (int id : PAGE_INIT_ORDER) {
        // A maker may return null for ids it does not care about, and the standard page fills the
        // gap.
        std::unique_ptr<MenuPage> page = maker ? maker(*this, id) : nullptr;
        if (!page) page = MakeGamePage(*this, id);
        // The page is stored before its Init runs, so Page(id) finds it from inside Init. Pages
        // later in the order are still null at that moment.
        pages_[static_cast<size_t>(id)] = std::move(page);
        pages_[static_cast<size_t>(id)]->Init();
    }
    // Set after the loop, so whatever a page's Init wrote to these fields is replaced.
    GameMode = GAME_MODE_NONE;
    CurrentPage = RequestedPage = PAGE_TITLE;
    TitleSeen = 0;
}

MenuScreen::~MenuScreen() {
    // The pages' layers go with the pages; the stack (if any) is the base's.
    if (stack_) {
        // The bar and the pages own layers that the stack only refers to, so the stack is emptied
        // before either is freed. Removing entry 0 until the count is 0 avoids indexing into a
        // list that shrinks.
        if (bar_) bar_->RemoveLayersFrom(*stack_);
        while (stack_->Layers().Count()) stack_->RemoveLayer(stack_->Layers()[0].object);
    }
    bar_.reset();
    for (auto &page : pages_) page.reset();
    // Fonts go last: the bar was given a pointer to one of them, and pages can get theirs through
    // GetFont.
    for (auto &font : fonts_)
        if (font) font->Unload();
}

// Without a display the menu assumes 480 by 640, so that layout code still has a size to work
// with.
int MenuScreen::DisplayWidth() const { return Display() ? Display()->width : 480; }
int MenuScreen::DisplayHeight() const { return Display() ? Display()->height : 640; }

// Null both when the screen has no manager and when the manager is some other type. Callers test
// the result, which lets the screen run without an application.
GameApp *MenuScreen::App() const { return dynamic_cast<GameApp *>(Manager()); }

// Valid indexes run from 0 to PAGE_QUIT, but most slots stay empty, so an id in range can still
// give null; PAGE_LAUNCH is one.
MenuPage *MenuScreen::Page(int id) const {
    if (id < 0 || id > PAGE_QUIT) return nullptr;
    return pages_[static_cast<size_t>(id)].get();
}
TitlePage *MenuScreen::Title() const { return dynamic_cast<TitlePage *>(Page(PAGE_TITLE)); }
MainMenuPage *MenuScreen::MainMenu() const { return dynamic_cast<MainMenuPage *>(Page(PAGE_MAIN)); }

bool MenuScreen::BarMoving() const { return bar_ && bar_->Motion() != MenuBottomBar::IDLE; }

void MenuScreen::Enter(int arg) {
    periodA = 20;
    stack_ = CreateFullStack();
    // The battle screen's period is set here, from the difficulty at this moment: 35, 32 or 30 for
    // difficulty 0, 1 or 2. Any other value leaves the period as it was.
    if (GameApp *app = App()) {
        if (GameScreen *battle = app->BattleScreen()) {
            switch (app->PilotDifficulty()) {
                case 0: battle->periodA = 35; break;
                case 1: battle->periodA = 32; break;
                case 2: battle->periodA = 30; break;
                default: break;
            }
        }
    }
    if (arg == 1) {
        // Clearing the mode makes FinishTitle choose the main menu, unless the first run sends it
        // to the controls page. In the other branch the mode is kept, so the title pass can end on
        // the page that belongs to it.
        GameMode = GAME_MODE_NONE;
        FinishTitle();
    } else {
        EnterTitle(TitlePage::MODE_START);
    }
}

void MenuScreen::Leave() {
    // Without a stack there is nothing to undo, so a second call does no harm.
    if (!stack_) return;
    if (bar_) bar_->RemoveLayersFrom(*stack_);
    if (TitlePage *title = Title()) title->Release();
    // What is left belongs to the pages (and the bar's random-text box to the bar).
    while (stack_->Layers().Count()) stack_->RemoveLayer(stack_->Layers()[0].object);
    // Freed only after the loop, because the loop may still be taking out a layer the bar owns.
    // The null pointer also tells FinishTitle to build a new bar on the next stack.
    bar_.reset();
    RemoveStack(stack_);
    stack_ = nullptr;
}

void MenuScreen::Draw() {
    if (CurrentPage != PAGE_HANGAR) return;
    if (auto *hangar = dynamic_cast<HangarPage *>(Page(PAGE_HANGAR))) hangar->Draw();
}

// RequestedPage is left alone. It may differ from CurrentPage during the title, which is harmless
// because TickA returns from its title branch before comparing them.
void MenuScreen::EnterTitle(int mode) {
    CurrentPage = PAGE_TITLE;
    if (MenuPage *title = Page(PAGE_TITLE)) title->Enter(mode);
}

void MenuScreen::FinishTitle() {
    TitlePage *title = Title();
    // The mode is read before Release, and everything below depends on this copy.
    const int mode = title ? title->Mode() : TitlePage::MODE_START;
    if (title) title->Release();
    GameApp *app = App();
    if (mode == TitlePage::MODE_QUIT) {
        if (app) app->SaveSettings();
        engine::PostClose();
        return;
    }
    if (mode == TitlePage::MODE_START && app && app->Sound) app->Sound->PlayMusic(u"music/m2title.xm", 256);
    // The bar needs a stack to put its layers on, and an existing bar is kept, so its layers are
    // not added twice. Its layers go in before those the first page adds in its Enter.
    if (!bar_ && stack_) {
        bar_ = std::make_unique<MenuBottomBar>();
        bar_->Init(GetFont(FONT_SP_AGE_MINI), DisplayWidth(), DisplayHeight(), general_.areaHeight, general_.barSlideX,
                   general_.barSlideY, general_.wipeShiftX, general_.wipeBandHeight);
        bar_->AddLayersTo(*stack_);
    }
    // Enters a page directly, without a closing phase, as there is no old page to leave. Both page
    // fields are set before Enter, so a Request made inside Enter is kept as the next transition.
    auto route = [this](int page, int exitFrame, int nextFrame, int enterArg) {
        if (bar_) bar_->SetState(MenuBottomBar::OPENING, exitFrame, nextFrame);
        CurrentPage = RequestedPage = page;
        if (MenuPage *p = Page(page)) p->Enter(enterArg);
    };
    // The first run overrides the game mode and starts on the controls page. GameMode is not
    // touched on this path.
    if (app && app->FirstRun != 0) {
        route(PAGE_CONTROLS, 1, 5, 0);
        return;
    }
    switch (GameMode) {
        case GAME_MODE_CAMPAIGN: route(PAGE_HQ, 1, 0, 0); break;
        case GAME_MODE_REPLAY: route(PAGE_REPLAY, 1, 0, 0); break;
        case GAME_MODE_SURVIVAL: route(PAGE_FREE_GAME, 1, 0, 0); break;
        // The main menu starts with campaign as its mode, so GAME_MODE_NONE lasts only until this
        // point.
        case GAME_MODE_NONE: GameMode = GAME_MODE_CAMPAIGN; [[fallthrough]];
        default: route(PAGE_MAIN, 0, 0, MainMenuPage::ENTER_AND_HIGHLIGHT); break;
    }
}

void MenuScreen::TickA() {
    if (CurrentPage == PAGE_TITLE) {
        if (MenuPage *title = Page(PAGE_TITLE)) title->Tick();
        return;
    }
    // The page ticks before the bar, and a request it makes is seen by the second test below, so
    // the bar can begin closing in the same tick. Once a request is pending the old page gets no
    // more ticks.
    if (!TransitionPending()) {
        if (MenuPage *page = Page(CurrentPage)) page->Tick();
    }
    if (bar_) bar_->Tick();
    if (!TransitionPending()) return;
    if (bar_) {
        // The closing is started only from an idle bar; later ticks find it moving and do not
        // restart it. A bar still opening therefore finishes before it closes again.
        if (bar_->Motion() == MenuBottomBar::IDLE) {
            const BarFrames frames = TransitionBarFrames(CurrentPage, RequestedPage);
            bar_->SetState(MenuBottomBar::CLOSING, frames.exitFrame, frames.nextFrame);
        }
        // The switch waits until the bar no longer counts as open. Without a bar it happens in the
        // tick that sees the request.
        if (bar_->IsOpen()) return;
    }
    RunTransition();
}

void MenuScreen::RunTransition() {
    const int from = CurrentPage, to = RequestedPage;
    if (from == PAGE_HANGAR && to == PAGE_LAUNCH) {
        Launch();
        return;
    }
    // Quitting goes through the title page in quit mode, and FinishTitle closes the program
    // afterwards. This test must come before the general path, which would make PAGE_QUIT the
    // current page although it has no page object.
    if (from == PAGE_MAIN && to == PAGE_QUIT) {
        if (MenuPage *page = Page(from)) page->Leave();
        EnterTitle(TitlePage::MODE_QUIT);
        return;
    }
    const TransitionSteps steps = TransitionPair(from, to);
    if (steps.leave)
        if (MenuPage *page = Page(from)) page->Leave();
    if (steps.enter)
        if (MenuPage *page = Page(to)) page->Enter(0);
    // During Leave and Enter, CurrentPage still names the old page. It then takes RequestedPage as
    // it is now, not the copy in to, so neither call may make a Request: the screen would count
    // that page as reached without entering it.
    CurrentPage = RequestedPage;
    if (bar_) bar_->SetState(MenuBottomBar::OPENING, -1, -1);
}

void MenuScreen::Launch() {
    // The battle flies the ship on screen: a ship change still in flight ends first, and a
    // ship that cannot be flown sends the player back to the hangar.
    auto *hangar = dynamic_cast<HangarPage *>(Page(PAGE_HANGAR));
    if (hangar && !hangar->PrepareLaunch()) {
        // Dropping the request stops TickA from closing the bar again. The hangar's Leave has not
        // run yet, so its layers are still on the stack and it needs no Enter.
        RequestedPage = CurrentPage;
        if (bar_) bar_->SetState(MenuBottomBar::OPENING, -1, -1);
        return;
    }
    // Runs before the hangar's Leave, so this frame is drawn with the page's layers still in
    // place.
    engine::RenderFrame();
    GameApp *app = App();
    if (app && app->Mission) {
        world::WeaponList &weapons = app->Mission->Weapons();
        for (int i = 0; i < weapons.Count(); ++i) {
            world::WeaponRecord *w = weapons[i];
            if (w->kind == world::WEAPON_MISSILE) {
                // A missile is filled to the capacity of the record FindWeapon gives for its name:
                // a capacity of 4 sets both fields to 4, no record sets both to 0. Other weapons
                // get 0.
                const world::WeaponRecord *record = world::Mission::FindWeapon(weapons, w->name);
                w->ammunition = w->maxAmmunition = record ? record->capacity : 0;
            } else {
                w->ammunition = w->maxAmmunition = 0;
            }
        }
    }
    if (MenuPage *hangar = Page(PAGE_HANGAR)) hangar->Leave();
    if (app) {
        if (PilotRecord *pilot = app->ActivePilot()) {
            // The pilot's mission counters are cleared before the switch, so they stay cleared
            // even if the switch fails.
            pilot->Replays = 0;
            pilot->MissionTime = 0;
            for (int32_t &count : pilot->MissionCounts) count = 0;
        }
        // After a successful switch nothing more is touched here. RequestedPage still says
        // PAGE_LAUNCH; the route step in FinishTitle sets both fields again when the menu comes
        // back.
        if (app->SwitchTo(BATTLE_SCREEN_NAME, GameMode)) return;
    }
    // No battle screen to go to: back to the hangar rather than closing the bar forever.
    if (MenuPage *hangar = Page(PAGE_HANGAR)) hangar->Enter(0);
    RequestedPage = CurrentPage;
    if (bar_) bar_->SetState(MenuBottomBar::OPENING, -1, -1);
}

void MenuScreen::PlaySound(std::u16string_view name, int volume) {
    GameApp *app = App();
    if (app && app->Sound) app->Sound->PlaySfx(name, volume);
}

void MenuScreen::PlayPageChangeSound() {
    // Rand() % 5 is 0 for one value in five, which picks the rarer sound.
    if (engine::Rand() % 5 == 0)
        PlaySound(u"sounds/menus/menuscreenchange3.wav");
    else
        PlaySound(u"sounds/menus/menuscreenchange.wav");
}

bool MenuScreen::HitSprite(const engine::SpriteAnimation *sprite, int x, int y) {
    // The right and bottom edges are outside: a sprite at x 10 with width 20 is hit from 10 to 29.
    // A null sprite is never hit.
    return sprite && x >= sprite->x && x < sprite->x + sprite->w && y >= sprite->y && y < sprite->y + sprite->h;
}

bool MenuScreen::HitSpriteRow(const engine::SpriteAnimation *sprite, int, int y) {
    return sprite && y >= sprite->y && y < sprite->y + sprite->h;
}

std::string MenuScreen::LoadMission() {
    GameApp *app = App();
    if (!app) return {};
    // The old mission is destroyed before the new one is made, so pointers into it are dead after
    // this call.
    app->Mission.reset();
    app->Mission = std::make_unique<world::Mission>();
    app->Mission->SetPack(app->CampaignPack.get());
    app->Mission->SetDifficulty(app->PilotDifficulty());
    std::string path;
    if (GameMode == GAME_MODE_SURVIVAL) {
        path = FREE_GAME_MISSION;
    } else if (app->CampaignPack) {
        const PilotRecord *pilot = app->ActivePilot();
        // Replay takes the mission number from ReplayMission; other modes take the active pilot's,
        // or 0 without a pilot. An unknown number leaves the path empty.
        const int m = GameMode == GAME_MODE_REPLAY ? ReplayMission : (pilot ? pilot->Mission : 0);
        if (const world::MissionEntry *entry = app->CampaignPack->EntryAt(m)) path = entry->missionFile;
    }
    MissionPath = path;
    // With an empty path the application still gets a new Mission object, but nothing is loaded
    // into it. Callers can tell by the empty return value.
    if (!path.empty()) app->Mission->Load(Widen(path));
    return path;
}

void MenuScreen::ReloadMissionPack() {
    if (GameApp *app = App()) {
        app->CampaignPack.reset();
        app->CampaignPack = std::make_unique<world::CampaignPack>();
        // The current mission keeps a link to the pack: it follows to the new one.
        if (app->Mission) app->Mission->SetPack(app->CampaignPack.get());
    }
}

// Only the sound is immediate; the transition itself starts in a later TickA.
void MenuScreen::RequestWithSound(int page) {
    PlayPageChangeSound();
    Request(page);
}

int MenuScreen::MainEntryPage() const {
    const MainMenuPage *main = MainMenu();
    return MainMenuPage::EntryPage(main ? main->Selection() : 0);
}

int MenuScreen::OnStylus(int action, int x, int y) {
    if (CurrentPage == PAGE_TITLE) return 1;
    if (BarMoving()) return 0;
    MenuPage *page = Page(CurrentPage);
    // This page gets every stylus action, not only the press, and gets it before the bar's buttons
    // are looked at.
    if (CurrentPage == PAGE_HQ && page) page->OnStylus(action, x, y);
    if (action == engine::STYLUS_DOWN && bar_) {
        const bool exit = bar_->HitExit(x, y), next = bar_->HitNext(x, y);
        switch (CurrentPage) {
            case PAGE_MAIN:
                if (exit)
                    RequestWithSound(PAGE_QUIT);
                else if (next)
                    RequestWithSound(MainEntryPage());
                // The page sees the tap after the buttons, so a Request it makes here replaces
                // theirs.
                if (page) page->OnStylus(action, x, y);
                break;
            case PAGE_FREE_GAME:
            case PAGE_PILOTS:
                if (page) page->OnStylus(action, x, y);
                break;
            case PAGE_SETTINGS:
                if (page) page->OnStylus(action, x, y);
                if (exit) {
                    // Settings are written when the player leaves for the main menu; going on to
                    // the controls page does not save them.
                    if (GameApp *app = App()) app->SaveSettings();
                    RequestWithSound(PAGE_MAIN);
                } else if (next) {
                    RequestWithSound(PAGE_CONTROLS);
                }
                break;
            case PAGE_CONTROLS:
                if (page) page->OnStylus(action, x, y);
                if (exit) {
                    // This ends the first run. Until it is cleared, here or by the back key,
                    // FinishTitle keeps opening the controls page.
                    if (GameApp *app = App()) app->FirstRun = 0;
                    RequestWithSound(PAGE_SETTINGS);
                } else if (next) {
                    if (auto *controls = dynamic_cast<ControlsPage *>(page)) controls->ResetDefaults();
                }
                break;
            case PAGE_HELP: {
                auto *help = dynamic_cast<HelpPage *>(page);
                // Asked before the tap reaches the help page at the end of this function, so the
                // answer describes the page the player was looking at when tapping.
                if (exit && (!help || help->OnFirstPage())) RequestWithSound(PAGE_MAIN);
                break;
            }
            case PAGE_CREDITS:
                if (exit) RequestWithSound(PAGE_MAIN);
                break;
            case PAGE_HANGAR: {
                auto *hangar = dynamic_cast<HangarPage *>(page);
                // Both handlers see the tap before CanLaunch is asked, so the check applies to the
                // ship as this tap leaves it.
                if (hangar) hangar->OnSpriteTap(x, y);
                if (page) page->OnStylus(action, x, y);
                if (exit) {
                    if (GameMode == GAME_MODE_CAMPAIGN) RequestWithSound(PAGE_HQ);
                    else if (GameMode == GAME_MODE_REPLAY) RequestWithSound(PAGE_REPLAY);
                    else if (GameMode == GAME_MODE_SURVIVAL) RequestWithSound(PAGE_FREE_GAME);
                } else if (next && (!hangar || hangar->CanLaunch())) {
                    // A locked ship (or none at all) cannot be flown: Next does nothing then.
                    RequestWithSound(PAGE_LAUNCH);
                }
                break;
            }
            case PAGE_REPLAY:
                if (exit) {
                    RequestWithSound(PAGE_FREE_GAME);
                } else if (next) {
                    // The choice is stored before the request, so it is in place when the hangar
                    // is entered.
                    if (auto *replay = dynamic_cast<ReplayPage *>(page)) replay->SetReplayChoice();
                    RequestWithSound(PAGE_HANGAR);
                }
                break;
            case PAGE_HQ:
                if (exit) RequestWithSound(PAGE_MAIN);
                else if (next) RequestWithSound(PAGE_HANGAR);
                break;
            default: break;
        }
    }
    // Request does not change CurrentPage, so these pages get the event even when the same tap has
    // just asked for another page. They also get moves and releases.
    if ((CurrentPage == PAGE_HELP || CurrentPage == PAGE_REPLAY) && page) page->OnStylus(action, x, y);
    return 1;
}

int MenuScreen::OnKey(int action, int keyId, int vk) {
    if (CurrentPage == PAGE_TITLE) return 1;
    if (BarMoving()) return 0;
    if (RoutePageKeys(action, keyId, vk) == 0) return 1;  // the controls page swallowed it
    // Tested again because the page's handler may have set the bar in motion.
    if (BarMoving()) return 0;
    // If the page has just requested something itself, the general keys are skipped, so one key
    // press cannot replace that request.
    if (action == engine::KEY_DOWN && RequestedPage == CurrentPage) ConfirmAndBackKeys(keyId);
    if (CurrentPage == PAGE_HELP)
        if (MenuPage *help = Page(PAGE_HELP)) help->OnKey(action, keyId, vk);
    return 1;
}

// The page's own handler; 0 when it swallowed the key.
int MenuScreen::RoutePageKeys(int action, int keyId, int vk) {
    // The controls page is the only one whose answer is passed on; for the others the result is 1
    // whatever they return. The help page is served by OnKey instead, and the credits page gets no
    // keys.
    MenuPage *page = Page(CurrentPage);
    if (!page) return 1;
    const bool down = action == engine::KEY_DOWN;
    switch (CurrentPage) {
        case PAGE_PILOTS:
        case PAGE_MAIN:
        case PAGE_HANGAR:
        case PAGE_SETTINGS:
        case PAGE_FREE_GAME:
            if (down) page->OnKey(action, keyId, vk);
            break;
        case PAGE_REPLAY:
            if (down) PlaySound(u"sounds/menus/menuselect.wav");
            page->OnKey(action, keyId, vk);
            break;
        case PAGE_HQ: page->OnKey(action, keyId, vk); break;
        case PAGE_CONTROLS: return page->OnKey(action, keyId, vk);
        default: break;
    }
    return 1;
}

void MenuScreen::ConfirmAndBackKeys(int keyId) {
    // Back and forward each have two keys, but some pages accept only one: the main menu quits on
    // KEY_ID_APP1 and not on left, and the controls page resets on KEY_ID_APP4 and not on right.
    const bool left = keyId == engine::KEY_ID_LEFT || keyId == engine::KEY_ID_APP1;
    const bool right = keyId == engine::KEY_ID_RIGHT || keyId == engine::KEY_ID_APP4;
    const bool enter = keyId == engine::KEY_ID_ACTION;
    switch (CurrentPage) {
        case PAGE_MAIN:
            if (right || enter) RequestWithSound(MainEntryPage());
            else if (keyId == engine::KEY_ID_APP1) RequestWithSound(PAGE_QUIT);
            break;
        case PAGE_HQ:
            if (right) RequestWithSound(PAGE_HANGAR);
            else if (left) RequestWithSound(PAGE_MAIN);
            break;
        case PAGE_HANGAR:
            if (left) {
                // Back leads to the page the mode came from, matching the Exit button in OnStylus;
                // a change to one belongs in the other too. Right and enter request nothing here.
                if (GameMode == GAME_MODE_CAMPAIGN) RequestWithSound(PAGE_HQ);
                else if (GameMode == GAME_MODE_REPLAY) RequestWithSound(PAGE_REPLAY);
                else if (GameMode == GAME_MODE_SURVIVAL) RequestWithSound(PAGE_FREE_GAME);
            }
            break;
        case PAGE_FREE_GAME:
            // Enter and Next on this page are its own (its entries choose where they lead).
            if (left) RequestWithSound(PAGE_MAIN);
            break;
        case PAGE_SETTINGS:
            if (left) {
                if (GameApp *app = App()) app->SaveSettings();
                RequestWithSound(PAGE_MAIN);
            } else if (right) {
                RequestWithSound(PAGE_CONTROLS);
            }
            break;
        case PAGE_CONTROLS:
            if (left) {
                if (GameApp *app = App()) app->FirstRun = 0;
                RequestWithSound(PAGE_SETTINGS);
            } else if (keyId == engine::KEY_ID_APP4) {
                PlaySound(u"sounds/menus/menucancel2.wav");
                if (auto *controls = dynamic_cast<ControlsPage *>(Page(PAGE_CONTROLS))) controls->ResetDefaults();
            }
            break;
        case PAGE_CREDITS:
            if (left) RequestWithSound(PAGE_MAIN);
            break;
        case PAGE_REPLAY:
            if (left) {
                RequestWithSound(PAGE_FREE_GAME);
            } else if (right || enter) {
                if (auto *replay = dynamic_cast<ReplayPage *>(Page(PAGE_REPLAY))) replay->SetReplayChoice();
                RequestWithSound(PAGE_HANGAR);
            }
            break;
        default: break;
    }
}

// The caller receives a plain owning pointer. No maker is passed, so the standard pages are used.
GameScreen *MakeMenuScreen(engine::DisplaySurface *display) { return new MenuScreen(display); }

}  // namespace frontend
