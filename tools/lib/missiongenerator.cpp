/*
 * Turns the campaign's mission plans into game files below a staging folder. FromPlan expands a
 * plan into a SampleMission: file names, the filtered weapon list and the data of the definition
 * file. GenerateSampleMissions then compiles each script and passes the rest through the writers
 * of missionwriter.h, stopping at the first failure. The missions are built once and kept in
 * function-local statics, which the pack lists and the generator both read, so the names in the
 * pack match the files written.
 */
#include "lib/missiongenerator.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "lib/datasetgenerators.h"
#include "lib/missioncompiler.h"
#include "lib/missiongenerator_local.h"

#ifndef MORVANE_SOURCE_TREE
#define MORVANE_SOURCE_TREE "."
#endif

namespace tools {

using namespace campaign;

namespace {

constexpr const char *PACK_FOLDER = "missions\\corsairpack\\scenes\\";

// The weapon-system file of a mission: the laser gun and the weapons it offers, in catalogue
// order.
WeaponSystemData MissionWeapons(const std::vector<std::string> &units) {
    const WeaponSystemData all = SampleWeaponSystem();
    auto offered = [&](const std::string &name) {
        // The laser gun is kept even when the plan does not list it.
        if (name == "lasergun") return true;
        for (const std::string &u : units)
            if (u == name) return true;
        return false;
    };
    // The catalogue is walked rather than the unit list, so a unit named twice does not double its
    // weapon, and a name without a catalogue entry adds nothing.
    WeaponSystemData w;
    for (const MissileData &m : all.missiles)
        if (offered(m.name)) w.missiles.push_back(m);
    for (const LaserData &l : all.lasers)
        if (offered(l.name)) w.lasers.push_back(l);
    return w;
}

SampleMission FromPlan(const MissionPlan &plan) {
    const std::string folder = PACK_FOLDER + plan.folder + "\\";
    SampleMission m;
    m.missionFile = folder + plan.name + ".def";
    m.scriptFile = folder + plan.name + ".nbc";
    m.templateFile = folder + "templates.def";
    m.weaponFile = folder + "weapons.def";
    m.backgroundFile = folder + "background.def";
    m.title = plan.title;
    m.briefing = plan.briefing;
    m.templates = plan.templates;
    m.weapons = MissionWeapons(plan.units);
    m.backgrounds = plan.backgrounds;
    MissionFileData &d = m.data;
    d.templateFiles = {SAMPLE_TEMPLATE_FILE, m.templateFile};
    d.arrival = plan.arrival;
    d.script = m.scriptFile;
    d.selectableUnits = plan.units;
    // Taken from the same rows as d.ships, so each selectable name also gets its own section in
    // the mission file.
    for (const MissionShipData &s : plan.ships) d.selectableShips.push_back(s.ship);
    d.ships = plan.ships;
    d.defaultUnits = plan.defaultUnits;
    d.music = plan.music;
    d.weaponSystem = m.weaponFile;
    d.background = m.backgroundFile;
    return m;
}

std::string Slashed(std::string name) {
    for (char &c : name)
        if (c == '\\') c = '/';
    return name;
}

bool ReadFile(const std::filesystem::path &path, std::string &out) {
    // Binary mode keeps the line ends as they are on disk. An existing but empty file counts as
    // read.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return static_cast<bool>(in) || in.eof();
}

}  // namespace

const std::vector<SampleMission> &SampleMissions() {
    // Built on the first call and unchanged afterwards, so the pointers GenerateSampleMissions
    // collects stay valid.
    static const std::vector<SampleMission> missions = [] {
        std::vector<SampleMission> list;
        for (const MissionPlan &plan : CampaignPlans()) list.push_back(FromPlan(plan));
        return list;
    }();
    return missions;
}

const SampleMission &SurvivalMission() {
    static const SampleMission mission = FromPlan(SurvivalPlan());
    return mission;
}

std::vector<CampaignMissionData> SampleCampaign() {
    std::vector<CampaignMissionData> list;
    for (const SampleMission &m : SampleMissions()) list.push_back({m.title, m.briefing, m.missionFile});
    return list;
}

std::vector<CampaignMessageData> SampleCampaignMessages() {
    std::vector<CampaignMessageData> list;
    const std::vector<MissionPlan> &plans = CampaignPlans();
    // The mission number is the index plus one: the e-mails of plans[0] get 1, matching the key
    // mission1 that WriteCampaignPack writes.
    for (size_t i = 0; i < plans.size(); ++i)
        for (const Email &e : plans[i].emails)
            list.push_back({static_cast<int32_t>(i + 1), e.from, e.subject, e.date, e.body});
    return list;
}

std::filesystem::path SampleScriptSourceFolder() { return std::filesystem::path(MORVANE_SOURCE_TREE) / "data" / "archive"; }

bool GenerateSampleMissions(const std::filesystem::path &staging) {
    std::string error;
    // The text argument is produced before this body runs, so error already holds the outcome of
    // the writer that made it. An empty text is refused even without an error.
    auto write = [&](const std::string &name, const std::string &text) {
        if (!error.empty() || text.empty()) {
            std::fprintf(stderr, "sample missions: %s: %s\n", name.c_str(), error.empty() ? "empty" : error.c_str());
            return false;
        }
        return WriteStagedFile(staging, name, text);
    };
    auto compile = [&](const SampleMission &m) {
        // Swaps the four characters of ".nbc" for the source extension, so a script file name must
        // keep an extension of that length.
        std::string source = m.scriptFile.substr(0, m.scriptFile.size() - 4) + MISSION_SOURCE_EXTENSION;
        std::string text;
        if (!ReadFile(staging / Slashed(source), text) && !ReadFile(SampleScriptSourceFolder() / Slashed(source), text)) {
            std::fprintf(stderr, "sample missions: no script source %s\n", source.c_str());
            return false;
        }
        const CompiledMissionScript script = CompileMissionScript(text, Slashed(source));
        if (!script.ok) {
            std::fprintf(stderr, "sample missions: %s\n", script.error.c_str());
            return false;
        }
        // Built from an iterator pair, so zero bytes in the compiled script are kept.
        return WriteStagedFile(staging, m.scriptFile, std::string(script.bytes.begin(), script.bytes.end()));
    };
    std::vector<const SampleMission *> all;
    for (const SampleMission &m : SampleMissions()) all.push_back(&m);
    all.push_back(&SurvivalMission());
    for (const SampleMission *m : all) {
        // Files written before a failure stay in the staging folder.
        if (!compile(*m) || !write(m->missionFile, WriteMissionFile(m->data, &error)) ||
            !write(m->templateFile, WriteTemplateFile(m->templates, &error)) ||
            !write(m->weaponFile, WriteWeaponSystemFile(m->weapons, &error)) ||
            !write(m->backgroundFile, WriteBackgroundFile(m->backgrounds, &error)))
            return false;
    }
    return write(SAMPLE_TEMPLATE_FILE, WriteTemplateFile(SampleTemplates(), &error)) &&
           write(SAMPLE_PACK_FILE, WriteCampaignPack(SampleCampaign(), SampleCampaignMessages(), &error));
}

}  // namespace tools
