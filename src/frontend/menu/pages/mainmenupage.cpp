/*
 * Shows the main menu's entries, a description of the selected one and a bar that slides to it.
 * Init builds one layer with all the sprites and has to come before the other calls; Enter and
 * Leave put that layer on the stack and take it off. A key or tap changes selection_, Highlight
 * derives the visible description and targetY_ from it, and Tick moves the bar there. Within this
 * class only a tap requests a page; EntryPage gives the page that belongs to a selection.
 */
#include "frontend/menu/pages/mainmenupage.h"

#include <memory>
#include <string>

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

// The tables share one index with entries_ and descriptions_, so a new entry goes at the same
// place in each: index 2 is "Profile", MENU_PROFILE and PAGE_PILOTS.
constexpr const char *ENTRY_NAMES[MainMenuPage::ENTRY_COUNT] = {"Campaign", "Free Game", "Profile",
                                                                "Settings", "Help",      "Credits"};
constexpr const char *DESCRIPTION_SECTIONS[MainMenuPage::ENTRY_COUNT] = {
    "MENU_CAMPAIGN", "MENU_FREEGAME", "MENU_PROFILE", "MENU_SETTINGS", "MENU_HELP", "MENU_CREDITS"};
constexpr int ENTRY_PAGES[MainMenuPage::ENTRY_COUNT] = {PAGE_HQ,       PAGE_FREE_GAME, PAGE_PILOTS,
                                                        PAGE_SETTINGS, PAGE_HELP,      PAGE_CREDITS};
// The order in which a tap tests the rows.
constexpr int TAP_ORDER[MainMenuPage::ENTRY_COUNT] = {0, 1, 3, 4, 2, 5};
constexpr uint32_t ENTRY_Z = 20, BAR_Z = 100;
constexpr int ROW_OFFSET = 3;
constexpr const char *MENU_TEXT_FILE = "MenuText.ini";

std::u16string Widen(std::string_view s) {
    std::u16string out;
    // The unsigned loop variable keeps byte 0xE9 at 0x00E9; a signed char would widen it to
    // 0xFFE9.
    for (unsigned char c : s) out.push_back(c);
    return out;
}

}  // namespace

MainMenuPage::~MainMenuPage() { delete layer_; }

int MainMenuPage::EntryPage(int selection) {
    // A selection out of range gives the same page as entry 0.
    return selection >= 0 && selection < ENTRY_COUNT ? ENTRY_PAGES[selection] : PAGE_HQ;
}

int MainMenuPage::RowY(int i) const { return entries_[static_cast<size_t>(i)].Y() - ROW_OFFSET; }

void MainMenuPage::Init() {
    engine::IniReader &layout = screen_.Layout();
    layout.SelectSection("MAIN");
    selStep_ = layout.GetInt(0, "menu_sel_dy", 0);
    arrowX_ = layout.GetInt(0, "menu_arrow_x", 0);
    buttX_ = layout.GetInt(0, "menu_butt_x", 0);
    buttY_ = layout.GetInt(0, "menu_butt_y", 0);
    buttDy_ = layout.GetInt(0, "menu_butt_dy", 0);
    descY_ = layout.GetInt(0, "menu_desc_y", 0);
    miniX_ = layout.GetInt(0, "menu_mini_x", 0);
    miniY_ = layout.GetInt(0, "menu_mini_y", 0);
    miniW_ = layout.GetInt(0, "menu_mini_sx", 0);
    miniH_ = layout.GetInt(0, "menu_mini_sy", 0);

    layer_ = new engine::SpriteLayer();
    layer_->AddBitmap(u"ui\\fade.bmp", 0, 0, 0);
    layer_->AddBitmap(u"ui\\tit_main.bmp", 0, 0, 1);

    engine::IniReader texts;
    texts.Load(MENU_TEXT_FILE);
    const engine::Font *descFont = screen_.GetFont(FONT_SP_AGE_YE_12);
    for (int i = 0; i < ENTRY_COUNT; ++i) {
        texts.SelectSection(DESCRIPTION_SECTIONS[i]);
        const std::u16string text = Widen(texts.GetString(0, "Text", 0));
        std::unique_ptr<engine::SpriteAnimation> image = descFont ? descFont->RenderText(text, 1000) : nullptr;
        // The entry's pointer stays null, which Highlight checks for.
        if (!image) continue;
        engine::SpriteAnimation *d = image.release();
        // Centred on the middle of the display and on descY_: width 320 and a text of 101 give x =
        // 160 - 50 = 110.
        layer_->AddSprite(d, screen_.DisplayWidth() / 2 - d->w / 2, descY_ - d->h / 2, 0, 0, 0, 0);
        layer_->ShowSprite(d, i == 0);
        descriptions_[static_cast<size_t>(i)] = d;
    }
    const engine::Font *entryFont = screen_.GetFont(FONT_SP_AGE_BL_16);
    for (int i = 0; i < ENTRY_COUNT; ++i)
        entries_[static_cast<size_t>(i)].Init(buttX_, buttY_ + i * buttDy_, ENTRY_Z, ENTRY_NAMES[i], -5 * i, layer_,
                                              entryFont, 1000);
    // RowY reads the place of the first entry, so this has to follow the Init calls above.
    const int y = RowY(0);
    arrow_ = layer_->AddSpriteFile(u"ui\\menu_arrow.spr", arrowX_, y, 0, 0, 0, 0);
    arrow_->PlayAnimation("Move");
    selectionBar_ = layer_->AddSpriteFile(u"ui\\selection.spr", 0, y, BAR_Z, 0, 0, 0);
    targetY_ = y;
    selection_ = 0;
}

