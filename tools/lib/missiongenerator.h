#pragma once
// The sample campaign of the data set: the pack file, two missions with their compiled
// scripts, the template file their objects come from, the weapon system and the background.

#include <filesystem>
#include <string>
#include <vector>

#include "lib/missionwriter.h"

namespace tools {

// Names in the data set, as the mission files write them.
constexpr const char *SAMPLE_PACK_FILE = "missions\\corsairpack\\corsairpack.def";
constexpr const char *SAMPLE_TEMPLATE_FILE = "missions\\corsairpack\\templates\\objects.def";
constexpr const char *SAMPLE_WEAPON_FILE = "missions\\corsairpack\\weapons.def";
constexpr const char *SAMPLE_BACKGROUND_FILE = "missions\\corsairpack\\backgrounds.def";

// The missions of the sample campaign, in order.
struct SampleMission {
    std::string missionFile;  // the mission definition file
    std::string scriptFile;   // its compiled script
    std::string scriptText;   // the script's source (tools/missionc.md)
    MissionFileData data;
};
const std::vector<SampleMission> &SampleMissions();

// The sample templates: one per class of the object factory, and templates built on them.
std::vector<TemplateData> SampleTemplates();
// "lasergun", two more lasers (the second an EMP laser) and three missiles (homing, not
// homing, and the smart bomb).
WeaponSystemData SampleWeaponSystem();
std::vector<BackgroundSectionData> SampleBackgrounds();
std::vector<CampaignMissionData> SampleCampaign();
std::vector<CampaignMessageData> SampleCampaignMessages();

// Writes every file above below staging; false when one cannot be written or assembled.
bool GenerateSampleMissions(const std::filesystem::path &staging);

}  // namespace tools
