/*
 * Turns mission, template, weapon, background and campaign data into definition text, without
 * writing to disk. Each public function fills a DefWriter of its own from top to bottom and ends
 * in Finish, which hands back the text or, on failure, an empty string with the reason in error.
 * Values follow a key by position, so the order of the chained calls is the file format: a value
 * added or dropped shifts those after it.
 */
#include "lib/missionwriter.h"

#include "lib/defwriter.h"

namespace tools {

namespace {

void Item(DefWriter &w, const DefItem &item) {
    switch (item.kind) {
    case DefItem::INT: w.Int(item.integer); break;
    case DefItem::NUMBER: w.Number(item.number); break;
    case DefItem::TEXT: w.String(item.text); break;
    case DefItem::FLAGS: w.Flags(item.text); break;
    }
}

// A key without values gets an explicit NoValue call, since the loop below would add nothing after
// it.
void Line(DefWriter &w, const DefLine &line) {
    w.Key(line.key);
    if (line.values.empty()) w.NoValue();
    for (const DefItem &item : line.values) Item(w, item);
}

// Overwrites error on success as well as on failure, so a caller can share one string across
// several writers without meeting an old message. A null error is allowed.
std::string Finish(DefWriter &w, std::string *error) {
    std::string text = w.Text();
    if (error) *error = w.error();
    return w.ok() ? text : std::string();
}

// Puts the whole list on one key. An empty list writes no key, so an empty setting looks the same
// in the file as an absent one.
void Texts(DefWriter &w, const char *key, const std::vector<std::string> &texts) {
    if (texts.empty()) return;
    w.Key(key);
    for (const std::string &t : texts) w.String(t);
}

}  // namespace

std::string WriteMissionFile(const MissionFileData &mission, std::string *error) {
    DefWriter w;
    if (!mission.templateFiles.empty()) {
        w.Section("$$Templates");
        for (const std::string &file : mission.templateFiles) w.Key("File").String(file);
    }
    w.Section("$$Settings");
    if (mission.arrival) {
        const MissionArrival &a = *mission.arrival;
        // A constant 0 sits between the group and the three vectors and has to keep that place.
        w.Key("Arrival").String(a.name).String(a.group).Int(0);
        for (double v : a.position) w.Number(v);
        for (double v : a.forward) w.Number(v);
        for (double v : a.up) w.Number(v);
    }
    if (!mission.script.empty()) w.Key("Script").String(mission.script);
    Texts(w, "SelectableUnits", mission.selectableUnits);
    Texts(w, "SelectableShips", mission.selectableShips);
    if (!mission.defaultUnits.empty()) {
        w.Key("DefaultUnits");
        for (int32_t unit : mission.defaultUnits) w.Int(unit);
    }
    if (!mission.music.empty()) w.Key("Music").String(mission.music);
    if (!mission.weaponSystem.empty()) w.Key("WeaponSystem").String(mission.weaponSystem);
    if (!mission.background.empty()) w.Key("Background").String(mission.background);
    // Written while $$Settings is still the open section; once the ship sections begin, a key
    // would belong to a ship.
    for (const DefLine &line : mission.extraSettings) Line(w, line);
    for (const MissionShipData &ship : mission.ships) {
        w.Section(ship.ship);
        // A ship with bays 1 and 3 gets two Bay lines; one without bays gets just its phase.
        for (int32_t bay : ship.bays) w.Key("Bay").Int(bay);
        w.Key("phase").Int(ship.phase);
    }
    return Finish(w, error);
}

std::string WriteTemplateFile(const std::vector<TemplateData> &templates, std::string *error) {
    DefWriter w;
    for (const TemplateData &t : templates) {
        std::string header = t.name;
        // The first parent follows a colon, the others a comma: name "a" with parents "b" and "c"
        // gives "a:b,c".
        for (size_t i = 0; i < t.parents.size(); ++i) header += (i == 0 ? ":" : ",") + t.parents[i];
        w.Section(header);
        // A header without a key line makes no section at all: a template with nothing of its
        // own still gets a line, a "Class" without a value, which names no class.
        if (!t.className.empty()) w.Key("Class").String(t.className);
        else if (t.properties.empty()) w.Key("Class").NoValue();
        for (const DefLine &line : t.properties) Line(w, line);
    }
    return Finish(w, error);
}

std::string WriteWeaponSystemFile(const WeaponSystemData &weapons, std::string *error) {
    DefWriter w;
    w.Comment("missiles: icon, capacity, template, indicator frames (no lock, locking, locked), homing");
    w.Section("missiles");
    for (const MissileData &m : weapons.missiles) {
        w.Key(m.name).Int(m.iconFrame).Int(m.capacity).String(m.launchTemplate);
        for (int32_t frame : m.indicatorFrames) w.Int(frame);
        w.Flags(m.homing ? "TRUE" : "FALSE");
    }
    w.Comment("lasers: unused, icon, hit kind, power, lifetime, colour, reserved, indicator frame, sound");
    w.Section("lasers");
    for (const LaserData &l : weapons.lasers) {
        w.Key(l.name).Int(0).Int(l.iconFrame).Flags(l.emp ? "EMP" : "HIT").Int(l.power).Int(l.lifetime);
        // The cast makes a colour with its top bit set come out as its bit pattern, not as a
        // negative number.
        w.Hex(static_cast<uint32_t>(l.colour)).Int(l.reserved).Int(l.indicatorFrame).String(l.sound);
    }
    return Finish(w, error);
}

std::string WriteBackgroundFile(const std::vector<BackgroundSectionData> &sections, std::string *error) {
    DefWriter w;
    for (const BackgroundSectionData &s : sections) {
        w.Section(s.name);
        // An unset value writes no key, whereas a value set to 0 is written as 0.
        if (s.starNum) w.Key("StarNum").Int(*s.starNum);
        if (s.starSeed) w.Key("StarSeed").Int(*s.starSeed);
        for (const BackgroundSpriteData &sprite : s.sprites)
            w.Key(sprite.key).String(sprite.image).Int(sprite.yaw).Int(sprite.pitch).Int(sprite.halfWidth).Int(
                sprite.halfHeight);
    }
    return Finish(w, error);
}

std::string WriteCampaignPack(const std::vector<CampaignMissionData> &missions,
                              const std::vector<CampaignMessageData> &messages, std::string *error) {
    DefWriter w;
    w.Section("missions");
    // Keys count from 1, so the first mission is mission1. The numbers come from the list order
    // alone, so reordering the list renumbers the missions.
    for (size_t i = 0; i < missions.size(); ++i)
        w.Key("mission" + std::to_string(i + 1))
            .String(missions[i].title)
            .String(missions[i].text)
            .String(missions[i].missionFile);
    if (!messages.empty()) {
        w.Section("messages");
        for (const CampaignMessageData &m : messages)
            w.Key(m.key).Int(m.value).String(m.first).String(m.second).String(m.third).String(m.fourth);
    }
    return Finish(w, error);
}

}  // namespace tools
