#pragma once
// The campaign: its missions in order, each with a title, a briefing text and the mission
// definition file to load, and the pack's messages; read once from the pack file.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/ptrarray.h"

namespace engine {
class DefFile;
class FileManager;
}  // namespace engine

namespace world {

constexpr const char16_t *CAMPAIGN_PACK_FILE = u"missions/corsairpack/corsairpack.def";

struct MissionEntry {
    static constexpr int TITLE_MAX = 63, TEXT_MAX = 511, FILE_MAX = 127;

    int32_t number = 0;  // n of its key "mission<n>"
    std::string title;
    std::string text;
    std::string missionFile;  // the mission definition file, a name in the data set
};

struct PackMessage {
    static constexpr int FIRST_MAX = 63, SECOND_MAX = 127, THIRD_MAX = 31, FOURTH_MAX = 127;

    int32_t value = 0;
    std::string first, second, third, fourth;
};

class CampaignPack {
public:
    static constexpr int TEXT_BUFFER = 256;

    // Reads the pack file through the engine's file manager; without one, or without the
    // file, the pack has no missions.
    CampaignPack();
    // Reads the pack file through the given file manager.
    explicit CampaignPack(engine::FileManager &files);
    // Reads an already parsed pack file.
    explicit CampaignPack(const engine::DefFile &pack);
    ~CampaignPack();
    CampaignPack(const CampaignPack &) = delete;
    CampaignPack &operator=(const CampaignPack &) = delete;

    // The mission for a 0-based campaign position (the pilot's progress, a replay's choice):
    // positions past the end give the last mission, negative ones the first; null only when
    // the pack has no missions, and then no campaign can start.
    const MissionEntry *EntryAt(int position) const;
    // Copies value n of key in section of def into the text buffer (empty when missing, cut to
    // 255 characters); valid until the next call.
    const char *GetText(const engine::DefFile &def, const char *section, std::string_view key, int n);

    const std::string &Name() const { return name_; }
    const std::string &RaceFile() const { return raceFile_; }
    const engine::PtrArray<MissionEntry> &Missions() const { return missions_; }
    const engine::PtrArray<PackMessage> &Messages() const { return messages_; }

private:
    void Read(const engine::DefFile &pack);

    std::string name_;
    char text_[TEXT_BUFFER] = {};
    std::string raceFile_;
    engine::PtrArray<MissionEntry> missions_;
    engine::PtrArray<PackMessage> messages_;
};

}  // namespace world
