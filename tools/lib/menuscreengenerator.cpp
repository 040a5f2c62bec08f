/*
 * Fills the staging folder with the menu screen's data: two ini texts first, then bitmaps and
 * sprites one after another. A picture comes from a function that gives the colour of one pixel;
 * Picture runs it over the whole area, captions are drawn on top, and WriteBitmap or WriteSprite
 * stores the result. The steps share no state. The first write that fails ends the run with false,
 * and nothing here removes the files written before it.
 */
#include "lib/menuscreengenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lib/bmpwriter.h"
#include "lib/datasetgenerators.h"
#include "lib/fontgenerator.h"
#include "lib/hangargenerator.h"
#include "lib/menuart.h"
#include "lib/pilotpagesgenerator.h"
#include "lib/settingspagesgenerator.h"
#include "lib/sprwriter.h"

namespace tools {

namespace {

using namespace menuart;

// Two fixed rows form the upper rim. Below them the shine peaks at row 10 and falls by 1/30 per
// row, so row 39, the last of the bar, keeps only about 0.03 of the lighter colour. Every 24th
// diagonal is lightened as a hatch.
uint32_t BarPixel(int x, int y) {
    if (y == 0) return Rgb(150, 200, 255);
    if (y == 1) return Rgb(60, 100, 160);
    const double shine = 1.0 - std::abs(y - 10) / 30.0;
    uint32_t c = Mix(Rgb(18, 26, 44), Rgb(50, 66, 96), shine);
    if ((x + y) % 24 == 0) c = Mix(c, Rgb(90, 120, 170), 0.4);
    return c;
}

// A splash: space, a ringed planet, the heading and a line below it.
BmpPicture Splash(int seed, const std::string &heading, const std::string &line, uint32_t colour) {
    BmpPicture p = Picture(W, H, [seed](int x, int y) {
        uint32_t c = Space(x, y, seed);
        // Offset from the planet's centre, which lies right of the middle for seed 1 and left of
        // it for the other seeds. The light, ring and band formulas below all work on these
        // offsets.
        const double px = x - (seed == 1 ? 340.0 : 140.0), py = y - 430.0, r = 110.0;
        const double d = std::sqrt(px * px + py * py);
        if (d < r) {
            // Light falls from the upper left. At the centre this gives 1.2 / 2.2, about 0.55; at
            // the upper left rim the sum passes 1 and at the lower right rim it drops below 0,
            // hence the clamp.
            const double light = std::clamp((-(px + py) / r + 1.2) / 2.2, 0.0, 1.0);
            const double band = 0.5 + 0.5 * std::sin(py / 9.0 + px / 40.0);
            c = Mix(Rgb(20, 30, 70), Mix(Rgb(90, 140, 220), Rgb(200, 120, 80), band * (seed == 2 ? 1 : 0.3)), light);
        }
        // The ring is a thin tilted strip through the centre. Inside the strip the value is the
        // distance from 1.6 r = 176, so the test below paints from 126 to 226 pixels out; the huge
        // number elsewhere makes that test fail.
        const double ring = std::abs(px * 0.3 + py * 1.0) < 4.0 ? std::abs(d - 1.6 * r) : 1e9;
        if (ring < 50 && !(d < r && py < 0)) c = Mix(c, Rgb(220, 200, 160), 0.6);
        return c;
    });
    Caption(p, W / 2, 120, heading, colour, 5);
    Caption(p, W / 2, 190, line, Rgb(190, 210, 255), 2);
    return p;
}

BmpPicture CreditsPicture() {
    BmpPicture p = Picture(400, 340, [](int x, int y) {
        // A frame two pixels wide; the inside is the key colour, so the background shows between
        // the credit lines.
        if (x < 2 || y < 2 || x > 397 || y > 337) return Rgb(80, 130, 200);
        return KEY;
    });
    struct Line {
        const char *text;
        uint32_t colour;
    };
    const Line lines[] = {
        {"MORVANE II - ORRINDEL", Rgb(255, 214, 90)}, {"", 0},
        {"GAME DESIGN", Rgb(150, 210, 255)},           {"The Morvane team", Rgb(235, 235, 235)},
        {"ENGINE AND CODE", Rgb(150, 210, 255)},       {"The Morvane team", Rgb(235, 235, 235)},
        {"GRAPHICS AND SOUND", Rgb(150, 210, 255)},    {"Made by our own tools", Rgb(235, 235, 235)},
        {"", 0},                                       {"Thank you for playing", Rgb(255, 214, 90)},
    };
    int y = 18;
    for (const Line &l : lines) {
        // An empty text draws nothing but still takes its 30 rows, which makes the gaps. Ten
        // entries starting at row 18 put the last one at row 288 of 340; longer lists need a
        // taller picture.
        if (*l.text) Caption(p, 200, y, l.text, l.colour, 2);
        y += 30;
    }
    return p;
}

}  // namespace

std::string MenuLayoutText() {
    return "[GENERAL]\n"
           "general_area_sy = 300\n"
           "general_uibar_dx = 16\n"
           "general_uibar_dy = 8\n"
           "general_effect_dx = 8\n"
           "general_effect_dy = 16\n"
           "\n[MAIN]\n"
           "menu_sel_dy = 8\n"
           "menu_arrow_x = 92\n"
           "menu_butt_x = 130\n"
           "menu_butt_y = 170\n"
           "menu_butt_dy = 44\n"
           "menu_desc_y = 490\n"
           "menu_mini_x = 360\n"
           "menu_mini_y = 124\n"
           "menu_mini_sx = 110\n"
           "menu_mini_sy = 40\n"
           "\n[CREDITS]\n"
           "credits_butt_x = 40\n"
           "credits_butt_y = 140\n"
           "credits_mini_x = 360\n"
           "credits_mini_y = 124\n"
           "credits_mini_sx = 110\n"
           "credits_mini_sy = 14\n"
           // The settings and controls pages' blocks.
           + SettingsLayoutText() + ControlsLayoutText()
           // The pilot, headquarters, free game and replay pages' blocks.
           + PilotPagesLayoutText()
           // The hangar's block.
           + HangarLayoutText();
}

std::string MenuTextIni() {
    return "[MENU_CAMPAIGN]\nText = \"Fly the campaign: orders from headquarters, then the hangar.\"\n"
           "\n[MENU_FREEGAME]\nText = \"Survive as long as you can, or replay a mission.\"\n"
           "\n[MENU_PROFILE]\nText = \"Choose your pilot or make a new one.\"\n"
           "\n[MENU_SETTINGS]\nText = \"Sound, music, detail and controls.\"\n"
           "\n[MENU_HELP]\nText = \"How to fly, fight and win.\"\n"
           "\n[MENU_CREDITS]\nText = \"The people behind the game.\"\n"
           "\n[FREEGAME_REPLAY]\nText = \"Fly again any campaign mission you have reached.\"\n"
           "\n[FREEGAME_SURVIVAL]\nText = \"Wave after wave of raiders: how long can you last?\"\n";
}

bool GenerateMenuScreenData(const std::filesystem::path &staging) {
    if (!WriteStagedFile(staging, "ui/menu_layout.ini", MenuLayoutText()) ||
        !WriteStagedFile(staging, "MenuText.ini", MenuTextIni()))
        return false;
    const BmpPicture fade = Picture(W, H, MenuBackground);
    if (!WriteBitmap(staging, "ui/fade.bmp", fade)) return false;
    SprDefinition fadeDef;
    // The bitmap is named without its folder because it lies beside the definition.
    fadeDef.bmp = "fade.bmp";
    if (!WriteStagedFile(staging, "ui/fade.spr", WriteSpr(fadeDef))) return false;
    if (!WriteBitmap(staging, "ui/tit_main.bmp", TitleBanner("MAIN MENU")) ||
        !WriteBitmap(staging, "ui/tit_credits.bmp", TitleBanner("CREDITS")))
        return false;
    if (!WriteSprite(staging, "ui", "menu_bottom", Picture(W, BAR_H, BarPixel), 0, "TRANS_COLOR")) return false;
    // One label per frame, so the list must keep BUTTON_FRAMES entries in the order of the frame
    // numbers: frame 0 reads QUIT, the others BACK.
    if (!WriteSprite(staging, "ui", "exit_btn",
                     ButtonStrip(EXIT_W, {"QUIT", "BACK", "BACK", "BACK", "BACK", "BACK", "BACK", "BACK"},
                                 Rgb(220, 80, 60)),
                     BUTTON_H, "TRANS_COLOR"))
        return false;
    if (!WriteSprite(staging, "ui", "Next_btn",
                     ButtonStrip(NEXT_W, {"SELECT", "NEXT", "LAUNCH", "", "CONTROLS", "DEFAULTS", "NEW", "ACCEPT"},
                                 Rgb(60, 170, 90)),
                     BUTTON_H, "TRANS_COLOR"))
        return false;
    // The scan line: a soft cyan glow, blended.
    if (!WriteSprite(staging, "controls", "wipe", Picture(W, 4, [](int x, int y) {
                         // The two middle rows glow fully and the outer ones at 0.4. Along the row
                         // the factor falls from 1 at the centre to 1 - 240 / 300 = 0.2 at the
                         // left edge.
                         return Mix(Rgb(40, 90, 140), Rgb(170, 240, 255), (y == 1 || y == 2 ? 1.0 : 0.4) *
                                                                              (1.0 - std::abs(x - W / 2) / 300.0));
                     }),
                     0, "ALPHA_LAYER", 12))
        return false;
    // The selection bar: a bright band that fades towards both ends, half transparent.
    if (!WriteSprite(staging, "ui", "selection", Picture(W, 28, [](int x, int y) {
                         const double edge = 1.0 - std::abs(x - W / 2) / 240.0;
                         const double core = 1.0 - std::abs(y - 13.5) / 14.0;
                         // The factor 1.4 lifts the centre above 1, where Mix clamps it, so the
                         // band has a flat bright core instead of a single bright point.
                         return Mix(Rgb(10, 20, 60), Rgb(60, 150, 255), edge * core * 1.4);
                     }),
                     0, "ALPHA_LAYER", 16))
        return false;
    // The arrow: four frames pushing right and back ("Move").
    BmpPicture arrow = Picture(28, 22 * 4, [](int x, int yy) {
        // The frames are stacked in one tall picture, so the row gives the frame. Shifts of 0, 1,
        // 2 and 1 move the arrow by 0, 2, 4 and 2 pixels; the largest still ends at column 27, the
        // last one.
        const int f = yy / 22, y = yy % 22, shift = f == 3 ? 1 : f;
        const int ax = x - shift * 2;
        // Two limits shape the head: the half height grows from the left and shrinks towards the
        // tip. They meet at ax = 17, where both give 7 rows.
        if (ax >= 4 && ax < 24 && std::abs(y - 11) <= (ax - 4) * 11 / 20 && std::abs(y - 11) <= 24 - ax)
            return Mix(Rgb(255, 200, 60), Rgb(255, 250, 200), (24 - ax) / 20.0);
        return KEY;
    });
    if (!WriteSprite(staging, "ui", "menu_arrow", arrow, 22, "TRANS_COLOR", 32, {{"Move", 3, "", "ABCDCB", ""}}))
        return false;
    if (!WriteSprite(staging, "ui", "credits", CreditsPicture(), 0, "TRANS_COLOR")) return false;
    return WriteSprite(staging, "title", "loading1", Splash(1, "MORVANE II", "ORRINDEL", Rgb(255, 214, 90)), 0, "") &&
           WriteSprite(staging, "gfx/load", "load2", Splash(2, "ORRINDEL", "Loading the sector...", Rgb(150, 210, 255)),
                       0, "") &&
           WriteSprite(staging, "title", "exit", Splash(3, "FAREWELL", "Thank you for playing", Rgb(255, 170, 120)), 0,
                       "");
}

}  // namespace tools
