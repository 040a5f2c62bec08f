#pragma once
// The pilot page: four pilot slots (name, next campaign mission, difficulty) and the eight
// statistics of the pilot under the cursor. Moving the cursor onto a slot makes its pilot
// active at once. Next opens the name editor, an on-screen keyboard of capital letters that
// the arrow keys walk and the stylus taps; accepting the name leads to the choice of
// difficulty, and accepting that makes a fresh pilot record in the slot and selects it. The
// settings file is written when the page is left. The page handles the bar itself.
//
// The pilot list may hold fewer records than slots: a slot without one shows "empty" and no
// statistics and leaves the active pilot as it is; a pilot made there takes the first slot
// without a record. The active pilot always indexes an existing record.

#include <array>
#include <cstdint>
#include <string>

#include "frontend/menu/menupage.h"
#include "frontend/menu/typewritertext.h"

namespace engine {
class Font;
class SpriteAnimation;
class SpriteLayer;
}  // namespace engine

namespace frontend {

struct PilotRecord;

class PilotPage : public MenuPage {
public:
    static constexpr int SLOT_COUNT = 4, STAT_COUNT = 8, EDIT_NAME_MAX = 7;
    static constexpr int MODE_SLOTS = 0, MODE_NAME = 1, MODE_DIFFICULTY = 2;
    static constexpr uint32_t PILOT_Z = 100, SLOT_Z = 101, STATS_Z = 102, EDIT_Z = 180;
    // The keyboard: index 0 is no key, 1..10 the first row, 11..19 the second, 20..26 the
    // third and 27 deletes.
    static constexpr const char *KEYS = " QWERTYUIOPASDFGHJKLZXCVBNM<";
    static constexpr int KEY_DELETE = 27;

    explicit PilotPage(MenuScreen &screen) : MenuPage(screen, PAGE_PILOTS) {}
    ~PilotPage() override;

    // Reads [PILOT] of the layout; makes the four layers, the background and title, the slot
    // selection bar and the eight statistics labels.
    void Init() override;
    // The campaign pack and the mission anew; the slots built, the cursor on the active pilot,
    // its statistics shown; the three layers join the stack.
    void Enter(int arg) override;
    // The layers leave the stack (kept).
    void Leave() override;
    // Typing labels; the slot bar, the text cursor or the difficulty bar by mode.
    void Tick() override;
    // A stylus down, by mode (the bar's Exit and Next included).
    int OnStylus(int action, int x, int y) override;
    // A key down, by mode.
    int OnKey(int action, int keyId, int vk) override;

    // The slot rows anew (BuildSlot for each).
    void BuildSlots();
    // Slot k's row: its pilot's name, mission number and difficulty, or "empty".
    void BuildSlot(int k);
    // The statistics of the selected slot's pilot (none for a slot without one).
    void ShowStatistics();
    // The selected slot's pilot becomes active (with a record): the mission's difficulty and
    // the battle's tick follow, the replay position and the selected e-mail go back to 0.
    void SelectPilot();
    void OpenEditor();
    void CloseEditor(bool accept);
    void OpenDifficulty();
    void CloseDifficulty(bool accept);
    // A fresh record for the selected slot from the edited name and the chosen difficulty;
    // it becomes the active pilot.
    void CreatePilot(const engine::Font *font);
    void RenderEditName(const engine::Font *font);
    // The key at (x, y) types, deletes or does nothing.
    void TapKeyboard(int x, int y);
    void PlaceKeyHighlight();
    // The editor's arrow and enter keys.
    void EditorKey(int keyId);

    // The key index the arrow moves from index lead to (the keyboard's irregular table).
    static int MoveKey(int index, int keyId);
    // "H:MM:SS" of seconds, and the laser hit ratio "N%" (0 when nothing was fired).
    static std::string FormatPlayTime(int32_t seconds);
    static std::string FormatAccuracy(int32_t hits, int32_t fired);

