#pragma once
// Writers of the mission world's definition files, in the syntax the game's parser reads (on
// DefWriter): mission files, template files, weapon-system files, background files and the
// campaign pack. Each returns the file's text; error() of the DefWriter behind it is passed on.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools {

// One value of a key line, written in the form that reads back as the same type.
struct DefItem {
    enum Kind { INT, NUMBER, TEXT, FLAGS };
    Kind kind = INT;
    int32_t integer = 0;
    double number = 0.0;  // rounded to 16.16 when written
    std::string text;     // TEXT: the string; FLAGS: constant names joined by '|'

    static DefItem Int(int32_t v) { return {INT, v, 0.0, {}}; }
    static DefItem Number(double v) { return {NUMBER, 0, v, {}}; }
    static DefItem Text(std::string v) { return {TEXT, 0, 0.0, std::move(v)}; }
    static DefItem Flags(std::string v) { return {FLAGS, 0, 0.0, std::move(v)}; }
};

struct DefLine {
    std::string key;
    std::vector<DefItem> values;
};

// ---- mission files ----

struct MissionArrival {
    std::string name = "ThePlayer";
    std::string group;
    double position[3] = {};                // world units
    double forward[3] = {0.0, 0.0, 1.0};    // unit vectors
    double up[3] = {0.0, -1.0, 0.0};
};

// What the hangar reads of one offered ship: a section of the mission file named by its
// template, with "Bay" three times (1-based weapon-list positions, 0 none) and "phase".
struct MissionShipData {
    std::string ship;
    int32_t bays[3] = {1, 2, 0};
    int32_t phase = 1;  // 1 selectable, 0 listed but locked
};

struct MissionFileData {
    std::vector<std::string> templateFiles;   // "$$Templates", one "File" line each
    std::optional<MissionArrival> arrival;    // none: no "Arrival" key
    std::string script;                       // compiled script; empty: no "Script" key
    std::vector<std::string> selectableUnits; // weapon names
    std::vector<std::string> selectableShips; // template names
    std::vector<int32_t> defaultUnits;        // 1-based positions in the weapon list, 0 none
    std::string music, weaponSystem, background;
    std::vector<DefLine> extraSettings;       // further "$$Settings" keys, as given
    std::vector<MissionShipData> ships;       // sections after "$$Settings", in order
};

std::string WriteMissionFile(const MissionFileData &mission, std::string *error = nullptr);

// ---- template files ----

struct TemplateData {
    std::string name;
    std::vector<std::string> parents;  // written as "name:parent1,parent2"
    std::string className;             // "Class" key; empty: none
    std::vector<DefLine> properties;   // property name and values, in order
};

// A template without class and properties is written with a "Class" line without a value, so
// that its section exists.
std::string WriteTemplateFile(const std::vector<TemplateData> &templates, std::string *error = nullptr);

// ---- weapon-system files ----

struct MissileData {
    std::string name;
    int32_t iconFrame = 0;
    int32_t capacity = 0;
    std::string launchTemplate;  // "SMARTBOMB" for the smart bomb
    int32_t indicatorFrames[3] = {};
    bool homing = false;         // written as TRUE or FALSE
};

struct LaserData {
    std::string name;
    int32_t iconFrame = 0;
    bool emp = false;  // written as EMP, else HIT
    int32_t power = 0;
    int32_t lifetime = 0;
    int32_t colour = 0;
    int32_t reserved = 0;
    int32_t indicatorFrame = 0;
    std::string sound;
};

struct WeaponSystemData {
    std::vector<MissileData> missiles;
    std::vector<LaserData> lasers;
};

std::string WriteWeaponSystemFile(const WeaponSystemData &weapons, std::string *error = nullptr);

// ---- background files ----

struct BackgroundSpriteData {
    std::string key;    // any name but "StarNum" and "StarSeed", unique in its section
    std::string image;  // at most 99 characters
    int32_t yaw = 0, pitch = 0, halfWidth = 0, halfHeight = 0;  // angle units
};

struct BackgroundSectionData {
    std::string name;
    std::optional<int32_t> starNum, starSeed;
    std::vector<BackgroundSpriteData> sprites;
};

std::string WriteBackgroundFile(const std::vector<BackgroundSectionData> &sections, std::string *error = nullptr);

// ---- the campaign pack ----

struct CampaignMissionData {
    std::string title, text, missionFile;  // written as "mission<n>", n from 1
};

struct CampaignMessageData {
    int32_t value = 0;
    std::string first, second, third, fourth;
    std::string key = "Message";  // the key of its line
};

std::string WriteCampaignPack(const std::vector<CampaignMissionData> &missions,
                              const std::vector<CampaignMessageData> &messages, std::string *error = nullptr);

}  // namespace tools
