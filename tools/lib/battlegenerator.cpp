/*
 * Draws the battle's small sprites and the results background, and composes the menu text of the
 * results pages. The pictures are functions of the pixel position, with KEY where a sprite is to
 * be transparent; the digit and package strips stack their frames downwards and get glyphs painted
 * on top. ResultsPageText turns the PAGES table into page definitions whose label names carry the
 * table index. GenerateBattleData stages everything and stops at the first failure.
 */
#include "lib/battlegenerator.h"

#include <cmath>
#include <cstdlib>

#include "lib/datasetgenerators.h"
#include "lib/fontgenerator.h"
#include "lib/menuart.h"

namespace tools {

using namespace menuart;

namespace {

// One row per outcome. The two flags choose which statistics and buttons the page gets; survival
// is tested before success.
struct ResultsPageLook {
    const char *name;
    const char *heading;
    const char *line;
    bool survival;
    bool success;
};

// In page index order: the failure pages of the three mission groups, their success pages,
// then the two survival pages.
constexpr ResultsPageLook PAGES[] = {
    {"BAD", "Mission failed", "Command expected more of you, pilot.", false, false},
    {"BAD2", "Patrol failed", "The belt is still full of raiders.", false, false},
    {"BAD3", "Assault failed", "The fleet pulls back without you.", false, false},
    {"GOOD", "Mission complete", "Well flown, pilot.", false, true},
    {"GOOD2", "Patrol complete", "The belt is quiet again.", false, true},
    {"GOOD3", "Assault complete", "The fleet moves on thanks to you.", false, true},
    {"SURVBAD", "Game over", "The last ship is lost.", true, false},
    {"SURVGOOD", "Game over", "A score to remember.", true, true},
};

constexpr const char *SPACER = "<TEXT TITLE=\" \" FONT=sp_age_wh_16>\n";

// One statistic as two texts: the caption at X=70 and, at X=290, a value that shows a dash until
// the label is filled.
std::string StatLine(const char *caption, const std::string &label) {
    return "<TEXT TITLE=\"" + std::string(caption) +
           "\" FONT=sp_age_bl_12 ALIGN=LEFT X=70 NOHEIGHT=1>\n"
           "<TEXT TITLE=\"-\" FONT=sp_age_wh_16 ALIGN=LEFT X=290 OBJNAME=" +
           label + ">\n";
}

// The lives icon: a small ship seen from above, nose up.
BmpPicture LifeIcon() {
    return Picture(16, 14, [](int x, int y) {
        // Twice the distance from the centre line at 7.5, which keeps the sum in whole numbers and
        // the ship symmetrical.
        const int dx = std::abs(2 * x - 15);
        // The hull widens downwards: 2 pixels in row 1, 14 in row 12. From row 9 on the four
        // middle columns are cut out, leaving a notch between the wings.
        if (y >= 1 && dx <= y + 1 && y <= 12 && (y < 9 || dx > 4)) return Mix(Rgb(120, 200, 255), Rgb(240, 250, 255), y / 13.0);
        return KEY;
    });
}

// Ten yellow digits, one frame each.
BmpPicture ScoreDigits() {
    BmpPicture p = Picture(SCORE_DIGIT_W, SCORE_DIGIT_H * 10, [](int, int) { return KEY; });
    for (int d = 0; d < 10; ++d) {
        const std::string digit(1, static_cast<char>('0' + d));
        const int x = (SCORE_DIGIT_W - GlyphTextWidth(digit, 1)) / 2;
        // The dark shadow, one pixel right and down, goes first so that the bright digit covers
        // it. Digit 3 owns rows 48 to 63 and is drawn from row 51.
        PaintGlyphText(p, x + 1, d * SCORE_DIGIT_H + 4, digit, Rgb(60, 40, 0), 1);
        PaintGlyphText(p, x, d * SCORE_DIGIT_H + 3, digit, Rgb(255, 220, 60), 1);
    }
    return p;
}

// Package icons: a crate per frame in its own colour with its number.
BmpPicture PackageIcons() {
    constexpr int S = PACKAGE_ICON_SIZE;
    BmpPicture p = Picture(S, S * PACKAGE_ICON_FRAMES, [](int x, int yy) {
        // Splits the strip's row into frame and row within it: 60 is frame 2, row 12.
        const int f = yy / S, y = yy % S;
        if (x < 2 || y < 2 || x >= S - 2 || y >= S - 2) return KEY;
        // The remainders spread the colours while keeping each channel below 250: frame 4 gets
        // (122, 158, 244).
        const uint32_t tint = Rgb(80 + (f * 53) % 170, 90 + (f * 97) % 160, 120 + (f * 31) % 130);
        const bool rim = x < 4 || y < 4 || x >= S - 4 || y >= S - 4;
        return rim ? Mix(tint, Rgb(255, 255, 255), 0.5) : Mix(tint, Rgb(0, 0, 0), 0.35);
    });
    for (int f = 0; f < PACKAGE_ICON_FRAMES; ++f) {
        const std::string number = std::to_string(f);
        PaintGlyphText(p, (S - GlyphTextWidth(number, 1)) / 2, f * S + 8, number, Rgb(255, 255, 255), 1);
    }
    return p;
}

// The results pages' background: a dark panel over space.
BmpPicture ResultsBackground() {
    return Picture(W, H, [](int x, int y) {
        const uint32_t c = Space(x, y, 3);
        // The panel has to enclose the page text, whose heading starts at Y=130.
        const bool panel = x >= 40 && x < W - 40 && y >= 110 && y < 560;
        if (!panel) return c;
        const bool edge = x < 42 || x >= W - 42 || y < 112 || y >= 558;
        return edge ? Rgb(120, 150, 210) : Mix(c, Rgb(4, 6, 16), 0.75);
    });
}

}  // namespace

std::string ResultsPageText() {
    std::string text =
        "; The results of a mission, one page per outcome: the three failure pages and the three\n"
        "; success pages of the campaign's mission groups, then the two survival pages. The battle\n"
        "; fills the labels named <what>_<page index>.\n";
    // The index becomes the suffix of the label names, so reordering PAGES renames them: GOOD is
    // row 3 and owns SHIPS_3.
    for (int i = 0; i < static_cast<int>(std::size(PAGES)); ++i) {
        const ResultsPageLook &page = PAGES[i];
        const std::string n = std::to_string(i);
        text += "\n<PAGE NAME=" + std::string(page.name) +
                " FONT=sp_age_wh_16 ALIGN=CENTER IMG=\"menu3\\results_back.bmp\">\n"
                "<TEXT TITLE=\"" + page.heading + "\" Y=130 FONT=sp_age_ye_16>\n"
                "<TEXT TITLE=\"" + page.line + "\" FONT=sp_age_bl_12>\n" + SPACER;
        if (page.survival) text += "<TEXT TITLE=\" \" FONT=sp_age_ye_16 OBJNAME=HISCORE_" + n + ">\n";
        text += StatLine("Ships destroyed", "SHIPS_" + n) + StatLine("Laser hits", "LASERHIT_" + n) +
                StatLine("Missile hits", "MISSILEHIT_" + n) + StatLine("Flight time", "TIME_" + n);
        if (!page.survival) text += StatLine("Flown again", "REPLAYED_" + n);
        text += StatLine("Score", "SCORE_" + n) + SPACER;
        // Both survival pages take this branch, SURVGOOD too although it is marked a success, so
        // neither offers to save.
        if (page.survival) {
            text += "<BUTTON TITLE=\"Play again\" PAGE=*REPLAY>\n"
                    "<BUTTON TITLE=\"Back to the menus\" PAGE=*CONTINUE>\n";
        } else if (page.success) {
            text += "<BUTTON TITLE=\"Continue\" PAGE=*CONTINUE>\n"
                    "<BUTTON TITLE=\"Fly the mission again\" PAGE=*REPLAY>\n"
                    "<BUTTON TITLE=\"Save and leave\" PAGE=*EXIT>\n";
        } else {
            // The same three actions as after a success, but flying again comes first.
            text += "<BUTTON TITLE=\"Fly the mission again\" PAGE=*REPLAY>\n"
                    "<BUTTON TITLE=\"Back to the menus\" PAGE=*CONTINUE>\n"
                    "<BUTTON TITLE=\"Save and leave\" PAGE=*EXIT>\n";
        }
        text += "<KEYFOCUS>\n";
    }
    return text;
}

bool GenerateBattleData(const std::filesystem::path &staging) {
    // The lives icon is a single picture and passes 0 as frame height; the two strips pass the
    // height of one frame.
    return WriteSprite(staging, "gfx", "life", LifeIcon(), 0, "TRANS_COLOR") &&
           WriteSprite(staging, "gfx", "score_numbers", ScoreDigits(), SCORE_DIGIT_H, "TRANS_COLOR") &&
           WriteSprite(staging, "gfx", "survivor_icons", PackageIcons(), PACKAGE_ICON_SIZE, "TRANS_COLOR") &&
           WriteBitmap(staging, "menu3/results_back.bmp", ResultsBackground()) &&
           WriteStagedFile(staging, "menu3/gamemenu2.def", ResultsPageText());
}

}  // namespace tools
