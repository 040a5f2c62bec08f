#pragma once
// The replay list: the names of the campaign missions the active pilot has reached (0 up to
// its progress), in a list that shows a few rows at a time. Up and down move a cursor over the
// rows and scroll the list when the cursor stands on the first or last visible row; held keys
// repeat. The arrows beside the list scroll it while held; a tap on a row chooses that mission
// at once. The cursor and the list never move together: input that would start a move waits.
// The position is kept between visits until another pilot is selected.

#include <cstdint>

#include "frontend/menu/menupage.h"

namespace engine {
class SpriteAnimation;
class SpriteLayer;
}  // namespace engine

namespace frontend {

class ReplayPage : public MenuPage {
public:
    static constexpr uint32_t LAYER_Z = 100, LIST_Z = 101;

    explicit ReplayPage(MenuScreen &screen) : MenuPage(screen, PAGE_REPLAY) {}
    // The layers go with their sprites; the cursor bar and arrow too when they are detached.
    ~ReplayPage() override;

    // Reads [REPLAY] of the layout; makes the page layer (background, title, list arrows,
    // "Select mission:"), the list layer, and the cursor bar and arrow (not yet attached).
    void Init() override;
    // Game mode 2, the campaign pack anew, the list built; the kept position (clamped into
    // the list) restored; the cursor attached; both layers join the stack.
    void Enter(int arg) override;
    // The battle screen's replay index takes the kept mission; the layers leave the stack and
    // the cursor bar and arrow are detached (kept).
    void Leave() override;
    // Arrow frames, held arrows and held keys, the cursor's and the list's motion, and the
    // screen's ReplayMission = the mission under the cursor.
    void Tick() override;
    // The list arrows (down: scroll and hold; up: release) and, while nothing moves, a tap on
    // a row: that mission is chosen and the hangar requested.
    int OnStylus(int action, int x, int y) override;
    // Key downs: up and down move the cursor or scroll the list (only while nothing moves).
    int OnKey(int action, int keyId, int vk) override;
    // The list anew: one name per mission 0..LastMission, centred, one row apart.
    void BuildList();
    // Next, enter, right: the mission under the cursor becomes the kept position.
    void SetReplayChoice();
    // Another pilot: the kept position goes back to the first mission.
    void ResetPosition() { savedTop_ = savedMission_ = 0; }

    // The last mission listed: the active pilot's progress, within the campaign pack's
    // missions (-1 when the pack has none).
    int LastMission() const { return replayLast_; }
    int ListTop() const { return listTop_; }
    int CursorRow() const { return cursorRow_; }
    int LastRow() const { return lastRow_; }
    int CursorY() const { return cursorY_; }
    int CursorTargetY() const { return cursorTargetY_; }
    bool CursorMoving() const { return cursorMoving_; }
    int ListScroll() const { return listScroll_; }
    int ListScrollTarget() const { return listScrollTarget_; }
    bool ListScrolling() const { return listScrolling_; }
    bool DownHeld() const { return downHeld_; }
    bool UpHeld() const { return upHeld_; }
    int SavedTop() const { return savedTop_; }
    int SavedMission() const { return savedMission_; }
    engine::SpriteLayer *Layer() const { return layer_; }
    engine::SpriteLayer *ListLayer() const { return listLayer_; }
    engine::SpriteAnimation *CursorBar() const { return cursorBar_; }
    engine::SpriteAnimation *Arrow() const { return arrow_; }
    engine::SpriteAnimation *UpArrow() const { return upArrow_; }
    engine::SpriteAnimation *DownArrow() const { return downArrow_; }

private:
    void KeyPress(int keyId);
    void ScrollDown();
    void ScrollUp();
    bool CanScrollDown() const { return listTop_ + lastRow_ < replayLast_; }
    bool CanScrollUp() const { return listTop_ >= 1; }
    bool Moving() const { return cursorMoving_ || listScrolling_; }
    void PlaceCursor(int y);

    engine::SpriteLayer *layer_ = nullptr;
    engine::SpriteLayer *listLayer_ = nullptr;
    engine::SpriteAnimation *cursorBar_ = nullptr;
    engine::SpriteAnimation *arrow_ = nullptr;
    engine::SpriteAnimation *upArrow_ = nullptr;
    engine::SpriteAnimation *downArrow_ = nullptr;
    bool attached_ = false;

    int replayLast_ = 0, listTop_ = 0, cursorRow_ = 0, lastRow_ = 0;
    int cursorY_ = 0, cursorTargetY_ = 0;
    bool cursorMoving_ = false;
    int listScroll_ = 0, listScrollTarget_ = 0;
    bool listScrolling_ = false;
    bool downHeld_ = false, upHeld_ = false;
    int savedTop_ = 0, savedMission_ = 0;

    int selStep_ = 0, arrowX_ = 0, selectX_ = 0, selectY_ = 0;
    int upX_ = 0, upY_ = 0, downX_ = 0, downY_ = 0;
    int buttY_ = 0, buttDy_ = 0, buttNum_ = 0;
    int areaX_ = 0, areaY_ = 0, areaW_ = 0, areaH_ = 0, topMargin_ = 0;
};

}  // namespace frontend
