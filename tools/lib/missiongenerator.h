#pragma once
// The sample campaign of the data set: the pack file with its sixteen missions and their
// e-mails, the survival mission, and for each mission its definition file, its own template,
// weapon-system and background files. The scripts are sources below data/archive (".msc",
// compiled by the data-set builder); GenerateSampleMissions compiles them too, so that a folder
// it writes is complete on its own.

#include <filesystem>
#include <string>
#include <vector>

#include "lib/missionwriter.h"

namespace tools {

// Names in the data set, as the mission files write them.
constexpr const char *SAMPLE_PACK_FILE = "missions\\corsairpack\\corsairpack.def";
// The templates every mission shares (the ship classes and their kinds); each mission adds
// its own file after it.
constexpr const char *SAMPLE_TEMPLATE_FILE = "missions\\corsairpack\\templates\\objects.def";
constexpr const char *SURVIVAL_MISSION_FILE = "missions\\corsairpack\\scenes\\freegame\\free_m1.def";

// One mission of the data set with every file of its own.
struct SampleMission {
    std::string missionFile;     // the mission definition file
    std::string scriptFile;      // its compiled script (the source is the same name with ".msc")
    std::string templateFile;    // the mission's own templates, after SAMPLE_TEMPLATE_FILE
    std::string weaponFile;      // its weapon-system file
    std::string backgroundFile;  // its background file
    std::string title;           // the campaign's title and briefing of the mission
    std::string briefing;
    MissionFileData data;
    std::vector<TemplateData> templates;  // the mission's own templates
    WeaponSystemData weapons;
    std::vector<BackgroundSectionData> backgrounds;
};

// The sixteen campaign missions, in campaign order.
const std::vector<SampleMission> &SampleMissions();
// The survival mission (SURVIVAL_MISSION_FILE).
const SampleMission &SurvivalMission();

// The shared templates: the player ships of every hull the cockpit knows, fighters, capital
// ships, asteroids, mines, missiles, pick-ups and triggers; every class of the object factory.
std::vector<TemplateData> SampleTemplates();
// Every weapon a mission may offer: "lasergun", two more lasers (the second an EMP laser) and
// three missiles (homing, not homing, and the smart bomb).
WeaponSystemData SampleWeaponSystem();

// The pack file's lists. Each message record is one e-mail of headquarters: value the campaign
// mission (1-based) that it comes before, then the sender ("Name <address>"), the subject, the
// date and the body; '%' in a text stands for the pilot's name.
std::vector<CampaignMissionData> SampleCampaign();
std::vector<CampaignMessageData> SampleCampaignMessages();

// The folder below which the mission-script sources live (the source tree's data/archive).
std::filesystem::path SampleScriptSourceFolder();

// Writes every file above below staging, and compiles each mission's script source (taken from
// staging when the builder has copied it there, else from SampleScriptSourceFolder()); false
// when one cannot be written or compiled.
bool GenerateSampleMissions(const std::filesystem::path &staging);

}  // namespace tools
