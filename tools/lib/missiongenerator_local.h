#pragma once
// Helpers shared by the campaign's generator files: key lines of templates and the mission
// tables the generator writes.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "lib/missiongenerator.h"

namespace tools::campaign {

inline DefLine Ints(std::string key, std::initializer_list<int32_t> values) {
    DefLine line{std::move(key), {}};
    for (int32_t v : values) line.values.push_back(DefItem::Int(v));
    return line;
}

inline DefLine Numbers(std::string key, std::initializer_list<double> values) {
    DefLine line{std::move(key), {}};
    for (double v : values) line.values.push_back(DefItem::Number(v));
    return line;
}

inline DefLine Text(std::string key, std::string value) { return {std::move(key), {DefItem::Text(std::move(value))}}; }
inline DefLine Flag(std::string key, std::string value) { return {std::move(key), {DefItem::Flags(std::move(value))}}; }

// The three levels of a generated model kind, switched at 300, 900 and 4000 world units.
inline DefLine Model(const std::string &kind, int32_t collisionLod = -1) {
    return {"Model",
            {DefItem::Text(kind + "_near.y3d"), DefItem::Number(300), DefItem::Text(kind + "_mid.y3d"),
             DefItem::Number(900), DefItem::Text(kind + "_far.y3d"), DefItem::Number(4000), DefItem::Int(1),
             DefItem::Int(collisionLod)}};
}

// One e-mail of headquarters before a mission.
struct Email {
    std::string from, subject, date, body;
};

// A mission as the campaign tables describe it; the generator turns it into its files.
struct MissionPlan {
    std::string folder;  // "m1" .. "m16", "freegame"
    std::string name;    // file stem: "m1", "free_m1"
    std::string title, briefing;
    std::vector<MissionShipData> ships;  // up to four, the hangar's rows
    std::vector<std::string> units;      // weapon names offered, in hangar order
    std::vector<int32_t> defaultUnits;   // 1-based positions in units
    MissionArrival arrival;
    std::string music;
    std::vector<TemplateData> templates;               // the mission's own
    std::vector<BackgroundSectionData> backgrounds;    // sections its script loads
    std::vector<Email> emails;                         // before the mission
};

// The campaign's sixteen plans in order, and the survival plan.
const std::vector<MissionPlan> &CampaignPlans();
const MissionPlan &SurvivalPlan();

}  // namespace tools::campaign
