/*
 * Produces the data of the pilot, headquarters, free game and replay pages: two definition files,
 * title banners, sprites and the layout text with screen positions. GeneratePilotPagesData
 * composes and draws these files in turn and writes them below staging, stopping at the first
 * failure, while PilotPagesLayoutText only returns its text. The key geometry constants feed both
 * the painted keyboard and the layout, so that picture and positions agree. The e-mails are taken
 * from the sample campaign's messages.
 */
#include "lib/pilotpagesgenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/bmpwriter.h"
#include "lib/datasetgenerators.h"
#include "lib/defwriter.h"
#include "lib/fontgenerator.h"
#include "lib/missiongenerator.h"
#include "lib/menuart.h"
#include "lib/sprwriter.h"

namespace tools {

namespace {

using namespace menuart;

// The keyboard's geometry as the PILOT section of the layout gives it (screen coordinates),
// and the panel that holds it.
constexpr int PANEL_X = 20, PANEL_Y = 290, PANEL_W = 440, PANEL_H = 206;
// The first key's top left corner, the step from key to key and from row to row, and the further
// shift to the right of each row. The same values go into the layout text, so changing them here
// moves both the picture and the layout entries.
constexpr int KEY_X = 40, KEY_Y = 346, KEY_DX = 40, KEY_DY = 46, KEYROW_DX = 20;
constexpr const char *KEY_ROWS[3] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM<"};
// Faces() has one look per frame, and the frame numbers in EmailFacesIni must stay below
// FACE_FRAMES.
constexpr int FACE = 56, FACE_FRAMES = 6;
constexpr int ARROW_W = 28, ARROW_H = 24;

// A dark glassy panel with a bright rim.
uint32_t PanelPixel(int x, int y, int w, int h) {
    if (x == 0 || y == 0 || x == w - 1 || y == h - 1) return Rgb(110, 170, 240);
    if (x == 1 || y == 1 || x == w - 2 || y == h - 2) return Rgb(40, 70, 120);
    // Reached only inside the two-pixel rim, so neither the gradient nor the stripe on every
    // fourth row touches the border.
    const double t = static_cast<double>(y) / h;
    uint32_t c = Mix(Rgb(14, 22, 46), Rgb(6, 10, 26), t);
    if (y % 4 == 0) c = Mix(c, Rgb(30, 50, 90), 0.25);
    return c;
}

BmpPicture Panel() { return Picture(PANEL_W, PANEL_H, [](int x, int y) { return PanelPixel(x, y, PANEL_W, PANEL_H); }); }

// The panel with the 27 keys painted on it where the page's hit test looks for them.
BmpPicture Keyboard() {
    BmpPicture p = Panel();
    for (int r = 0; r < 3; ++r) {
        const std::string row = KEY_ROWS[r];
        for (size_t c = 0; c < row.size(); ++c) {
            // Turns screen coordinates into picture coordinates. The 'P' key starts at 40 + 9 * 40
            // - 20 = 380 and ends at 420, within the width of 440; the bottom row starts at 346 +
            // 2 * 46 - 290 = 148 and ends at 194, within the height of 206. The pixel writes below
            // have no bounds test, so new geometry must keep every key inside the panel.
            const int kx = KEY_X + r * KEYROW_DX + static_cast<int>(c) * KEY_DX - PANEL_X;
            const int ky = KEY_Y + r * KEY_DY - PANEL_Y;
            // Three pixels stay free on each side of a key, which leaves a cap of 34 x 40 in a
            // cell of 40 x 46.
            for (int y = 3; y < KEY_DY - 3; ++y)
                for (int x = 3; x < KEY_DX - 3; ++x) {
                    const bool rim = x == 3 || y == 3 || x == KEY_DX - 4 || y == KEY_DY - 4;
                    const double shade = 1.0 - static_cast<double>(y) / KEY_DY;
                    const uint32_t fill = row[c] == '<' ? Mix(Rgb(70, 24, 24), Rgb(140, 50, 40), shade)
                                                        : Mix(Rgb(20, 36, 70), Rgb(46, 80, 140), shade);
                    p.pixels[static_cast<size_t>(ky + y) * p.width + kx + x] = rim ? Rgb(120, 180, 255) : fill;
                }
            Caption(p, kx + KEY_DX / 2, ky + 14, std::string(1, row[c]), Rgb(235, 240, 255), 2);
        }
    }
    return p;
}

// The highlight over one key: a yellow frame, the inside keyed out.
BmpPicture KeyHighlight() {
    return Picture(KEY_DX, KEY_DY, [](int x, int y) {
        // The distance to the nearest edge. Values 0 to 2 form the frame, which covers just the
        // free margin round a key cap and leaves the cap visible.
        const int d = std::min({x, y, KEY_DX - 1 - x, KEY_DY - 1 - y});
        if (d <= 2) return Mix(Rgb(255, 200, 40), Rgb(255, 250, 200), d / 2.0);
        return KEY;
    });
}

// The text cursor: a bar, lit and dark ("blink").
BmpPicture TextCursor() {
    // Two frames of 20 rows stacked in one picture; the second is wholly the key colour.
    return Picture(3, 2 * 20, [](int, int y) { return y < 20 ? Rgb(255, 240, 120) : KEY; });
}

// A scroll arrow pointing up or down: frame 0 dim (nothing to scroll), frame 1 lit.
BmpPicture ScrollArrow(bool up) {
    return Picture(ARROW_W, 2 * ARROW_H, [up](int x, int yy) {
        // The shape is computed for the down arrow; the up arrow reads the rows in reverse order.
        const int f = yy / ARROW_H, y0 = yy % ARROW_H, y = up ? ARROW_H - 1 - y0 : y0;
        // Half the width in whole pixels, shrinking with y: 18 * 14 / 20 = 12 at row 2, 7 at row
        // 10 and 0 from row 19 on, which leaves a tip one pixel wide. At row 21 the product is
        // negative, but integer division cuts it to 0.
        const int half = (ARROW_H - 4 - y) * (ARROW_W / 2) / (ARROW_H - 4);
        if (y < 2 || y >= ARROW_H - 2 || std::abs(x - ARROW_W / 2) > half) return KEY;
        const double t = static_cast<double>(y) / ARROW_H;
        return f == 0 ? Mix(Rgb(40, 56, 90), Rgb(70, 90, 130), t) : Mix(Rgb(255, 210, 70), Rgb(255, 250, 200), t);
    });
}

// The colours of one face; 'hair' also tints the shoulders, with or without a cap.
struct FaceLook {
    uint32_t back, skin, hair, eyes;
    bool cap;  // an officer's cap instead of hair on top
};

// The senders' faces, one 56 x 56 frame each; frame 0 is the unknown sender's silhouette.
BmpPicture Faces() {
    // In frame 0 the eyes have the skin's colour and so do not show.
    const FaceLook looks[FACE_FRAMES] = {
        {Rgb(30, 34, 46), Rgb(70, 74, 90), Rgb(50, 54, 70), Rgb(70, 74, 90), false},
        {Rgb(24, 40, 80), Rgb(226, 186, 150), Rgb(200, 200, 210), Rgb(40, 70, 140), true},
        {Rgb(60, 30, 40), Rgb(190, 140, 110), Rgb(40, 24, 16), Rgb(50, 30, 20), false},
        {Rgb(20, 60, 50), Rgb(236, 206, 176), Rgb(150, 60, 30), Rgb(30, 110, 60), false},
        {Rgb(70, 56, 20), Rgb(150, 104, 76), Rgb(20, 20, 24), Rgb(20, 20, 20), true},
        {Rgb(40, 60, 40), Rgb(214, 170, 140), Rgb(230, 230, 236), Rgb(60, 90, 60), false},
    };
    return Picture(FACE, FACE * FACE_FRAMES, [&looks](int x, int yy) {
        const FaceLook &l = looks[yy / FACE];
        const int y = yy % FACE;
        if (x == 0 || y == 0 || x == FACE - 1 || y == FACE - 1) return Rgb(110, 170, 240);
        // Scaled distances from two ellipse centres: the head at (28, 27) with radii 15 and 19,
        // and the shoulders at (28, 62) with radii 25 and 16, of which only the top fits into the
        // frame.
        const double hx = (x - 28) / 15.0, hy = (y - 27) / 19.0;
        const double sx = (x - 28) / 25.0, sy = (y - 62) / 16.0;
        // Later layers overwrite earlier ones, so the order matters: background, shoulders, head
        // with hair, eyes and mouth, then the cap.
        uint32_t c = Mix(l.back, Rgb(0, 0, 0), y / 90.0);
        if (sx * sx + sy * sy < 1.0) c = Mix(l.hair, Rgb(0, 0, 0), 0.35);  // shoulders
        if (hx * hx + hy * hy < 1.0) {
            // The share of black is 0 on the left half and grows to the right, up to 0.3 at the
            // edge of the head.
            c = Mix(l.skin, Rgb(0, 0, 0), std::max(0.0, hx) * 0.3);
            if (y < 17 && !l.cap) c = l.hair;
            if ((y == 24 || y == 25) && (std::abs(x - 22) <= 1 || std::abs(x - 34) <= 1)) c = l.eyes;
            if (y == 37 && std::abs(x - 28) <= 4) c = Mix(l.skin, Rgb(90, 30, 30), 0.6);
        }
        // Tested outside the head's ellipse because the cap is wider than the head. Its half width
        // grows from 13 at row 4 to 17 from row 8 on; the band below it reaches 19.
        if (l.cap && y >= 4 && y < 14 && std::abs(x - 28) <= 17 - (y < 8 ? 8 - y : 0)) c = Rgb(30, 40, 70);
        if (l.cap && y >= 14 && y < 16 && std::abs(x - 28) <= 19) c = Rgb(200, 170, 60);
        return c;
    });
}

// The headquarters page's addressee line; '%' is the pilot's name.
constexpr const char *TO = "Lt. % <%@orrindel.fleet>";

}  // namespace

std::string EmailsIni() {
    // The campaign's own messages (the pack's records), so the briefings tell its story.
    const std::vector<CampaignMessageData> messages = SampleCampaignMessages();
    DefWriter out;
    out.Comment("The campaign's e-mails: section MISSION<n> is read before campaign mission n.");
    // Each of the 16 sections is written, even when no message belongs to it. A message whose
    // value lies outside 1 to 16 appears in none.
    for (int mission = 1; mission <= 16; ++mission) {
        out.Section("MISSION" + std::to_string(mission));
        bool first = true;
        for (const CampaignMessageData &m : messages) {
            if (m.value != mission) continue;
            // Record() goes between two messages of a section and not before the first, so 'first'
            // starts anew with each mission.
            if (!first) out.Record();
            first = false;
            out.Key("From").String(m.first);
            out.Key("To").String(TO);
            out.Key("Subject").String(m.second);
            out.Key("Date").String(m.third);
            out.Key("Email").String(m.fourth);
        }
    }
    return out.Text();
}

std::string EmailFacesIni() {
    DefWriter out;
    out.Section("EMAILFACE");
    // Frames of the pilotfaces sprite by sender name. Frame 0, the silhouette, has no entry.
    const struct {
        const char *name;
        int frame;
    } faces[] = {{"Cmdr. Ilse Hale", 1}, {"Mara Quill", 2}, {"Brannoc", 3}, {"Adm. Corvin Vesk", 4}, {"Doc Tamsin", 5}};
    bool first = true;
    for (const auto &f : faces) {
        if (!first) out.Record();
        first = false;
        out.Key("face").String(f.name).Int(f.frame);
    }
    return out.Text();
}

bool GeneratePilotPagesData(const std::filesystem::path &staging) {
    if (!WriteStagedFile(staging, "emails.ini", EmailsIni()) ||
        !WriteStagedFile(staging, "ui/emailfacephase.ini", EmailFacesIni()))
        return false;
    if (!WriteBitmap(staging, "ui/tit_brief.bmp", TitleBanner("HEADQUARTERS")) ||
        !WriteBitmap(staging, "ui/tit_prof.bmp", TitleBanner("PILOT PROFILE")) ||
        !WriteBitmap(staging, "ui/tit_free.bmp", TitleBanner("FREE GAME")) ||
        !WriteBitmap(staging, "ui/tit_replay.bmp", TitleBanner("REPLAY")))
        return false;
    // The && chain stops at the first sprite that fails. Pictures with stacked frames pass the
    // height of one frame: 20, ARROW_H or FACE; the single pictures pass 0.
    return WriteSprite(staging, "ui", "keyboard", Keyboard(), 0, "") &&
           WriteSprite(staging, "ui", "levelback", Panel(), 0, "") &&
           WriteSprite(staging, "ui", "keyselect", KeyHighlight(), 0, "TRANS_COLOR") &&
           WriteSprite(staging, "ui", "cursor", TextCursor(), 20, "TRANS_COLOR", 32, {{"blink", 8, "", "AB", ""}}) &&
           WriteSprite(staging, "ui", "menu_arrow_up", ScrollArrow(true), ARROW_H, "TRANS_COLOR") &&
           WriteSprite(staging, "ui", "menu_arrow_down", ScrollArrow(false), ARROW_H, "TRANS_COLOR") &&
           WriteSprite(staging, "gfx", "pilotfaces", Faces(), FACE, "");
}

std::string PilotPagesLayoutText() {
    // Returns a std::string, so the calls below can be joined with +.
    auto key = [](const char *name, int value) { return std::string(name) + " = " + std::to_string(value) + "\n"; };
    std::string t = "\n[PILOT]\n";
    t += key("pilot_sel_dy", 17) + key("pilot_butt_x", 60) + key("pilot_butt_y", 136) + key("pilot_butt_dy", 34);
    t += key("pilot_mission_x", 300) + key("pilot_diff_x", 350) + key("pilot_stat_x", 440);
    t += key("pilot_stat_text_x", 40) + key("pilot_stat_text_y", 300) + key("pilot_stat_text_dy", 26);
    t += key("pilot_edit_x", 190) + key("pilot_edit_y", 297) + key("pilot_edit_height", 0);
    t += key("pilot_keyb_x", 150) + key("pilot_keyb_y", 300);
    // Taken from the constants that Keyboard() paints with; typing the numbers again here would
    // let the two drift apart.
    t += key("pilot_key_x", KEY_X) + key("pilot_key_y", KEY_Y) + key("pilot_key_dx", KEY_DX) +
         key("pilot_key_dy", KEY_DY) + key("pilot_keyrow_dx", KEYROW_DX);
    t += key("pilot_pilot_level_x", 0) + key("pilot_levelback_x", PANEL_X) + key("pilot_levelback_y", PANEL_Y);
    t += key("pilot_level_diff_y", 344) + key("pilot_level_y", 380) + key("pilot_level_dy", 36) +
         key("pilot_level_sel_dy", 4);
    t += "\n[HQ]\n";
    t += key("hq_sel_dy", 6) + key("hq_arrow_x", 8) + key("hq_butt_x", 40) + key("hq_butt_xx", 350);
    t += key("hq_butt_y", 128) + key("hq_butt_dy", 30);
    // The area ends at x 440 and y 554, so the arrows at x 446 stand to its right and the OK
    // position at y 566 lies below it.
    t += key("hq_area_x", 20) + key("hq_area_y", 288) + key("hq_area_sx", 420) + key("hq_area_sy", 266);
    t += key("hq_area_dy", 14) + key("hq_area_startrow", 8);
    t += key("hq_enter_x", 168) + key("hq_enter_y", 268) + key("hq_ok_x", 228) + key("hq_ok_y", 566);
    t += key("hq_down_x", 446) + key("hq_down_y", 526) + key("hq_up_x", 446) + key("hq_up_y", 292);
    t += "\n[FREEGAME]\n";
    t += key("free_sel_dy", 11) + key("free_arrow_x", 92) + key("free_butt_x", 130) + key("free_butt_y", 200);
    t += key("free_butt_dy", 44) + key("free_desc_y", 470) + key("free_desc_width", 400);
    t += key("free_mini_x", 360) + key("free_mini_y", 124) + key("free_mini_sx", 110) + key("free_mini_sy", 40);
    t += "\n[REPLAY]\n";
    t += key("replay_sel_dy", 4) + key("replay_arrow_x", 40);
    t += key("replay_selectmission_x", 40) + key("replay_selectmission_y", 132);
    t += key("replay_arrow_up_x", 440) + key("replay_arrow_up_y", 134);
    t += key("replay_arrow_down_x", 440) + key("replay_arrow_down_y", 540);
    // Nine rows of 40 from y 171 end at 531, just inside the area that spans 160 to 532; a change
    // to the count or the step needs a matching area height.
    t += key("replay_butt_x", 0) + key("replay_butt_y", 171) + key("replay_butt_dy", 40) + key("replay_butt_num", 9);
    t += key("replay_area_x", 0) + key("replay_area_y", 160) + key("replay_area_sx", 480) + key("replay_area_sy", 372);
    t += key("replay_area_topmargin", 14);
    return t;
}

}  // namespace tools