void MainMenuPage::Enter(int arg) {
    engine::LayerStack *stack = screen_.Stack();
    MenuBottomBar *bar = screen_.Bar();
    if (stack && bar && bar->MiniTextLayer()) {
        stack->AddLayerAt(bar->MiniTextLayer(), miniX_, miniY_, miniW_, miniH_, MINI_TEXT_Z);
        bar->ClearMiniText();
    }
    if (stack) stack->AddLayer(layer_, LAYER_Z);
    for (TypewriterText &entry : entries_) entry.Restart();
    // Without this argument the description and targetY_ stay as the last visit left them.
    if (arg == ENTER_AND_HIGHLIGHT) Highlight();
}

void MainMenuPage::Leave() {
    engine::LayerStack *stack = screen_.Stack();
    if (!stack) return;
    if (MenuBottomBar *bar = screen_.Bar(); bar && bar->MiniTextLayer()) stack->RemoveLayer(bar->MiniTextLayer());
    stack->RemoveLayer(layer_);
}

void MainMenuPage::Highlight() {
    for (int i = 0; i < ENTRY_COUNT; ++i)
        if (descriptions_[static_cast<size_t>(i)]) layer_->ShowSprite(descriptions_[static_cast<size_t>(i)], i == selection_);
    // Only the target is set; the bar follows in Tick.
    targetY_ = RowY(selection_);
}

// Moves bar and arrow at once, without touching targetY_; callers run Highlight afterwards, or
// Tick would slide them back to the old row.
void MainMenuPage::JumpTo(int i) {
    const int y = RowY(i);
    selectionBar_->SetPosition(engine::SPRITE_KEEP, y, engine::SPRITE_KEEP);
    arrow_->SetPosition(engine::SPRITE_KEEP, y, engine::SPRITE_KEEP);
}

void MainMenuPage::Tick() {
    for (TypewriterText &entry : entries_) entry.Step();
    arrow_->Animate();
    const int y = SlideTowards(selectionBar_->y, targetY_, selStep_);
    selectionBar_->SetPosition(engine::SPRITE_KEEP, y, engine::SPRITE_KEEP);
    arrow_->SetPosition(engine::SPRITE_KEEP, y, engine::SPRITE_KEEP);
}

int MainMenuPage::OnStylus(int action, int x, int y) {
    if (action != engine::STYLUS_DOWN) return 0;
    // The first row hit wins, so the order matters only where two rows overlap.
    for (int i : TAP_ORDER) {
        if (!MenuScreen::HitSpriteRow(entries_[static_cast<size_t>(i)].Sprite(), x, y)) continue;
        screen_.PlaySound(u"sounds/menus/menuselect.wav");
        screen_.PlayPageChangeSound();
        selection_ = i;
        screen_.Request(ENTRY_PAGES[i]);
        JumpTo(i);
        // selection_ has to be set by now, since Highlight reads it.
        Highlight();
        return 1;
    }
    return 0;
}

int MainMenuPage::OnKey(int action, int keyId, int) {
    if (action != engine::KEY_DOWN) return 0;
    if (keyId == engine::KEY_ID_DOWN) {
        // From the last entry the bar jumps to the first instead of sliding over the whole list;
        // upwards it is the other way round.
        if (++selection_ >= ENTRY_COUNT) {
            selection_ = 0;
            JumpTo(0);
        }
        screen_.PlaySound(u"sounds/menus/menuselect.wav");
    } else if (keyId == engine::KEY_ID_UP) {
        if (--selection_ < 0) {
            selection_ = ENTRY_COUNT - 1;
            JumpTo(selection_);
        }
        screen_.PlaySound(u"sounds/menus/menuselect.wav");
    }
    // Each key press ends here, also one that moved nothing, and counts as handled.
    Highlight();
    return 1;
}

}  // namespace frontend
