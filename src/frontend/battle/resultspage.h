#pragma once
// The results page that ends a mission: which page of "menu3/gamemenu2.def" fits the game
// mode, the mission and the outcome, and the texts of its statistics labels.

#include <cstdint>
#include <string>

namespace frontend {

inline constexpr const char16_t *RESULTS_PAGE_FILE = u"menu3/gamemenu2.def";
inline constexpr int RESULTS_Z = 1500;

// The page variants, indexed as the page names below.
enum ResultPage : int {
    RESULT_BAD = 0,
    RESULT_BAD2 = 1,
    RESULT_BAD3 = 2,
    RESULT_GOOD = 3,
    RESULT_GOOD2 = 4,
    RESULT_GOOD3 = 5,
    RESULT_SURVBAD = 6,
    RESULT_SURVGOOD = 7,
    RESULT_PAGES = 8,
};
// "BAD", "BAD2", "BAD3", "GOOD", "GOOD2", "GOOD3", "SURVBAD", "SURVGOOD".
const char16_t *ResultPageName(int variant);

// The failure page (0 to 2) of a campaign mission; an index outside the 16 campaign missions
// takes the nearest one.
int MissionGroup(int missionIndex);
// The variant for a finished mission: survival 7 on a new hiscore, else 6; the other modes the
// mission's group, plus 3 for status 0 (success).
int ResultVariant(int gameMode, int missionIndex, int status, bool newHiscore);

// "<prefix>_<variant>", the name of a label on the variant's page ("SCORE_3").
std::string ResultLabelName(const char *prefix, int variant);
// "hits/fired  percent%" (integer percentage, 0 when nothing was fired).
std::string HitRatioText(int32_t hits, int32_t fired);
// "HH:MM:SS" of a number of seconds: a negative time shows 00:00:00, one of 100 hours or
// more 99:59:59.
std::string MissionTimeText(int64_t seconds);

}  // namespace frontend
