#pragma once
// What the pilot, headquarters, free game and replay pages read in the sample data set: their
// title banners, the on-screen keyboard with its key highlight, the difficulty panel and the
// text cursor, the scroll arrows, the faces of the e-mail senders ("gfx\pilotfaces.spr" with
// "ui\emailfacephase.ini") and the campaign's e-mails ("emails.ini").

#include <filesystem>
#include <string>

namespace tools {

// The PILOT, HQ, FREEGAME and REPLAY sections of "ui\menu_layout.ini".
std::string PilotPagesLayoutText();
// The text of "emails.ini": one section "MISSION<n>" per campaign mission 1..16.
std::string EmailsIni();
// The text of "ui\emailfacephase.ini": which face frame belongs to which sender.
std::string EmailFacesIni();

bool GeneratePilotPagesData(const std::filesystem::path &staging);

}  // namespace tools
