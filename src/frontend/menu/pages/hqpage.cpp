/*
 * Lists the e-mails of a mission, previews the selected one in a second layer and lets it be
 * opened and scrolled. Init builds both layers and has to run first, since the other methods use
 * its sprites without a check; Enter fills the rows and puts the layers on the stack, and Leave
 * empties them and takes them off. Keys and stylus set the selection, reading_ and
 * scrollVelocity_, and Tick turns these into movement of the bar and the body. ShowEmail rebuilds
 * the reading layer for the selected row, while OpenEmail and CloseEmail only switch modes.
 */
#include "frontend/menu/pages/hqpage.h"

#include <algorithm>
#include <memory>

#include "engine/blit/blitflags.h"
#include "engine/files/inireader.h"
#include "engine/input/keyid.h"
#include "engine/layers/layerstack.h"
#include "engine/shell/screen.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritelayer.h"
#include "engine/ui/font.h"
#include "frontend/app/gameapp.h"
#include "frontend/menu/menubottombar.h"
#include "frontend/menu/menuscreen.h"

namespace frontend {

namespace {

constexpr uint32_t BAR_Z = 100, ARROW_Z = 80, TEXT_Z = 20;
constexpr int ROW_OFFSET = 4, REVEAL_START = 4, HEADER_ROWS_ABOVE = 4;
constexpr uint32_t READ_FLAGS = engine::ALPHA_LAYER | engine::ALPHA_AUTO;

std::u16string Cut(std::u16string text, size_t max) {
    if (text.size() > max) text.resize(max);
    return text;
}

// The units of text are bytes by construction (the e-mails are 8-bit texts).
std::string Bytes(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) out.push_back(static_cast<char>(c & 0xFF));
    return out;
}

// A true answer from the stack counts as the layer being deleted; otherwise it is deleted here,
// which covers a page that has left the stack. Null does nothing.
void DeleteLayer(engine::LayerStack *stack, engine::SpriteLayer *layer) {
    if (layer && !(stack && stack->DeleteLayer(layer))) delete layer;
}

}  // namespace

HqPage::~HqPage() {
    DeleteLayer(screen_.Stack(), readLayer_);
    DeleteLayer(screen_.Stack(), layer_);
}

void HqPage::Init() {
    engine::IniReader &layout = screen_.Layout();
    layout.SelectSection("HQ");
    // The first argument is the occurrence of the key and the last the position of the value in
    // its entry, as FaceFrame uses them with 0 for a name and 1 for its frame. The last 0 is
    // therefore no default.
    auto get = [&layout](const char *key) { return layout.GetInt(0, key, 0); };
    selDy_ = get("hq_sel_dy");
    arrowX_ = get("hq_arrow_x");
    buttX_ = get("hq_butt_x");
    buttXx_ = get("hq_butt_xx");
    buttY_ = get("hq_butt_y");
    buttDy_ = get("hq_butt_dy");
    areaX_ = get("hq_area_x");
    areaY_ = get("hq_area_y");
    areaW_ = get("hq_area_sx");
    areaH_ = get("hq_area_sy");
    areaDy_ = get("hq_area_dy");
    startRow_ = get("hq_area_startrow");
    enterX_ = get("hq_enter_x");
    enterY_ = get("hq_enter_y");
    okX_ = get("hq_ok_x");
    okY_ = get("hq_ok_y");
    downX_ = get("hq_down_x");
    downY_ = get("hq_down_y");
    upX_ = get("hq_up_x");
    upY_ = get("hq_up_y");

    layer_ = new engine::SpriteLayer();
    layer_->AddBitmap(u"ui\\fade.bmp", 0, 0, 0);
    layer_->AddBitmap(u"ui\\tit_brief.bmp", 0, 0, 1);
    cursorTargetY_ = buttY_ - ROW_OFFSET;
    selectionBar_ = layer_->AddSpriteFile(u"ui\\selection.spr", 0, cursorTargetY_, BAR_Z, 0, 0, 0);
    arrow_ = layer_->AddSpriteFile(u"ui\\menu_arrow.spr", arrowX_, cursorTargetY_, ARROW_Z, 0, 0, 0);
    arrow_->PlayAnimation("Move");
    if (const engine::Font *font = screen_.GetFont(FONT_SP_AGE_BL_12)) {
        if (std::unique_ptr<engine::SpriteAnimation> s = font->RenderText(u"Press Enter to Read", 1000)) {
            enterText_ = s.release();
            layer_->AddSprite(enterText_, enterX_, enterY_, TEXT_Z, 0, 0, 0);
        }
        if (std::unique_ptr<engine::SpriteAnimation> s = font->RenderText(u"OK", 1000)) {
            okText_ = s.release();
            layer_->AddSprite(okText_, okX_, okY_, TEXT_Z, 0, 0, 0);
        }
    }
    upArrow_ = layer_->AddSpriteFile(u"ui\\menu_arrow_up.spr", upX_, upY_, TEXT_Z, 0, 0, 0);
    downArrow_ = layer_->AddSpriteFile(u"ui\\menu_arrow_down.spr", downX_, downY_, TEXT_Z, 0, 0, 0);
    ShowListControls(true);

    readLayer_ = new engine::SpriteLayer();
    readLayer_->flags |= engine::LAYER_SCROLL_REDRAWS;
    selectedEmail_ = 0;
    // The division is done on whole numbers, so an areaDy_ of 13 gives a step of 6, not 6.5. The
    // same step drives the unrolling and the scrolling.
    scrollStep_ = static_cast<float>(areaDy_ / 2);
}

