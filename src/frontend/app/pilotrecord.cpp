/*
 * Gives the rest of the program index access to a pilot's named fields and keeps their arithmetic
 * from wrapping. Field turns an index into a reference to the member, and the counter methods work
 * through that reference. Sums are formed in 64 bits and pass through Saturate before they are
 * stored, so a result stays within 0 and INT32_MAX.
 */
#include "frontend/app/pilotrecord.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace frontend {

namespace {

// The fields in index order from 4: the record's layout is part of the game's numbering.
int32_t PilotRecord::*const kFieldTable[] = {
    &PilotRecord::Mission,      &PilotRecord::Difficulty,        &PilotRecord::MissionsPlayed,
    &PilotRecord::MissionsCompleted, &PilotRecord::MissionsFailed, &PilotRecord::ShipsLost,
    &PilotRecord::PlayTime,     &PilotRecord::LasersFired,       &PilotRecord::MissilesFired,
    &PilotRecord::LaserHits,    &PilotRecord::MissileHits,       &PilotRecord::LaserKills,
    &PilotRecord::MissileKills, &PilotRecord::Replays,           &PilotRecord::MissionTime,
};
constexpr int kFirstCount = PILOT_MISSION_COUNTS;
constexpr int kLastCount = PILOT_MISSION_COUNTS + 5;
// Indices 4 to 18 need 15 entries here; a field added on one side alone stops the build.
static_assert(sizeof(kFieldTable) / sizeof(kFieldTable[0]) == kFirstCount - PILOT_FIRST_FIELD);

int32_t Saturate(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace

void PilotRecord::SetName(const char *name) {
    std::memset(Name, 0, sizeof(Name));
    if (name) std::strncpy(Name, name, PILOT_NAME_SIZE - 1);
}

int32_t &PilotRecord::Field(int index) {
    // Index 4 is entry 0 and 18 is entry 14; from 19 on the six mission counts take over.
    if (index < kFirstCount) return this->*kFieldTable[index - PILOT_FIRST_FIELD];
    if (index <= kLastCount) return MissionCounts[index - kFirstCount];
    switch (index) {
    case PILOT_TOTAL_SCORE: return TotalScore;
    case PILOT_SCORE: return Score;
    case PILOT_LIVES: return Lives;
    default: return Hiscore;
    }
}

int32_t PilotRecord::Field(int index) const { return const_cast<PilotRecord *>(this)->Field(index); }

void PilotRecord::AddToCounter(int index, int64_t amount) {
    int32_t &field = Field(index);
    field = Saturate(static_cast<int64_t>(field) + amount);
}

void PilotRecord::CountStatistic(int index, int64_t n) {
    AddToCounter(index, n);
    // The mission count lies 8 above its total: 13 - 11 + 19 = 21.
    AddToCounter(index - PILOT_LASERS_FIRED + PILOT_MISSION_COUNTS, n);
}

void PilotRecord::AddScore(int64_t delta) { Score = Saturate(static_cast<int64_t>(Score) + delta); }

void PilotRecord::BookMissionTime(int64_t frames, int64_t tickMs) {
    // Both factors held to 31 bits: their product fits in 64.
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    // The division drops the part second: 999 ticks of 35 ms are 34965 ms, booked as 34 seconds.
    const int64_t seconds = std::clamp<int64_t>(frames, 0, kMax) * std::clamp<int64_t>(tickMs, 0, kMax) / 1000;
    MissionTime = Saturate(seconds);
    AddToCounter(PILOT_PLAY_TIME, seconds);
}

}  // namespace frontend
