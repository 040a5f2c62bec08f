#pragma once
// The battle screen's own data: the survival lives icon and score digits, the package icons
// that scripts show with a caption, and the results page "menu3/gamemenu2.def" with its
// background picture.

#include <filesystem>
#include <string>

namespace tools {

// Frames of the digit strip "gfx/score_numbers.spr" (0 to 9) and of "gfx/survivor_icons.spr".
constexpr int SCORE_DIGIT_W = 12, SCORE_DIGIT_H = 16;
constexpr int PACKAGE_ICON_SIZE = 24, PACKAGE_ICON_FRAMES = 10;

// The text of "menu3/gamemenu2.def": the pages BAD, BAD2, BAD3, GOOD, GOOD2, GOOD3, SURVBAD and
// SURVGOOD, each with its statistics labels (SHIPS_<n>, LASERHIT_<n>, ...; n the page's index)
// and the buttons that leave it.
std::string ResultsPageText();

// Writes the sprites, the results page and its picture below staging; false when one cannot
// be written.
bool GenerateBattleData(const std::filesystem::path &staging);

}  // namespace tools