std::u16string HqPage::ConvertText(std::string_view src, std::string_view pilotName) {
    std::u16string lower, capital;
    // The mask undoes sign extension: where char is signed, byte 0xE9 would otherwise become
    // 0xFFE9. Only A to Z are lowered.
    for (char c : pilotName) lower.push_back(static_cast<char16_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) & 0xFF);
    capital = lower;
    if (!capital.empty() && capital[0] >= u'a' && capital[0] <= u'z') capital[0] = static_cast<char16_t>(capital[0] - 32);
    std::u16string out;
    out.reserve(src.size());
    // For the name "MAX", the text "Dear % <%>" becomes "Dear Max <max>". The byte before is
    // looked up in src, not in out, and an empty name makes the '%' vanish.
    for (size_t i = 0; i < src.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(src[i]);
        if (c != '%')
            out.push_back(c);
        else
            out += i > 0 && src[i - 1] == '<' ? lower : capital;
    }
    return out;
}

int HqPage::FaceFrame(std::u16string_view sender) {
    const std::string name8 = Bytes(sender);
    if (name8.empty()) return 0;
    engine::IniReader faces;
    faces.Load(FACES_FILE);
    if (!faces.SelectSection("EMAILFACE")) return 0;
    for (int i = 0; i < faces.Occurrences(); ++i) {
        const std::string face = faces.GetString(i, "face", 0);
        // An empty name would agree with everything.
        if (face.empty() || face == "-9999") continue;
        // Sender "Max Power" and entry "Max" are compared on 3 characters and agree. The first
        // match wins, so in the file a longer name has to stand before a shorter one it begins
        // with.
        const size_t n = std::min(face.size(), name8.size());
        if (face.compare(0, n, name8, 0, n) == 0) {
            const int frame = faces.GetInt(i, "face", 1);
            return frame == engine::INI_MISSING ? 0 : frame;
        }
    }
    return 0;
}

void HqPage::ClearRows() {
    // Enter has already stored the new count in emailCount_ when it calls this, so the loop has to
    // cover each of the ROW_COUNT rows.
    for (int k = 0; k < ROW_COUNT; ++k) {
        const size_t i = static_cast<size_t>(k);
        subjects_[i].Remove();
        if (dates_[i]) layer_->Remove(dates_[i]);
        dates_[i] = nullptr;
        emails_[i] = Email{};
    }
}

