#pragma once
// What the menu screen reads in the sample data set: the layout file "ui\menu_layout.ini",
// the entry descriptions "MenuText.ini", the bottom bar's pictures (bar, Exit and Next
// buttons with their labels, scan line, fade), the main menu's selection bar and arrow, the
// page backgrounds and titles, the credits picture and the three splash pictures.

#include <filesystem>
#include <string>

namespace tools {

// The texts of the two ini files.
std::string MenuLayoutText();
std::string MenuTextIni();

bool GenerateMenuScreenData(const std::filesystem::path &staging);

}  // namespace tools
