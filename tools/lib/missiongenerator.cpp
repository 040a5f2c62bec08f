#include "lib/missiongenerator.h"

#include <cstdio>

#include "lib/datasetgenerators.h"
#include "lib/missioncompiler.h"

namespace tools {

namespace {

DefLine Ints(std::string key, std::initializer_list<int32_t> values) {
    DefLine line{std::move(key), {}};
    for (int32_t v : values) line.values.push_back(DefItem::Int(v));
    return line;
}

DefLine Numbers(std::string key, std::initializer_list<double> values) {
    DefLine line{std::move(key), {}};
    for (double v : values) line.values.push_back(DefItem::Number(v));
    return line;
}

DefLine Text(std::string key, std::string value) { return {std::move(key), {DefItem::Text(std::move(value))}}; }

// The three levels of a generated model kind, switched at 300, 900 and 4000 world units.
DefLine Model(const std::string &kind, int32_t collisionLod = -1) {
    return {"Model",
            {DefItem::Text(kind + "_near.y3d"), DefItem::Number(300), DefItem::Text(kind + "_mid.y3d"),
             DefItem::Number(900), DefItem::Text(kind + "_far.y3d"), DefItem::Number(4000), DefItem::Int(1),
             DefItem::Int(collisionLod)}};
}

// A script whose "Init" counts the starts since its globals were last reset and whose
// "Done_GetStatus" reports success.
std::string SampleScript() {
    return "int starts;\n"
           "\n"
           "void Init() {\n"
           "    starts = starts + 1;\n"
           "}\n"
           "\n"
           "int Done_GetStatus() {\n"
           "    return 0;\n"
           "}\n";
}

MissionFileData SampleMissionData(const std::string &script, double z) {
    MissionFileData m;
    m.templateFiles = {SAMPLE_TEMPLATE_FILE};
    MissionArrival arrival;
    arrival.name = "ThePlayer";
    arrival.group = "Corsairs";
    arrival.position[0] = 0;
    arrival.position[1] = 0;
    arrival.position[2] = z;
    m.arrival = arrival;
    m.script = script;
    m.selectableUnits = {"Viper", "Hornet", "SmartBomb", "Pulse", "Ion"};
    m.selectableShips = {"PlayerShip"};
    m.defaultUnits = {1, 4, 2};
    m.music = "music\\m2title.xm";
    m.weaponSystem = SAMPLE_WEAPON_FILE;
    m.background = SAMPLE_BACKGROUND_FILE;
    return m;
}

}  // namespace

const std::vector<SampleMission> &SampleMissions() {
    static const std::vector<SampleMission> missions = [] {
        std::vector<SampleMission> list;
        for (int n = 1; n <= 2; ++n) {
            const std::string folder = "missions\\corsairpack\\scenes\\m" + std::to_string(n) + "\\";
            const std::string script = folder + "m" + std::to_string(n) + ".nbc";
            list.push_back({folder + "m" + std::to_string(n) + ".def", script,
                            SampleScript(), SampleMissionData(script, -500.0 * n)});
        }
        return list;
    }();
    return missions;
}

std::vector<TemplateData> SampleTemplates() {
    std::vector<TemplateData> t;
    t.push_back({"Asteroid", {}, "KXAsteroid",
                 {Model("asteroid1", 0), Ints("MaxHull", {400}), Numbers("Rotation", {1.5, 0.5, 0}),
                  Ints("RadarColor", {0x8410})}});
    t.push_back({"Fighter", {}, "KXFighter",
                 {Model("fighter_a", 0), Ints("MaxShield", {100}), Ints("MaxHull", {80}), Numbers("MaxSpeed", {12}),
                  Numbers("Accel", {0.5}), Ints("MaxDx", {24}), Ints("MaxDz", {32}), Ints("FireRate", {12}),
                  Ints("GunNum", {2}), {"FireMode", {DefItem::Flags("FIREMODE2")}}, Ints("LTTL", {40}),
                  Ints("LaserPower", {10}), Ints("RadarColor", {0xF800})}});
    t.push_back({"Red", {}, "", {Text("Group", "Pirates"), Text("EnemyGroup", "Corsairs")}});
    t.push_back({"Raider", {"Fighter", "Red"}, "", {Ints("MaxShield", {120}), Text("Name", "Raider")}});
    t.push_back({"PlayerShip", {}, "KXPlayer",
                 {Model("player", 0), Ints("MaxShield", {200}), Ints("MaxHull", {150}), Ints("MaxSystem", {100}),
                  Numbers("MaxSpeed", {14}), Numbers("Accel", {0.75}), Ints("MaxDx", {32}), Ints("MaxDz", {40}),
                  Ints("FireRate", {8}), Ints("GunNum", {2}), {"FireMode", {DefItem::Flags("FIREMODE2")}},
                  Ints("LTTL", {50}), Ints("LaserPower", {12}), Ints("ShieldCharge", {1}),
                  Ints("MissileCapacity", {8}), Ints("LockTime", {60}), Ints("UnlockTime", {30}),
                  {"HasSecondaryWeaponBay", {DefItem::Flags("TRUE")}}, Text("Cockpit", "ui\\cockpit.def"),
                  Text("DescName", "Corsair")}});
    t.push_back({"CapitalShip", {}, "KXCapitalShip",
                 {Model("capital", 0), Ints("MaxShield", {2000}), Ints("MaxHull", {3000}), Numbers("MaxSpeed", {2}),
                  Ints("RadarColor", {0xFFE0})}});
    t.push_back({"Missile", {}, "KXRocket",
                 {Model("rocket"), Numbers("MaxSpeed", {30}), Numbers("Accel", {2}), Ints("MaxHull", {1})}});
    t.push_back({"Torpedo", {"Missile"}, "", {Numbers("MaxSpeed", {22})}});
    t.push_back({"Mine", {}, "KXMine", {Model("mine", 0), Ints("MaxHull", {20}), Ints("RadarColor", {0xF81F})}});
    t.push_back({"ShieldPack", {}, "KXHeal", {Model("pickup"), Ints("MaxHull", {1})}});
    t.push_back({"Waypoint", {}, "KXNULL", {Ints("IsCollide", {0}), Ints("RadarColor", {0x07E0})}});
    return t;
}

WeaponSystemData SampleWeaponSystem() {
    WeaponSystemData w;
    w.missiles.push_back({"Viper", 3, 8, "Missile", {10, 11, 12}, true});
    w.missiles.push_back({"Hornet", 4, 12, "Torpedo", {13, 13, 13}, false});
    w.missiles.push_back({"SmartBomb", 5, 2, "SMARTBOMB", {14, 14, 14}, false});
    w.lasers.push_back({"lasergun", 0, false, 10, 40, 0x040404, 0, 20, "sounds\\ingame\\laserhit1.wav"});
    w.lasers.push_back({"Pulse", 1, false, 18, 30, 0x080202, 0, 21, "sounds\\ingame\\laserhit1.wav"});
    w.lasers.push_back({"Ion", 2, true, 25, 35, 0x020408, 0, 22, "sounds\\ingame\\laserhit1.wav"});
    return w;
}

std::vector<BackgroundSectionData> SampleBackgrounds() {
    return {
        {"Nebula", 400, 77,
         {{"Nebula1", "gfx\\background\\nebula1.bmp", 600, 900, 120, 120},
          {"Nebula2", "gfx\\background\\nebula2.bmp", 2600, 1200, 120, 120},
          {"Planet", "gfx\\background\\planet.bmp", 1500, 800, 80, 80}}},
        {"Deep", 900, {}, {{"Planet", "gfx\\background\\planet.bmp", 3000, 1100, 40, 40}}},
    };
}

std::vector<CampaignMissionData> SampleCampaign() {
    std::vector<CampaignMissionData> list;
    const char *titles[] = {"First Light", "Ambush at the Ring"};
    const char *texts[] = {"Patrol the outer belt and report anything that moves.",
                           "A convoy has gone quiet near the ring. Find out why."};
    for (size_t i = 0; i < SampleMissions().size(); ++i) list.push_back({titles[i], texts[i], SampleMissions()[i].missionFile});
    return list;
}

std::vector<CampaignMessageData> SampleCampaignMessages() {
    return {{1, "Command", "Welcome aboard, pilot.", "HQ", "Report to the hangar for your first flight."},
            {2, "Command", "The pirates have been seen near the ring.", "HQ", "Stay sharp."}};
}

bool GenerateSampleMissions(const std::filesystem::path &staging) {
    std::string error;
    auto write = [&](const std::string &name, const std::string &text) {
        if (!error.empty() || text.empty()) {
            std::fprintf(stderr, "sample missions: %s: %s\n", name.c_str(), error.empty() ? "empty" : error.c_str());
            return false;
        }
        return WriteStagedFile(staging, name, text);
    };
    for (const SampleMission &m : SampleMissions()) {
        const CompiledMissionScript script = CompileMissionScript(m.scriptText, m.scriptFile);
        if (!script.ok) {
            std::fprintf(stderr, "sample missions: %s\n", script.error.c_str());
            return false;
        }
        if (!WriteStagedFile(staging, m.scriptFile, std::string(script.bytes.begin(), script.bytes.end())) ||
            !write(m.missionFile, WriteMissionFile(m.data, &error)))
            return false;
    }
    return write(SAMPLE_TEMPLATE_FILE, WriteTemplateFile(SampleTemplates(), &error)) &&
           write(SAMPLE_WEAPON_FILE, WriteWeaponSystemFile(SampleWeaponSystem(), &error)) &&
           write(SAMPLE_BACKGROUND_FILE, WriteBackgroundFile(SampleBackgrounds(), &error)) &&
           write(SAMPLE_PACK_FILE, WriteCampaignPack(SampleCampaign(), SampleCampaignMessages(), &error));
}

}  // namespace tools