void HqPage::Enter(int) {
    for (TypewriterText &subject : subjects_) subject.Restart();
    screen_.GameMode = GAME_MODE_CAMPAIGN;
    screen_.ReloadMissionPack();

    GameApp *app = screen_.App();
    const PilotRecord *pilot = app ? app->ActivePilot() : nullptr;
    const std::string name = pilot ? std::string(pilot->Name) : std::string();
    engine::IniReader mails;
    mails.Load(EMAILS_FILE);
    // A pilot with Mission 2 gets section MISSION3, and no pilot at all gets MISSION1.
    const std::string section = "MISSION" + std::to_string((pilot ? pilot->Mission : 0) + 1);
    // A missing section gives no rows, and entries past ROW_COUNT are left out because the row
    // arrays have no room for them.
    emailCount_ = mails.SelectSection(section.c_str()) ? std::min(mails.Occurrences(), ROW_COUNT) : 0;

    // Rows of an earlier visit go first, whatever their number was.
    ClearRows();
    const engine::Font *font = screen_.GetFont(FONT_SP_AGE_YE_12);
    for (int k = 0; k < ROW_COUNT; ++k) {
        const size_t i = static_cast<size_t>(k);
        Email &e = emails_[i];
        if (k < emailCount_) {
            e.from = Cut(ConvertText(mails.GetString(k, "From", 0), name), FIELD_MAX);
            e.to = Cut(ConvertText(mails.GetString(k, "To", 0), name), FIELD_MAX);
            e.subject = Cut(ConvertText(mails.GetString(k, "Subject", 0), name), FIELD_MAX);
            e.date = Cut(ConvertText(mails.GetString(k, "Date", 0), name), DATE_MAX);
            e.body = ConvertText(mails.GetString(k, "Email", 0), name);
            // The sender is what stands before the '<': "Max <max>" gives "Max " with the space.
            // Without a '<' find returns npos and the whole field is taken.
            e.sender = e.from.substr(0, e.from.find(u'<'));
        }
        const int y = RowY(k);
        subjects_[i].Init(buttX_, y, 0, Bytes(e.subject), -5 * k, layer_, font, 1000);
        if (font && !e.date.empty())
            if (std::unique_ptr<engine::SpriteAnimation> d = font->RenderText(e.date, 1000)) {
                dates_[i] = d.release();
                layer_->AddSprite(dates_[i], buttXx_, y, 0, 0, 0, 0);
            }
    }
    if (selectedEmail_ >= emailCount_) {
        selectedEmail_ = 0;
        cursorTargetY_ = RowY(0) - ROW_OFFSET;
    }
    reading_ = false;
    scrollVelocity_ = scrollPos_ = 0;
    JumpBar(cursorTargetY_);
    ShowListControls(true);
    readLayer_->SetLevel(PREVIEW_LEVEL);
    ShowEmail();
    if (engine::LayerStack *stack = screen_.Stack()) {
        stack->AddLayer(layer_, LAYER_Z);
        stack->AddLayerAt(readLayer_, areaX_, areaY_, areaW_, areaH_, READ_Z);
        // ShowEmail sizes the layer only while it has an owner, which it gets just above; without
        // this line the text area would start at the full areaH_ instead of the reveal height.
        readLayer_->SetSize(areaW_, std::min(revealHeight_, areaH_));
    }
}

void HqPage::Leave() {
    ClearRows();
    readLayer_->Clear();
    // Clear empties the layer, so the pointers to its sprites must not be kept. This is done
    // before the stack is asked for, so it happens without one too.
    bodySprite_ = faceSprite_ = nullptr;
    engine::LayerStack *stack = screen_.Stack();
    if (!stack) return;
    if (MenuBottomBar *bar = screen_.Bar(); bar && bar->MiniTextLayer()) stack->RemoveLayer(bar->MiniTextLayer());
    stack->RemoveLayer(layer_);
    stack->RemoveLayer(readLayer_);
}

void HqPage::ResetSelection() {
    selectedEmail_ = 0;
    cursorTargetY_ = RowY(0) - ROW_OFFSET;
}

// Moves bar and arrow at once but leaves cursorTargetY_ alone, so in list mode the next ticks
// slide them back to the target if it differs.
void HqPage::JumpBar(int y) {
    selectionBar_->SetPosition(engine::SPRITE_KEEP, y, engine::SPRITE_KEEP);
    arrow_->SetPosition(engine::SPRITE_KEEP, y, engine::SPRITE_KEEP);
}

void HqPage::ShowListControls(bool list) {
    if (enterText_) layer_->ShowSprite(enterText_, list);
    if (okText_) layer_->ShowSprite(okText_, !list);
    layer_->ShowSprite(upArrow_, !list);
    layer_->ShowSprite(downArrow_, !list);
}

