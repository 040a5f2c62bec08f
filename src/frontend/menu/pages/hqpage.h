#pragma once
// The headquarters page: up to five e-mails for the active pilot's next campaign mission,
// read from "emails.ini". Each row shows a subject that types itself out and a date; the
// chosen e-mail is previewed, dim, in a text area that unrolls downwards, with the sender's
// face; "Press Enter to Read" (or a tap on a row) opens it at full brightness, with a body
// that scrolls while an arrow is held and an "OK" that closes it. Entering the page starts
// the campaign game (game mode 1) and reloads the campaign pack. The texts may address the
// pilot by name: '%' becomes the name capitalised, "<%" the name in lower case after the '<'.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frontend/menu/menupage.h"
#include "frontend/menu/typewritertext.h"

namespace engine {
class SpriteAnimation;
class SpriteLayer;
}  // namespace engine

namespace frontend {

class HqPage : public MenuPage {
public:
    static constexpr int ROW_COUNT = 5;
    static constexpr size_t FIELD_MAX = 63, DATE_MAX = 15;
    static constexpr uint32_t LAYER_Z = 100, READ_Z = 110;
    static constexpr int PREVIEW_LEVEL = 6, READING_LEVEL = 32;
    static constexpr const char *EMAILS_FILE = "emails.ini";
    static constexpr const char *FACES_FILE = "ui\\emailfacephase.ini";

    struct Email {
        std::u16string sender, from, to, subject, date;
        std::optional<std::u16string> body;  // none for a row without an e-mail
    };

    explicit HqPage(MenuScreen &screen) : MenuPage(screen, PAGE_HQ) {}
    ~HqPage() override;

    // Reads [HQ] of the layout; makes the page layer (background, title, selection bar,
    // arrow, "Press Enter to Read", the hidden "OK" and scroll arrows) and the reading layer.
    void Init() override;
    // Campaign mode, the pack anew, the e-mails of the pilot's next mission in the rows, list
    // mode, the selected e-mail previewed; both layers join the stack.
    void Enter(int arg) override;
    // Every row's sprites and texts go; the layers leave the stack (kept).
    void Leave() override;
    // The arrow, the unrolling text area, the typing subjects; the sliding bar (list) or the
    // scrolling body and its arrows (reading).
    void Tick() override;
    // Every stylus action: rows, "Press Enter to Read", and while reading the scroll arrows,
    // the halves of the text area and "OK".
    int OnStylus(int action, int x, int y) override;
    // Downs and ups: the list's up, down and enter; while reading, scrolling and enter.
    int OnKey(int action, int keyId, int vk) override;

    // src with the pilot's name put in: every byte other than '%' as the unit of the same
    // value; '%' as name capitalised ("Max"), or in lower case ("max") right after a '<'.
    static std::u16string ConvertText(std::string_view src, std::string_view pilotName);
    // The face frame of a sender: the first entry of faces ("name", frame) whose name and
    // sender agree on every character of the shorter of the two; 0 without one.
    static int FaceFrame(std::u16string_view sender);

    void ShowEmail();
    void OpenEmail();
    void CloseEmail();
    void AddHeaderLine(int line, std::u16string_view label, std::u16string_view value);
    // Another pilot: the first e-mail is selected.
    void ResetSelection();

    int EmailCount() const { return emailCount_; }
    int SelectedEmail() const { return selectedEmail_; }
    int CursorTargetY() const { return cursorTargetY_; }
    bool Reading() const { return reading_; }
    float ScrollPos() const { return scrollPos_; }
    float ScrollVelocity() const { return scrollVelocity_; }
    float ScrollStep() const { return scrollStep_; }
    int RevealHeight() const { return revealHeight_; }
    const Email &EmailAt(int k) const { return emails_[static_cast<size_t>(k)]; }
    const TypewriterText &Subject(int k) const { return subjects_[static_cast<size_t>(k)]; }
    engine::SpriteAnimation *DateSprite(int k) const { return dates_[static_cast<size_t>(k)]; }
    engine::SpriteLayer *Layer() const { return layer_; }
    engine::SpriteLayer *ReadLayer() const { return readLayer_; }
    engine::SpriteAnimation *SelectionBar() const { return selectionBar_; }
    engine::SpriteAnimation *EnterText() const { return enterText_; }
    engine::SpriteAnimation *OkText() const { return okText_; }
    engine::SpriteAnimation *UpArrow() const { return upArrow_; }
    engine::SpriteAnimation *DownArrow() const { return downArrow_; }
    engine::SpriteAnimation *BodySprite() const { return bodySprite_; }
    engine::SpriteAnimation *FaceSprite() const { return faceSprite_; }
    // The scroll position past which the body scrolls no further down.
    int ScrollLimit() const;

private:
    int RowY(int k) const { return buttY_ + k * buttDy_; }
    void JumpBar(int y);
    void ShowListControls(bool list);
    void ClearRows();

    engine::SpriteLayer *layer_ = nullptr;
    engine::SpriteLayer *readLayer_ = nullptr;
    engine::SpriteAnimation *selectionBar_ = nullptr, *arrow_ = nullptr, *enterText_ = nullptr, *okText_ = nullptr;
    engine::SpriteAnimation *upArrow_ = nullptr, *downArrow_ = nullptr;
    engine::SpriteAnimation *bodySprite_ = nullptr, *faceSprite_ = nullptr;
    std::array<Email, ROW_COUNT> emails_;
    std::array<TypewriterText, ROW_COUNT> subjects_;
    std::array<engine::SpriteAnimation *, ROW_COUNT> dates_{};
    int emailCount_ = 0, selectedEmail_ = 0, cursorTargetY_ = 0;
    bool reading_ = false;
    float scrollPos_ = 0, scrollVelocity_ = 0, scrollStep_ = 0;
    int revealHeight_ = 4;

    int selDy_ = 0, arrowX_ = 0, buttX_ = 0, buttXx_ = 0, buttY_ = 0, buttDy_ = 0;
    int areaX_ = 0, areaY_ = 0, areaW_ = 0, areaH_ = 0, areaDy_ = 0, startRow_ = 0;
    int enterX_ = 0, enterY_ = 0, okX_ = 0, okY_ = 0, downX_ = 0, downY_ = 0, upX_ = 0, upY_ = 0;
};

}  // namespace frontend