    int SelectedSlot() const { return selectedSlot_; }
    int SlotTargetY() const { return slotTargetY_; }
    int EditMode() const { return editMode_; }
    const std::string &EditName() const { return editName_; }
    int KeyIndex() const { return keyIndex_; }
    int DifficultyCursor() const { return difficultyCursor_; }
    int DifficultyTargetY() const { return difficultyTargetY_; }
    engine::SpriteLayer *Layer() const { return pilotLayer_; }
    engine::SpriteLayer *SlotLayer() const { return slotLayer_; }
    engine::SpriteLayer *StatsLayer() const { return statsLayer_; }
    engine::SpriteLayer *EditLayer() const { return editLayer_; }
    engine::SpriteAnimation *SlotBar() const { return slotBar_; }
    engine::SpriteAnimation *EditBar() const { return editBar_; }
    engine::SpriteAnimation *KeyHighlight() const { return keyHighlight_; }
    engine::SpriteAnimation *TextCursor() const { return textCursor_; }
    engine::SpriteAnimation *EditNameSprite() const { return editNameSprite_; }
    const TypewriterText &SlotName(int k) const { return names_[static_cast<size_t>(k)]; }
    engine::SpriteAnimation *MissionSprite(int k) const { return missionSprites_[static_cast<size_t>(k)]; }
    engine::SpriteAnimation *DifficultySprite(int k) const { return difficultySprites_[static_cast<size_t>(k)]; }
    engine::SpriteAnimation *DifficultyChoice(int k) const { return difficultyTexts_[static_cast<size_t>(k)]; }
    // The statistics values shown, row by row (empty rows for a slot without a pilot).
    const std::array<std::string, STAT_COUNT> &StatisticsText() const { return statText_; }
    // The key's top-left corner on the screen.
    int KeyX(int index) const;
    int KeyY(int index) const;

private:
    PilotRecord *SlotRecord(int k) const;
    // The slot a pilot made now lands in: the selected one, or the first without a record.
    int TargetSlot() const;
    int SlotY(int k) const { return buttY_ + k * buttDy_; }
    void SlotModeKey(int keyId);
    void LeaveToMainMenu();
    void SetBarFrames(int exitFrame, int nextFrame);
    void EndEditing();
    // Renders text with font into layer at (x, y, z); the sprite, or null.
    engine::SpriteAnimation *AddText(engine::SpriteLayer *layer, const engine::Font *font, const std::string &text,
                                     int x, int y, uint32_t z);

    engine::SpriteLayer *pilotLayer_ = nullptr, *slotLayer_ = nullptr, *statsLayer_ = nullptr, *editLayer_ = nullptr;
    engine::SpriteAnimation *slotBar_ = nullptr;
    std::array<TypewriterText, STAT_COUNT> labels_;
    std::array<TypewriterText, SLOT_COUNT> names_;
    std::array<engine::SpriteAnimation *, SLOT_COUNT> missionSprites_{};
    std::array<engine::SpriteAnimation *, SLOT_COUNT> difficultySprites_{};
    std::array<std::string, STAT_COUNT> statText_;
    int selectedSlot_ = 0, slotTargetY_ = 0, editMode_ = MODE_SLOTS;
    std::string editName_;
    int keyIndex_ = 1, difficultyCursor_ = 0, difficultyTargetY_ = 0;
    engine::SpriteAnimation *textCursor_ = nullptr, *keyHighlight_ = nullptr, *panel_ = nullptr;
    engine::SpriteAnimation *nameLabel_ = nullptr, *difficultyLabel_ = nullptr, *editNameSprite_ = nullptr;
    engine::SpriteAnimation *editBar_ = nullptr;
    std::array<engine::SpriteAnimation *, 3> difficultyTexts_{};

    int selStep_ = 0, buttX_ = 0, buttY_ = 0, buttDy_ = 0, missionX_ = 0, diffX_ = 0, statX_ = 0;
    int statTextX_ = 0, statTextY_ = 0, statTextDy_ = 0, editX_ = 0, editY_ = 0, editHeight_ = 0;
    int keybX_ = 0, keybY_ = 0, keyX_ = 0, keyY_ = 0, keyDx_ = 0, keyDy_ = 0, keyRowDx_ = 0;
    int levelBackX_ = 0, levelBackY_ = 0, levelDiffY_ = 0, levelY_ = 0, levelDy_ = 0, levelSelDy_ = 0;
};

}  // namespace frontend
