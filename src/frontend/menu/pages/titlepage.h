#pragma once
// The title page: a queue of full-screen splash pictures that cross-fade into each other
// while every other layer of the menu screen is hidden and input is ignored. The first start
// shows the two loading pictures (the version text on the second); a later start shows none;
// quitting shows the exit picture, then one empty frame, then the program saves and closes.
// When the queue is done the page hands over to MenuScreen::FinishTitle.

#include <string>
#include <vector>

#include "frontend/menu/menupage.h"

namespace engine {
class Layer;
class SpriteAnimation;
class SpriteLayer;
}  // namespace engine

namespace frontend {

class TitlePage : public MenuPage {
public:
    static constexpr int MAX_SPLASHES = 10;
    static constexpr uint32_t TITLE_Z = 300;
    static constexpr int FIRST_SPLASH_TICKS = 100, SECOND_SPLASH_TICKS = 200, EXIT_SPLASH_TICKS = 100;
    static constexpr int FADE_OUT_TICKS = 33;
    enum Mode { MODE_START = 1, MODE_QUIT = 2 };

    explicit TitlePage(MenuScreen &screen) : MenuPage(screen, PAGE_TITLE) {}
    ~TitlePage() override;

    // Makes the title page current in mode: queues the splashes (start: the two loading
    // pictures the first time only; quit: the exit picture), hides every layer of the
    // screen's stack and adds a new title layer at z 300.
    void Enter(int mode) override;
    // One splash tick: a new splash loads on its first tick, fades in (the one before fades
    // out at the same pace), the last one fades out over its last 33 ticks; the end of the
    // queue finishes the title (in quit mode one empty frame first).
    void Tick() override;
    // Keeps a copy of name for ticks ticks when fewer than ten are queued.
    void QueueSplash(const std::u16string &name, int ticks);
    // Invalidates and sets or clears the layer's visible bit when it differs.
    static void SetLayerVisible(engine::Layer *layer, bool visible);
    // Drops the queue and deletes the title layer with its sprites (out of the stack first
    // when it is still there).
    void Release();

    int Mode() const { return mode_; }
    int SplashCount() const { return static_cast<int>(names_.size()); }
    int SplashIndex() const { return index_; }
    int TicksLeft() const { return ticksLeft_; }
    const std::u16string &SplashName(int i) const { return names_[static_cast<size_t>(i)]; }
    engine::SpriteLayer *TitleLayer() const { return layer_; }
    engine::SpriteAnimation *SplashSprite() const { return splash_; }
    engine::SpriteAnimation *PreviousSplash() const { return previous_; }
    engine::SpriteAnimation *VersionSprite() const { return version_; }

private:
    void ShowSplash();

    std::vector<std::u16string> names_;
    std::vector<int> ticks_;
    int index_ = 0;
    int ticksLeft_ = 0;
    int mode_ = MODE_START;
    bool emptyFrameShown_ = false;
    engine::SpriteLayer *layer_ = nullptr;
    engine::SpriteAnimation *splash_ = nullptr;
    engine::SpriteAnimation *previous_ = nullptr;
    engine::SpriteAnimation *version_ = nullptr;
};

}  // namespace frontend