void HqPage::AddHeaderLine(int line, std::u16string_view label, std::u16string_view value) {
    const engine::Font *font = screen_.GetFont(FONT_9PT_EMAIL);
    if (!font) return;
    std::u16string text(label);
    text += u' ';
    text += value;
    if (std::unique_ptr<engine::SpriteAnimation> s = font->RenderText(text, 1000))
        readLayer_->AddSprite(s.release(), 0, (startRow_ - HEADER_ROWS_ABOVE + line) * areaDy_, 0, 0, READ_FLAGS, 0);
}

void HqPage::ShowEmail() {
    screen_.PlaySound(u"sounds/menus/menuemailselect.wav");
    scrollPos_ = scrollVelocity_ = 0;
    readLayer_->SetScroll(0, 0);
    revealHeight_ = REVEAL_START;
    if (readLayer_->Owner()) readLayer_->SetSize(areaW_, std::min(revealHeight_, areaH_));
    readLayer_->Clear();
    bodySprite_ = faceSprite_ = nullptr;
    const Email &e = emails_[static_cast<size_t>(std::clamp(selectedEmail_, 0, ROW_COUNT - 1))];
    // A row without an e-mail previews nothing at all.
    if (!e.body) return;
    if (const engine::Font *font = screen_.GetFont(FONT_9PT_EMAIL))
        if (std::unique_ptr<engine::SpriteAnimation> body =
                font->RenderText(*e.body, areaW_, 0, 0, 0, engine::Font::ALIGN_FULL, -1)) {
            bodySprite_ = body.release();
            readLayer_->AddSprite(bodySprite_, 0, startRow_ * areaDy_, 0, 0, READ_FLAGS, 0);
        }
    AddHeaderLine(0, u"From:", e.from);
    AddHeaderLine(1, u"To:", e.to);
    AddHeaderLine(2, u"Subject:", e.subject);
    faceSprite_ = readLayer_->AddSpriteFile(u"gfx\\pilotfaces.spr", 0, 0, 0, 0, READ_FLAGS, 0);
    readLayer_->SetSpriteFrame(faceSprite_, FaceFrame(e.sender));
    readLayer_->SetLevel(PREVIEW_LEVEL);
}

void HqPage::OpenEmail() {
    reading_ = true;
    screen_.PlaySound(u"sounds/menus/menuselect.wav");
    ShowListControls(false);
    // The bar goes to the "OK" while cursorTargetY_ keeps the row's place, which is how CloseEmail
    // finds the way back.
    JumpBar((okText_ ? okText_->y : okY_) - ROW_OFFSET);
    readLayer_->SetLevel(READING_LEVEL);
}

void HqPage::CloseEmail() {
    reading_ = false;
    // scrollPos_ is kept, so the preview stays where reading stopped and opening it again goes on
    // from there.
    scrollVelocity_ = 0;
    ShowListControls(true);
    JumpBar(cursorTargetY_);
    readLayer_->SetLevel(PREVIEW_LEVEL);
}

// The height of the content less that of the area: with a body at 5 * 12 = 60, 200 high, in an
// area of 120 this is 140. A body that fits gives 0 or less, and then nothing scrolls down.
int HqPage::ScrollLimit() const {
    return startRow_ * areaDy_ - areaH_ + (bodySprite_ ? bodySprite_->h : 0);
}

void HqPage::Tick() {
    arrow_->Animate();
    if (revealHeight_ < areaH_) {
        revealHeight_ = static_cast<int>(static_cast<float>(revealHeight_) + scrollStep_);
        if (readLayer_->Owner()) readLayer_->SetSize(areaW_, std::min(revealHeight_, areaH_));
    }
    for (TypewriterText &subject : subjects_) subject.Step();
    if (!reading_) {
        const int y = SlideTowards(selectionBar_->y, cursorTargetY_, selDy_);
        JumpBar(y);
        return;
    }
    const float limit = static_cast<float>(ScrollLimit());
    // The position is tested before the step, so it can also pass the limit: at 138 with a limit
    // of 140 and a step of 6 it goes to 144 and stops.
    if ((scrollVelocity_ < 0 && scrollPos_ > 0) || (scrollVelocity_ > 0 && scrollPos_ < limit))
        scrollPos_ += scrollVelocity_;
    // The position may pass 0 by one step; the layer never scrolls above its top.
    readLayer_->SetScroll(0, std::max(0, static_cast<int>(scrollPos_)));
    const int bodyH = bodySprite_ ? bodySprite_->h : 0;
    layer_->SetSpriteFrame(upArrow_, scrollPos_ > 0 ? 1 : 0);
    // This bound is one text line less than ScrollLimit, 128 against 140 with the numbers there,
    // so the arrow changes frame before the scrolling ends.
    layer_->SetSpriteFrame(downArrow_,
                           scrollPos_ < static_cast<float>((startRow_ - 1) * areaDy_ - areaH_ + bodyH) ? 1 : 0);
    arrow_->SetPosition(engine::SPRITE_KEEP, selectionBar_->y, engine::SPRITE_KEEP);
}

