/*
 * Two menu controls that set an integer through a slot pointer. A radio line compares the slot
 * with its own value on each draw, so lines sharing one slot exclude each other without knowing of
 * each other. A selection keeps the index of its current option: drawing brings the index into
 * line with the slot, and stepping moves the index first and then writes the slot.
 */
#include "engine/ui/menuselect.h"

#include <algorithm>

#include "engine/ui/font.h"
#include "engine/ui/menucheck.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritelayer.h"

namespace engine {

MenuSelectLine::MenuSelectLine(Font *font, std::u16string_view title, int value, int *slot,
                               std::u16string_view image)
    : MenuControl(MENU_KIND_SELECT), font(font), value(value), slot(slot), image(image) {
    text = title;
}

MenuSelectLine::~MenuSelectLine() = default;

void MenuSelectLine::Load() {
    picture = std::make_unique<SpriteAnimation>();
    picture->Load(image, true, false);
}

void MenuSelectLine::Free() { picture.reset(); }

void MenuSelectLine::Draw(SpriteLayer &target, int &runningY) {
    std::unique_ptr<SpriteAnimation> title = RenderTitle(font, focused ? 0 : 1, target.Width());
    // A null slot shows frame 0, like a variable that holds another value.
    const int frame = slot && *slot == value ? 1 : 0;
    int px = 0, py = 0;
    PlacePictureAndTitle(*this, target, runningY, picture.get(), frame, std::move(title), px, py);
}

int MenuSelectLine::HandleEvent(int event, intptr_t param, std::u16string *) {
    if (event == MENU_CAN_FOCUS) return MENU_HANDLED;
    if (event == MENU_TAP || (event == MENU_KEY && param == MENU_KEY_ACTION)) {
        if (slot) *slot = value;
        return MENU_HANDLED;
    }
    return MENU_NOT_HANDLED;
}

MenuSelection::MenuSelection(Font *font, std::u16string_view title, int *slot)
    : MenuControl(MENU_KIND_SELECT), font(font), slot(slot) {
    text = title;
}

void MenuSelection::AddOption(std::u16string_view title, std::u16string_view image, int value, int nextBmp) {
    options.push_back({nextBmp, std::u16string(title), std::u16string(image), value});
}

void MenuSelection::Draw(SpriteLayer &target, int &runningY) {
    // The first match wins. When no option has the slot's value, current keeps its last index, so
    // that option stays on show.
    for (size_t i = 0; i < options.size(); ++i) {
        if (slot && options[i].value == *slot) {
            current = static_cast<int>(i);
            break;
        }
    }
    const int frame = focused ? 0 : 1;
    std::unique_ptr<SpriteAnimation> title = RenderTitle(font, frame, target.Width());
    std::unique_ptr<SpriteAnimation> choice;
    if (font && current >= 0 && current < static_cast<int>(options.size()) && !options[current].title.empty()) {
        // The strip's frame is set before rendering and is the one the title got, so both parts
        // show the focus alike.
        if (font->Strip()) font->Strip()->SetFrame(frame);
        choice = font->RenderText(options[current].title, target.Width());
    }
    const int titleWidth = title ? title->w : 0, titleHeight = title ? title->h : 0;
    const int choiceWidth = choice ? choice->w : 0, choiceHeight = choice ? choice->h : 0;
    runningY += MARGIN_TOP;
    // The taller part sets the row and the other is centred in it: title 20 and choice 30 give row
    // 30, with the title 5 lower.
    const int row = std::max(titleHeight, choiceHeight);
    const int choiceX = MARGIN_LEFT + titleWidth + 10;
    x = MARGIN_LEFT;
    y = runningY;
    w = choiceX + choiceWidth - MARGIN_LEFT;
    h = row;
    if (title) target.AddSprite(title.release(), MARGIN_LEFT, runningY + (row - titleHeight) / 2, z, 0, 0, 0);
    if (choice) target.AddSprite(choice.release(), choiceX, runningY + (row - choiceHeight) / 2, z, 0, 0, 0);
    runningY += row + MARGIN_BOTTOM;
}

int MenuSelection::HandleEvent(int event, intptr_t param, std::u16string *out) {
    const int count = static_cast<int>(options.size());
    // Without options there is nothing to focus, and the modulo below would divide by zero.
    if (count == 0) return MENU_NOT_HANDLED;
    if (event == MENU_CAN_FOCUS) return MENU_HANDLED;
    int step;
    if (event == MENU_KEY && param == MENU_KEY_RIGHT) {
        step = 1;
    } else if ((event == MENU_KEY && param == MENU_KEY_LEFT) || event == MENU_TAP) {
        step = -1;
    } else {
        return MENU_NOT_HANDLED;
    }
    // The remainder of a negative number is negative in C++, so count is added before the second
    // modulo: with 3 options, left from 0 gives -1, then 2.
    current = ((current + step) % count + count) % count;
    const Option &option = options[static_cast<size_t>(current)];
    if (slot) *slot = option.value;
    // Only a nonzero nextBmp fills out and changes the result to MENU_PASS_TEXT.
    if (option.nextBmp == 0) return MENU_HANDLED;
    if (out) *out = option.image;
    return MENU_PASS_TEXT;
}

}  // namespace engine
