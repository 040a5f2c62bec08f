/*
 * Offers two game modes with a typed description of the selected one, and asks the screen for the
 * page that belongs to it. Init builds the layer once and must come before the other methods;
 * Enter and Leave only put it on the stack and take it off. Keys and taps change selection_ and
 * targetY_, and Tick moves the bar and arrow together and shows the matching description. Every
 * way forward ends in RequestEntryPage, which reads selection_, so the selection has to be set
 * before it is called.
 */
#include "frontend/menu/pages/freegamepage.h"

#include <memory>
#include <string>

#include "engine/core/textutil.h"
#include "engine/files/inireader.h"
#include "engine/input/keyid.h"
#include "engine/layers/layerstack.h"
#include "engine/shell/screen.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritelayer.h"
#include "engine/ui/font.h"
#include "frontend/menu/menubottombar.h"
#include "frontend/menu/menuscreen.h"

namespace frontend {

namespace {

constexpr const char *ENTRY_NAMES[FreeGamePage::ENTRY_COUNT] = {"Replay", "Survival"};
constexpr const char *DESCRIPTION_SECTIONS[FreeGamePage::ENTRY_COUNT] = {"FREEGAME_REPLAY", "FREEGAME_SURVIVAL"};
// Survival starts its count at -10 and so types behind Replay.
constexpr int ENTRY_STARTS[FreeGamePage::ENTRY_COUNT] = {0, -10};
constexpr uint32_t ENTRY_Z = 20, DESCRIPTION_Z = 100, BAR_Z = 100;
// The bar and arrow sit this far above the entry's text: an entry at y 100 gives 97.
constexpr int ROW_OFFSET = 3;
constexpr size_t DESCRIPTION_MAX = 1023;
constexpr const char *MENU_TEXT_FILE = "MenuText.ini";

}  // namespace

FreeGamePage::~FreeGamePage() {
    // The page frees the layer only if the stack is absent or does not report deleting it.
    if (layer_ && !(screen_.Stack() && screen_.Stack()->DeleteLayer(layer_))) delete layer_;
}

// Reads the position from the entry itself, so it is of use only after Init has set the entries
// up.
int FreeGamePage::RowY(int i) const { return entries_[static_cast<size_t>(i)].Y() - ROW_OFFSET; }

void FreeGamePage::Init() {
    engine::IniReader &layout = screen_.Layout();
    layout.SelectSection("FREEGAME");
    selStep_ = layout.GetInt(0, "free_sel_dy", 0);
    arrowX_ = layout.GetInt(0, "free_arrow_x", 0);
    buttX_ = layout.GetInt(0, "free_butt_x", 0);
    buttY_ = layout.GetInt(0, "free_butt_y", 0);
    buttDy_ = layout.GetInt(0, "free_butt_dy", 0);
    descY_ = layout.GetInt(0, "free_desc_y", 0);
    descWidth_ = layout.GetInt(0, "free_desc_width", 0);
    miniX_ = layout.GetInt(0, "free_mini_x", 0);
    miniY_ = layout.GetInt(0, "free_mini_y", 0);
    miniW_ = layout.GetInt(0, "free_mini_sx", 0);
    miniH_ = layout.GetInt(0, "free_mini_sy", 0);

    layer_ = new engine::SpriteLayer();
    layer_->AddBitmap(u"ui\\fade.bmp", 0, 0, 0);
    layer_->AddBitmap(u"ui\\tit_free.bmp", 0, 0, 1);

    const engine::Font *entryFont = screen_.GetFont(FONT_SP_AGE_BL_16);
    for (int i = 0; i < ENTRY_COUNT; ++i)
        entries_[static_cast<size_t>(i)].Init(buttX_, buttY_ + i * buttDy_, ENTRY_Z, ENTRY_NAMES[i], ENTRY_STARTS[i],
                                              layer_, entryFont, 1000);

    engine::IniReader texts;
    texts.Load(MENU_TEXT_FILE);
    const engine::Font *descFont = screen_.GetFont(FONT_SP_AGE_YE_12);
    for (int i = 0; i < ENTRY_COUNT; ++i) {
        texts.SelectSection(DESCRIPTION_SECTIONS[i]);
        std::string text = texts.GetString(0, "Text", 0);
        // Longer texts are cut to 1023 characters before they are measured, so the measured size
        // fits the text that is typed.
        if (text.size() > DESCRIPTION_MAX) text.resize(DESCRIPTION_MAX);
        // Measured once so that the typing text stays centred as a whole.
        int w = 0, h = 0;
        if (descFont)
            if (std::unique_ptr<engine::SpriteAnimation> m = descFont->RenderText(engine::NarrowToWide(text), descWidth_)) {
                w = m->w;
                h = m->h;
            }
        TypewriterText &d = descriptions_[static_cast<size_t>(i)];
        // On a display 480 wide, a text measuring 200 by 30 with descY_ 150 starts at x 240 - 100
        // = 140 and y 150 - 15 = 135. If nothing could be measured, w and h are 0 and the text
        // starts at the centre point.
        d.Init(screen_.DisplayWidth() / 2 - w / 2, descY_ - h / 2, DESCRIPTION_Z, text, 0, layer_, descFont, descWidth_);
        // Matches the selection set at the end of Init, so the two descriptions do not show on top
        // of each other.
        if (d.Sprite()) layer_->ShowSprite(d.Sprite(), i == ENTRY_REPLAY);
    }
    const int y = RowY(0);
    selectionBar_ = layer_->AddSpriteFile(u"ui\\selection.spr", 0, y, BAR_Z, 0, 0, 0);
    arrow_ = layer_->AddSpriteFile(u"ui\\menu_arrow.spr", arrowX_, y, 0, 0, 0, 0);
    arrow_->PlayAnimation("Move");
    targetY_ = y;
    selection_ = ENTRY_REPLAY;
}

void FreeGamePage::Enter(int) {
    // Only the typing starts over; the selection and the bar's place are kept from the last visit.
    for (TypewriterText &entry : entries_) entry.Restart();
    for (TypewriterText &d : descriptions_) d.Restart();
    engine::LayerStack *stack = screen_.Stack();
    if (!stack) return;
    if (MenuBottomBar *bar = screen_.Bar(); bar && bar->MiniTextLayer()) {
        stack->AddLayerAt(bar->MiniTextLayer(), miniX_, miniY_, miniW_, miniH_, MINI_TEXT_Z);
        bar->ClearMiniText();
    }
    stack->AddLayer(layer_, LAYER_Z);
}

void FreeGamePage::Leave() {
    engine::LayerStack *stack = screen_.Stack();
    if (!stack) return;
    if (MenuBottomBar *bar = screen_.Bar(); bar && bar->MiniTextLayer()) stack->RemoveLayer(bar->MiniTextLayer());
    // The layer is only taken off the stack; the page keeps it for the next Enter.
    stack->RemoveLayer(layer_);
}

void FreeGamePage::Tick() {
    for (int i = 0; i < ENTRY_COUNT; ++i) {
        entries_[static_cast<size_t>(i)].Step();
        TypewriterText &d = descriptions_[static_cast<size_t>(i)];
        // The hidden description does not type on; OnKey restarts it when it becomes the selected
        // one.
        if (i == selection_) d.Step();
        // Step renders a new sprite, so the visibility is set after it.
        if (d.Sprite()) layer_->ShowSprite(d.Sprite(), i == selection_);
    }
    arrow_->Animate();
    // The step is worked out once from the bar and given to the arrow too, so the two cannot drift
    // apart.
    const int y = SlideTowards(selectionBar_->y, targetY_, selStep_);
    selectionBar_->SetPosition(engine::SPRITE_KEEP, y, engine::SPRITE_KEEP);
    arrow_->SetPosition(engine::SPRITE_KEEP, y, engine::SPRITE_KEEP);
}

void FreeGamePage::ChooseSurvival() {
    // The mode is set first, so the mission pack is reloaded with survival already in force.
    screen_.GameMode = GAME_MODE_SURVIVAL;
    screen_.ReloadMissionPack();
}

void FreeGamePage::JumpTo(int i) {
    // targetY_ is left alone, so the caller must set it to the same row, or Tick would slide the
    // bar back to the old one.
    const int y = RowY(i);
    selectionBar_->SetPosition(engine::SPRITE_KEEP, y, engine::SPRITE_KEEP);
    arrow_->SetPosition(engine::SPRITE_KEEP, y, engine::SPRITE_KEEP);
}

void FreeGamePage::RequestEntryPage() {
    screen_.PlayPageChangeSound();
    // Only survival changes the game mode and reloads the pack; replay goes to its page with both
    // left as they are.
    if (selection_ == ENTRY_SURVIVAL) {
        ChooseSurvival();
        screen_.Request(PAGE_HANGAR);
    } else {
        screen_.Request(PAGE_REPLAY);
    }
}

void FreeGamePage::Choose(int i) {
    screen_.PlaySound(u"sounds/menus/menuselect.wav");
    // Must precede RequestEntryPage, which would otherwise open the page of the entry selected
    // before the tap.
    selection_ = i;
    JumpTo(i);
    targetY_ = RowY(i);
    RequestEntryPage();
}

int FreeGamePage::OnStylus(int action, int x, int y) {
    if (action != engine::STYLUS_DOWN) return 0;
    // The bar's buttons are tested before the entries. Next opens the entry already selected,
    // while a tap on an entry selects and opens it in one go.
    if (MenuBottomBar *bar = screen_.Bar()) {
        if (bar->HitExit(x, y)) {
            screen_.PlayPageChangeSound();
            screen_.Request(PAGE_MAIN);
            return 1;
        }
        if (bar->HitNext(x, y)) {
            RequestEntryPage();
            return 1;
        }
    }
    for (int i = 0; i < ENTRY_COUNT; ++i)
        if (MenuScreen::HitSpriteRow(entries_[static_cast<size_t>(i)].Sprite(), x, y)) {
            Choose(i);
            return 1;
        }
    return 0;
}

int FreeGamePage::OnKey(int action, int keyId, int) {
    if (action != engine::KEY_DOWN) return 0;
    if (keyId == engine::KEY_ID_DOWN || keyId == engine::KEY_ID_UP) {
        // With two entries, up and down both lead to the other one; the direction matters only for
        // the wrap test below.
        selection_ = selection_ == ENTRY_REPLAY ? ENTRY_SURVIVAL : ENTRY_REPLAY;
        // With two entries every move past an end is a wrap: the bar jumps.
        const bool wrapped = keyId == engine::KEY_ID_DOWN ? selection_ == ENTRY_REPLAY : selection_ == ENTRY_SURVIVAL;
        // Down from Survival and up from Replay wrap and jump; down from Replay and up from
        // Survival slide in Tick.
        if (wrapped) JumpTo(selection_);
        descriptions_[static_cast<size_t>(selection_)].Restart();
        screen_.PlaySound(u"sounds/menus/menuselect.wav");
    } else if (keyId == engine::KEY_ID_ACTION || keyId == engine::KEY_ID_RIGHT || keyId == engine::KEY_ID_APP4) {
        RequestEntryPage();
    }
    // Done for every key press, since the target is the same when the selection has not changed.
    targetY_ = RowY(selection_);
    return 1;
}

}  // namespace frontend
