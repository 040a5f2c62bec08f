#pragma once
// The menu screen "MENUSCREEN": every menu page of the game, one current at a time, and the
// page machine that moves between them. A page asks for another by Request; the screen's
// tick A then closes the bottom bar (the slide wipe tears the old picture apart), runs the
// pair's leave and enter, and opens the bar again. Keys and taps go to the current page,
// and the bar's Exit and Next buttons and the confirm and back keys become requests. From
// the hangar the screen launches the mission by switching to "Battle".

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/files/inireader.h"
#include "frontend/app/gamescreen.h"
#include "frontend/menu/menupage.h"

namespace engine {
class Font;
class LayerStack;
class Layer;
class SpriteAnimation;
struct DisplaySurface;
}  // namespace engine

namespace frontend {

class GameApp;
class MenuBottomBar;
class TitlePage;
class MainMenuPage;

// The nine fonts of the menus, in the order they load.
enum MenuFontId : int {
    FONT_SP_AGE_12,
    FONT_SP_AGE_WH_16,
    FONT_SP_AGE_BL_16,
    FONT_SP_AGE_YE_16,
    FONT_SP_AGE_YE_12,
    FONT_SP_AGE_BL_12,
    FONT_SP_AGE_MINI,
    FONT_9PT_EMAIL,
    FONT_GF_VERSION,
    MENU_FONT_COUNT
};
extern const char *const MENU_FONT_NAMES[MENU_FONT_COUNT];

inline constexpr const char *MENU_LAYOUT_FILE = "ui\\menu_layout.ini";
inline constexpr const char *GAME_VERSION = "2.0.22";
inline constexpr int MENU_SOUND_VOLUME = 70;

// [GENERAL] of the layout file as the screen uses it. The bar's and the wipe's steps are
// checked: a step of 0 or less (a damaged file, a missing key) takes its working default, as
// such a step would never end a transition; AreaHeight stays as read.
struct MenuGeneralLayout {
    int areaHeight;
    int barSlideX, barSlideY, wipeShiftX, wipeBandHeight;
};
MenuGeneralLayout ReadGeneralLayout(engine::IniReader &layout);

// The exit and next frames the bar closes with for a transition from -> to (-1 keeps a
// button's frame).
struct BarFrames {
    int exitFrame, nextFrame;
};
BarFrames TransitionBarFrames(int from, int to);

// What a transition from -> to runs once the bar is closed: the old page's leave, the new
// page's enter, or neither of both (an unlisted pair); quit and launch are special.
struct TransitionSteps {
    bool leave, enter;
};
TransitionSteps TransitionPair(int from, int to);

// One tick of a sliding selection bar: down by step when above its target, then (with the
// new y) up by step when below it. Returns the new y.
int SlideTowards(int y, int target, int step);

class MenuScreen : public GameScreen {
public:
    using PageMaker = std::function<std::unique_ptr<MenuPage>(MenuScreen &, int id)>;

    // Reads [GENERAL] of the layout, loads the nine fonts (a missing font is fatal), makes the
    // pages through maker (the game's pages when it is empty) and runs their Init in the
    // order hangar, help, controls, credits, free game, e-mails, main, pilots, replay,
    // settings, title. The title page is current. The display is not owned.
    explicit MenuScreen(engine::DisplaySurface *display, PageMaker maker = {});
    ~MenuScreen() override;

    // 0: the title pass (splashes on the first start); 1: back from a mission's end, straight
    // to the main menu. Also sets the battle screen's tick by the active pilot's difficulty.
    void Enter(int arg) override;
    // The bar's layers out and the bar freed; the other layers leave the stack undeleted; the
    // stack goes.
    void Leave() override;
    void Draw() override;
    // The page machine (see the class comment).
    void TickA() override;
    // Refused (0) while the bar moves; ignored (1) on the title page.
    int OnStylus(int action, int x, int y) override;
    int OnKey(int action, int keyId, int vk) override;

    // --- for the pages ---------------------------------------------------------------------
    // The title pass is over: quits (mode 2: saves the settings, closes the program) or starts
    // the title music, makes the bar and routes to the first page.
    void FinishTitle();
    // Makes the title page current and starts it in mode (1 start, 2 quit).
    void EnterTitle(int mode);
    // Replaces the application's mission by the one the game mode asks for; returns its path
    // (empty without an application).
    std::string LoadMission();
    // Replaces the application's campaign pack; the current mission follows to the new one.
    void ReloadMissionPack();
    void PlaySound(std::u16string_view name, int volume = MENU_SOUND_VOLUME);
    // One of the two page-change sounds (one time in five the other).
    void PlayPageChangeSound();
    // The point is in the sprite's rectangle; HitSpriteRow tests the rows only.
    static bool HitSprite(const engine::SpriteAnimation *sprite, int x, int y);
    static bool HitSpriteRow(const engine::SpriteAnimation *sprite, int x, int y);

    void Request(int page) { RequestedPage = page; }
    bool TransitionPending() const { return CurrentPage != RequestedPage; }
    // The bar is sliding (a transition, or a page's own motion).
    bool BarMoving() const;

    engine::LayerStack *Stack() const { return stack_; }
    MenuBottomBar *Bar() const { return bar_.get(); }
    engine::IniReader &Layout() { return layout_; }
    const engine::Font *GetFont(MenuFontId id) const { return fonts_[id].get(); }
    // The application that manages the screen, or null (a screen tested on its own).
    GameApp *App() const;
    // The page of an id, or null.
    MenuPage *Page(int id) const;
    TitlePage *Title() const;
    MainMenuPage *MainMenu() const;
    const MenuGeneralLayout &General() const { return general_; }
    int DisplayWidth() const;
    int DisplayHeight() const;

    int CurrentPage = PAGE_TITLE;
    int RequestedPage = PAGE_TITLE;
    int ReplayMission = 1;
    std::string MissionPath;
    int TitleSeen = 0;

private:
    void RunTransition();
    void Launch();
    int RoutePageKeys(int action, int keyId, int vk);
    void ConfirmAndBackKeys(int keyId);
    void RequestWithSound(int page);
    int MainEntryPage() const;

    engine::IniReader layout_;
    MenuGeneralLayout general_{};
    std::array<std::unique_ptr<engine::Font>, MENU_FONT_COUNT> fonts_;
    std::array<std::unique_ptr<MenuPage>, PAGE_QUIT + 1> pages_;
    engine::LayerStack *stack_ = nullptr;
    std::unique_ptr<MenuBottomBar> bar_;
};

// The game's menu screen on display, as GameApp::Init makes it.
GameScreen *MakeMenuScreen(engine::DisplaySurface *display);

}  // namespace frontend
