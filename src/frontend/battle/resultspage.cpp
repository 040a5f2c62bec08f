/*
 * Picks the results page for a finished mission and formats its statistics. ResultVariant yields a
 * number that serves twice: ResultPageName turns it into the page's name, and ResultLabelName
 * appends it to each label's name. Out-of-range page and mission indices are clamped, so the table
 * lookups stay in bounds.
 */
#include "frontend/battle/resultspage.h"

#include <algorithm>
#include <cstdio>

#include "frontend/app/gamescreen.h"

namespace frontend {

namespace {

constexpr const char16_t *PAGE_NAMES[RESULT_PAGES] = {u"BAD",  u"BAD2",  u"BAD3",    u"GOOD",
                                                      u"GOOD2", u"GOOD3", u"SURVBAD", u"SURVGOOD"};

// The failure page of each campaign mission.
constexpr int MISSION_GROUPS[16] = {1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 2, 2, 2, 0, 0};

}  // namespace

const char16_t *ResultPageName(int variant) { return PAGE_NAMES[std::clamp(variant, 0, RESULT_PAGES - 1)]; }

int MissionGroup(int missionIndex) { return MISSION_GROUPS[std::clamp(missionIndex, 0, 15)]; }

int ResultVariant(int gameMode, int missionIndex, int status, bool newHiscore) {
    if (gameMode == GAME_MODE_SURVIVAL) return newHiscore ? RESULT_SURVGOOD : RESULT_SURVBAD;
    // Mission 11 is in group 2: a failure gives 2 + 0, BAD3, and status 0 gives 2 + 3, GOOD3.
    return MissionGroup(missionIndex) + (status == 0 ? RESULT_GOOD : RESULT_BAD);
}

std::string ResultLabelName(const char *prefix, int variant) { return std::string(prefix) + "_" + std::to_string(variant); }

std::string HitRatioText(int32_t hits, int32_t fired) {
    // Widened before the multiplication, as 30000000 hits * 100 would overflow 32 bits. The
    // division truncates: 2 of 3 gives 66.
    const int64_t percent = fired != 0 ? static_cast<int64_t>(hits) * 100 / fired : 0;
    char text[64];
    std::snprintf(text, sizeof text, "%d/%d  %lld%%", hits, fired, static_cast<long long>(percent));
    return text;
}

std::string MissionTimeText(int64_t seconds) {
    constexpr int64_t LAST = 99 * 3600 + 59 * 60 + 59;
    const int64_t s = std::clamp<int64_t>(seconds, 0, LAST);
    char text[16];
    // 3725 seconds become 01:02:05.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                  static_cast<int>(s % 60));
    return text;
}

}  // namespace frontend
