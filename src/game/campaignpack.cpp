#include "game/campaignpack.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "engine/files/deffile.h"
#include "engine/files/filemanager.h"

namespace world {

namespace {

constexpr const char *PACK_NAME = "Corsair Pack";
constexpr const char *RACE_FILE = "missions/corsairpack/races.def";

std::string Cut(const char *text, int max) {
    std::string s = text ? text : "";
    if (static_cast<int>(s.size()) > max) s.resize(static_cast<size_t>(max));
    return s;
}

std::string TextOf(const engine::DefKey &key, int index, int max) {
    const engine::DefValue *v = key.GetValue(index);
    return Cut(v ? v->AsString("") : "", max);
}

}  // namespace

CampaignPack::CampaignPack() : name_(PACK_NAME), raceFile_(RACE_FILE) {
    engine::DefFile pack;
    pack.Load(CAMPAIGN_PACK_FILE);
    Read(pack);
}

CampaignPack::CampaignPack(engine::FileManager &files) : name_(PACK_NAME), raceFile_(RACE_FILE) {
    engine::DefFile pack;
    pack.Load(files, CAMPAIGN_PACK_FILE);
    Read(pack);
}

CampaignPack::CampaignPack(const engine::DefFile &pack) : name_(PACK_NAME), raceFile_(RACE_FILE) { Read(pack); }

CampaignPack::~CampaignPack() = default;

void CampaignPack::Read(const engine::DefFile &pack) {
    // The keys are counted in the first occurrence, then looked up by number, so "mission3"
    // written before "mission1" still comes third. A key that is missing (named otherwise)
    // or names no mission file makes no entry: there would be nothing to load.
    if (const engine::DefSection *missions = pack.FindSection("missions")) {
        const engine::DefOccurrence *first = missions->GetOccurrence(0);
        const int count = first ? static_cast<int>(first->keys.size()) : 0;
        // The first key of each name, by its name in lower case: a pack of many keys is read
        // in one pass instead of one walk over the keys per mission.
        std::unordered_map<std::string, const engine::DefKey *> keys;
        for (int i = 0; i < count; ++i) {
            std::string name = first->keys[static_cast<size_t>(i)]->name;
            for (char &c : name)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
            keys.try_emplace(std::move(name), first->keys[static_cast<size_t>(i)].get());
        }
        for (int n = 1; n <= count; ++n) {
            const auto found = keys.find("mission" + std::to_string(n));
            if (found == keys.end()) continue;
            const engine::DefKey *key = found->second;
            auto entry = std::make_unique<MissionEntry>();
            entry->number = n;
            entry->title = TextOf(*key, 0, MissionEntry::TITLE_MAX);
            entry->text = TextOf(*key, 1, MissionEntry::TEXT_MAX);
            entry->missionFile = TextOf(*key, 2, MissionEntry::FILE_MAX);
            if (entry->missionFile.empty()) continue;
            missions_.Add(entry.release());
        }
    }
    if (const engine::DefSection *messages = pack.FindSection("messages")) {
        for (const auto &occurrence : messages->Occurrences()) {
            for (const auto &key : occurrence->keys) {
                auto message = std::make_unique<PackMessage>();
                const engine::DefValue *v = key->GetValue(0);
                message->value = v ? v->AsInt(0) : 0;
                message->first = TextOf(*key, 1, PackMessage::FIRST_MAX);
                message->second = TextOf(*key, 2, PackMessage::SECOND_MAX);
                message->third = TextOf(*key, 3, PackMessage::THIRD_MAX);
                message->fourth = TextOf(*key, 4, PackMessage::FOURTH_MAX);
                messages_.Add(message.release());
            }
        }
    }
}

const MissionEntry *CampaignPack::EntryAt(int position) const {
    if (missions_.Count() == 0) return nullptr;
    return missions_[std::clamp(position, 0, missions_.Count() - 1)];
}

const char *CampaignPack::GetText(const engine::DefFile &def, const char *section, std::string_view key, int n) {
    const std::string text = Cut(def.GetString("", key, section, 0, n), TEXT_BUFFER - 1);
    std::memcpy(text_, text.c_str(), text.size() + 1);
    return text_;
}

}  // namespace world