int HqPage::OnStylus(int action, int x, int y) {
    if (action == engine::STYLUS_DOWN) {
        // Rows are tested first in both modes, so a tap on another row while reading switches
        // straight to its e-mail.
        for (int k = 0; k < emailCount_; ++k) {
            if (!MenuScreen::HitSpriteRow(subjects_[static_cast<size_t>(k)].Sprite(), x, y)) continue;
            selectedEmail_ = k;
            cursorTargetY_ = RowY(k) - ROW_OFFSET;
            JumpBar(cursorTargetY_);
            if (reading_) CloseEmail();
            ShowEmail();
            OpenEmail();
            return 1;
        }
        if (!reading_) {
            if (emailCount_ > 0 && MenuScreen::HitSprite(enterText_, x, y)) {
                JumpBar(cursorTargetY_);
                OpenEmail();
                return 1;
            }
            return 0;
        }
        // With areaY_ 40 and areaH_ 120 the upper half covers 40 to 99 and the lower 100 to 159.
        const bool upper = x >= areaX_ && x < areaX_ + areaW_ && y >= areaY_ && y < areaY_ + areaH_ / 2;
        const bool lower = x >= areaX_ && x < areaX_ + areaW_ && y >= areaY_ + areaH_ / 2 && y < areaY_ + areaH_;
        if (MenuScreen::HitSprite(upArrow_, x, y) || upper) {
            screen_.PlaySound(u"sounds/menus/menuscroll.wav");
            scrollVelocity_ = -scrollStep_;
        } else if (MenuScreen::HitSprite(downArrow_, x, y) || lower) {
            screen_.PlaySound(u"sounds/menus/menuscroll.wav");
            scrollVelocity_ = scrollStep_;
        } else if (MenuScreen::HitSprite(okText_, x, y)) {
            screen_.PlaySound(u"sounds/menus/menuselect.wav");
            CloseEmail();
        }
        return 1;
    }
    if (action == engine::STYLUS_UP && reading_) scrollVelocity_ = 0;
    return 1;
}

int HqPage::OnKey(int action, int keyId, int) {
    const bool down = action == engine::KEY_DOWN;
    if (!reading_) {
        if (!down) return 1;
        if (keyId == engine::KEY_ID_DOWN) {
            // Past the last row the bar jumps to the first instead of sliding back over the list.
            // Without e-mails the index goes to 1 and straight back to 0.
            if (++selectedEmail_ >= emailCount_) {
                selectedEmail_ = 0;
                JumpBar(RowY(0) - ROW_OFFSET);
            }
            ShowEmail();
        } else if (keyId == engine::KEY_ID_UP) {
            // Without e-mails there is no last row to wrap to.
            if (emailCount_ > 0) {
                if (--selectedEmail_ < 0) {
                    selectedEmail_ = emailCount_ - 1;
                    JumpBar(RowY(selectedEmail_) - ROW_OFFSET);
                }
                ShowEmail();
            }
        } else if (keyId == engine::KEY_ID_ACTION) {
            if (emailCount_ > 0) OpenEmail();
        }
        cursorTargetY_ = RowY(selectedEmail_) - ROW_OFFSET;
        return 1;
    }
    if (keyId == engine::KEY_ID_DOWN || keyId == engine::KEY_ID_UP) {
        if (down) {
            screen_.PlaySound(u"sounds/menus/menuscroll.wav");
            scrollVelocity_ = keyId == engine::KEY_ID_DOWN ? scrollStep_ : -scrollStep_;
        } else {
            // The release of either key stops the scroll, even if the other is still down.
            scrollVelocity_ = 0;
        }
    } else if (keyId == engine::KEY_ID_ACTION && down) {
        screen_.PlaySound(u"sounds/menus/menuselect.wav");
        CloseEmail();
    }
    return 1;
}

}  // namespace frontend
