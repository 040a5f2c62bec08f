#pragma once
// A pilot profile: a name and 25 signed 32-bit fields that the whole game addresses by index
// (the name takes indices 0 to 3, the fields 4 to 28), and the owning list of profiles.

#include <cstdint>

#include "engine/core/ptrarray.h"

namespace frontend {

// Field indices of a pilot record.
enum PilotField : int {
    PILOT_MISSION = 4,             // campaign progress: the next campaign mission, 0..15
    PILOT_DIFFICULTY = 5,          // 0 easy, 1 normal, 2 hard
    PILOT_MISSIONS_PLAYED = 6,     // campaign battle starts
    PILOT_MISSIONS_COMPLETED = 7,  // campaign successes
    PILOT_MISSIONS_FAILED = 8,     // campaign results with status 2
    PILOT_SHIPS_LOST = 9,          // campaign results with status 1
    PILOT_PLAY_TIME = 10,          // seconds played, every mode
    PILOT_LASERS_FIRED = 11,       // the six totals 11..16
    PILOT_MISSILES_FIRED = 12,
    PILOT_LASER_HITS = 13,
    PILOT_MISSILE_HITS = 14,
    PILOT_LASER_KILLS = 15,
    PILOT_MISSILE_KILLS = 16,
    PILOT_REPLAYS = 17,            // 17..27 are not kept in the settings file
    PILOT_MISSION_TIME = 18,
    PILOT_MISSION_COUNTS = 19,     // 19..24: the six counters of 11..16 for the current mission
    PILOT_TOTAL_SCORE = 25,
    PILOT_SCORE = 26,
    PILOT_LIVES = 27,
    PILOT_HISCORE = 28,
    PILOT_FIRST_FIELD = 4,
    PILOT_LAST_FIELD = 28,
};

constexpr int PILOT_NAME_SIZE = 16;     // 15 characters and the terminating zero
constexpr int PILOT_MISSION_LAST = 15;  // the last campaign mission index
constexpr int PILOT_DIFFICULTY_LAST = 2;

struct PilotRecord {
    char Name[PILOT_NAME_SIZE] = {};
    int32_t Mission = 0;
    int32_t Difficulty = 0;
    int32_t MissionsPlayed = 0;
    int32_t MissionsCompleted = 0;
    int32_t MissionsFailed = 0;
    int32_t ShipsLost = 0;
    int32_t PlayTime = 0;
    int32_t LasersFired = 0;
    int32_t MissilesFired = 0;
    int32_t LaserHits = 0;
    int32_t MissileHits = 0;
    int32_t LaserKills = 0;
    int32_t MissileKills = 0;
    int32_t Replays = 0;
    int32_t MissionTime = 0;
    int32_t MissionCounts[6] = {};
    int32_t TotalScore = 0;
    int32_t Score = 0;
    int32_t Lives = 0;
    int32_t Hiscore = 0;

    // A record with every field 0 and the name cut to 15 characters (null: empty).
    PilotRecord() = default;
    explicit PilotRecord(const char *name) { SetName(name); }
    void SetName(const char *name);

    // The field of index 4..28; callers pass an index in that range.
    int32_t &Field(int index);
    int32_t Field(int index) const;
    static bool IsField(int index) { return index >= PILOT_FIRST_FIELD && index <= PILOT_LAST_FIELD; }

    // Adds amount to a counter field, stopping at INT32_MAX going up and at 0 going down
    // instead of wrapping.
    void AddToCounter(int index, int64_t amount);
    // One of the six statistics 11..16: adds n to the total and to its count for the current
    // mission (19..24), both saturating.
    void CountStatistic(int index, int64_t n);
    // The mission's score changes by delta and stays at 0 or above (and below INT32_MAX).
    void AddScore(int64_t delta);
    // The mission lasted frames ticks of tickMs milliseconds: MissionTime = its whole seconds,
    // PlayTime += them; computed in 64 bits, saturating.
    void BookMissionTime(int64_t frames, int64_t tickMs);
};

// The owning list of pilot records: Push appends and returns the index (growing to
// capacity + capacity / 4 + 2 when full), FreeAll deletes every record and the storage.
class PilotVector {
public:
    int Push(PilotRecord *record) { return records_.Add(record); }
    void FreeAll() { records_.Clear(); }
    int Count() const { return records_.Count(); }
    int Capacity() const { return records_.Capacity(); }
    // Callers pass 0 <= i < Count().
    PilotRecord *operator[](int i) const { return records_[i]; }
    PilotRecord *const *begin() const { return records_.begin(); }
    PilotRecord *const *end() const { return records_.end(); }

private:
    engine::PtrArray<PilotRecord> records_{true};
};

}  // namespace frontend
