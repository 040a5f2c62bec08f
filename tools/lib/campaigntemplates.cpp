// The shared templates and the weapon catalogue of the sample campaign.
//
// Scale: a fighter model is about ten world units long and a capital ship two hundred; speeds
// are world units per frame (about thirty frames a second), turn rates angle units per frame
// (4096 a turn). Laser bolts fly at the shooter's speed + 1.2. Computer fighters fire only
// within 33 units, so they fly slowly enough to turn inside that (a turn circle of about ten
// units); their bolts are weak: one fighter lined up on a ship that does not evade takes its
// shield in half a minute. Player hulls, shields and laser powers sit in the ranges the hangar's sliders show.

#include "lib/missiongenerator.h"
#include "lib/missiongenerator_local.h"

namespace tools {

using namespace campaign;

namespace {

constexpr const char *FED_COCKPIT = "ui\\fed_ship_cockpit.def";
constexpr const char *PIR_COCKPIT = "ui\\pir_ship_cockpit.def";
constexpr const char *OTHER_COCKPIT = "ui\\cockpit.def";

// RGB565 radar colours.
constexpr int32_t RADAR_ENEMY = 0xF800, RADAR_FRIEND = 0x07E0, RADAR_NEUTRAL = 0xFFE0, RADAR_ROCK = 0x8410,
                  RADAR_PICKUP = 0x07FF, RADAR_MINE = 0xF81F;

struct Hull {
    const char *name;
    const char *cockpit;
    int32_t shield, hull, system;
    double speed, accel;
    int32_t turn, roll, fireRate, guns, laserPower, missiles;
    const char *description;
};

// The player's ships, by the names the cockpit's hull table knows.
constexpr Hull HULLS[] = {
    {"Player_Merlin", FED_COCKPIT, 7000, 4800, 900, 0.50, 0.025, 30, 40, 8, 2, 500, 8, "Guard trainer"},
    {"Player_Falcon", FED_COCKPIT, 8000, 5200, 1000, 0.62, 0.031, 32, 42, 7, 2, 700, 8, "Guard interceptor"},
    {"Player_Owl", FED_COCKPIT, 10000, 6800, 1200, 0.48, 0.024, 25, 34, 9, 2, 900, 12, "Guard heavy fighter"},
    {"Player_Albatross", FED_COCKPIT, 11500, 7600, 1400, 0.42, 0.021, 22, 30, 8, 4, 1200, 12, "Guard gunship"},
    {"Player_Sloop", PIR_COCKPIT, 7500, 5000, 1000, 0.56, 0.028, 31, 42, 7, 2, 800, 8, "Corsair raider"},
    {"Player_Schooner", PIR_COCKPIT, 9000, 5800, 1100, 0.53, 0.026, 28, 38, 8, 2, 1000, 10, "Corsair fighter"},
    {"Player_Brigantine", PIR_COCKPIT, 11000, 7000, 1300, 0.48, 0.024, 25, 34, 8, 4, 1400, 12, "Corsair brawler"},
    {"Player_Frigate", PIR_COCKPIT, 13000, 8000, 1500, 0.45, 0.022, 22, 30, 9, 4, 1800, 14, "Corsair flagship"},
    {"Player_Scarab", OTHER_COCKPIT, 12000, 6000, 1600, 0.65, 0.032, 30, 40, 7, 2, 1600, 10, "Hive-grown hull"},
    {"Player_DragonFly", OTHER_COCKPIT, 10000, 5400, 1400, 0.72, 0.036, 32, 44, 6, 2, 2000, 10, "Hive dart"},
};

// The survival ships are the campaign hulls under their own names.
constexpr const char *SURVIVAL_HULLS[][2] = {{"S_Player_Merlin", "Player_Merlin"},
                                             {"S_Player_Owl", "Player_Owl"},
                                             {"S_Player_Sloop", "Player_Sloop"},
                                             {"S_Player_Brigantine", "Player_Brigantine"}};

TemplateData PlayerShip(const Hull &h) {
    return {h.name,
            {"PlayerBase"},
            "",
            {Ints("MaxShield", {h.shield}), Ints("MaxHull", {h.hull}), Ints("MaxSystem", {h.system}),
             Numbers("MaxSpeed", {h.speed}), Numbers("Accel", {h.accel}), Ints("MaxDx", {h.turn}),
             Ints("MaxDz", {h.roll}), Ints("FireRate", {h.fireRate}), Ints("GunNum", {h.guns}),
             Flag("FireMode", h.guns == 4 ? "FIREMODE4" : "FIREMODE2"), Ints("LaserPower", {h.laserPower}),
             Ints("MissileCapacity", {h.missiles}), Text("Cockpit", h.cockpit), Text("DescName", h.name + 7),
             Text("Description1", h.description)}};
}

// A fighter kind: model, toughness and manners. Fighters take part in the collision pass
// (IsActive): they steer away from what they near and ram what they cannot avoid; `ram` is what
// a bump costs the other ship in each pass the two touch, small, since a head-on meeting
// touches for a dozen passes.
TemplateData FighterKind(const char *name, const char *model, int32_t shield, int32_t hull, double speed,
                         int32_t turn, int32_t power, int32_t ram, bool missiles) {
    std::vector<DefLine> p = {Model(model, 0),           Ints("MaxShield", {shield}),  Ints("MaxHull", {hull}),
                              Ints("MaxSystem", {600}),  Numbers("MaxSpeed", {speed}), Numbers("Accel", {0.02}),
                              Ints("MaxDx", {turn}),     Ints("MaxDz", {turn + 8}),    Ints("FireRate", {14}),
                              Ints("GunNum", {2}),       Flag("FireMode", "FIREMODE2"), Ints("LTTL", {55}),
                              Ints("LaserPower", {power}), Numbers("AttackDist", {25}), Ints("ShieldCharge", {1}),
                              Ints("LockTime", {45}),    Ints("UnlockTime", {30}),
                              Ints("IsActive", {1}),     Ints("CollisionDamage", {ram})};
    if (missiles) {
        p.push_back(Ints("UseMissile", {1}));
        p.push_back(Text("MissileName", "Missile"));
        p.push_back(Ints("MissileNum", {2}));
    }
    return {name, {}, "KXFighter", std::move(p)};
}

// A side: the group a ship flies for and the group it fights.
TemplateData Side(const char *name, const char *group, const char *enemy, int32_t radar) {
    return {name, {}, "", {Text("Group", group), Text("EnemyGroup", enemy), Ints("RadarColor", {radar})}};
}

}  // namespace

std::vector<TemplateData> SampleTemplates() {
    std::vector<TemplateData> t;
    // ---- the player's ships ----
    t.push_back({"PlayerBase", {}, "KXPlayer",
                 {Model("player", 0), Ints("IsActive", {1}), Ints("LTTL", {60}), Ints("ShieldCharge", {3}), Ints("LockTime", {40}),
                  Ints("UnlockTime", {30}), Flag("HasSecondaryWeaponBay", "TRUE"), Ints("MaxSystem", {1000})}});
    for (const Hull &h : HULLS) t.push_back(PlayerShip(h));
    for (const auto &s : SURVIVAL_HULLS) t.push_back({s[0], {s[1]}, "", {}});

    // ---- sides ----
    t.push_back(Side("Syndicate", "Syndicate", "Corsairs", RADAR_ENEMY));
    t.push_back(Side("Guard", "Guard", "Corsairs", RADAR_ENEMY));
    t.push_back(Side("Hive", "Hive", "Corsairs", RADAR_ENEMY));
    t.push_back(Side("Wing", "Corsairs", "Syndicate", RADAR_FRIEND));
    t.push_back(Side("Convoy", "Convoy", "", RADAR_NEUTRAL));

    // ---- fighters: kinds, then the kinds on their sides ----
    t.push_back(FighterKind("Fighter", "fighter_a", 600, 900, 0.35, 24, 35, 60, false));
    t.push_back(FighterKind("HeavyFighter", "fighter_b", 1200, 1600, 0.30, 20, 55, 100, true));
    t.push_back(FighterKind("Dart", "fighter_a", 400, 600, 0.45, 30, 30, 40, false));
    t.push_back({"Raider", {"Fighter", "Syndicate"}, "", {Text("DescName", "Syndicate raider")}});
    t.push_back({"Marauder", {"HeavyFighter", "Syndicate"}, "", {Text("DescName", "Syndicate marauder")}});
    t.push_back({"Interceptor", {"Dart", "Guard"}, "", {Text("DescName", "Guard interceptor")}});
    t.push_back({"Hunter", {"HeavyFighter", "Guard"}, "", {Text("DescName", "Guard hunter")}});
    t.push_back({"Drone", {"Dart", "Hive"}, "", {Ints("MaxShield", {300}), Text("DescName", "Hive drone")}});
    t.push_back({"Wingman", {"Fighter", "Wing"}, "", {Ints("MaxShield", {1500}), Text("DescName", "Corsair wing")}});

    // ---- capital ships: turrets on their hull's vertices ----
    t.push_back({"CapitalShip", {}, "KXCapitalShip",
                 {Model("capital", 0), Ints("MaxShield", {20000}), Ints("MaxHull", {30000}), Ints("MaxSystem", {4000}),
                  Numbers("MaxSpeed", {0.15}), Ints("MaxDx", {6}), Ints("MaxDz", {8}), Ints("GunNum", {6}),
                  Ints("FireRate", {30}), Ints("LTTL", {70}), Ints("LaserPower", {90}), Ints("GunSeed", {7}),
                  Ints("LockTime", {30}), Ints("UnlockTime", {60}), Ints("RadarColor", {RADAR_NEUTRAL})}});
    t.push_back({"Freighter", {"CapitalShip", "Convoy"}, "",
                 {Ints("MaxShield", {6000}), Ints("MaxHull", {9000}), Numbers("MaxSpeed", {0.2}), Ints("GunNum", {0}),
                  Text("DescName", "Freighter")}});
    t.push_back({"Corvette", {"CapitalShip", "Syndicate"}, "",
                 {Ints("MaxShield", {12000}), Ints("MaxHull", {16000}), Ints("GunNum", {4}), Ints("FireRate", {24}),
                  Text("DescName", "Syndicate corvette")}});
    t.push_back({"Cruiser", {"CapitalShip", "Guard"}, "",
                 {Ints("GunNum", {8}), Ints("FireRate", {24}), Ints("GunSeed", {11}), Text("DescName", "Guard cruiser")}});
    t.push_back({"HiveShip", {"CapitalShip", "Hive"}, "",
                 {Ints("MaxShield", {26000}), Ints("GunSeed", {23}), Numbers("Rotation", {0, 1, 0}),
                  Text("DescName", "Hive ship")}});

    // ---- rocks, mines and guns ----
    t.push_back({"Asteroid", {}, "KXAsteroid",
                 {Model("asteroid1", 0), Ints("MaxHull", {400}), Numbers("Rotation", {1.5, 0.5, 0}),
                  Ints("RadarColor", {RADAR_ROCK})}});
    t.push_back({"Boulder", {}, "KXAsteroid",
                 {Model("asteroid2", 0), Ints("MaxHull", {6000}), Numbers("Rotation", {0.5, 1, 0}),
                  Ints("RadarColor", {RADAR_ROCK})}});
    t.push_back({"Mine", {}, "KXMine",
                 {Model("mine", 0), Text("Group", "Syndicate"), Text("EnemyGroup", "Corsairs"), Ints("MaxShield", {400}), Ints("MaxHull", {500}), Ints("MaxSystem", {300}),
                  Ints("MaxDx", {18}), Ints("MaxDz", {18}), Ints("FireRate", {20}), Ints("GunNum", {1}),
                  Ints("LTTL", {40}), Ints("LaserPower", {50}), Ints("RadarColor", {RADAR_MINE})}});
    t.push_back({"GunPlatform", {"Mine"}, "",
                 {Model("turret", 0), Ints("MaxShield", {1500}), Ints("MaxHull", {2000}), Ints("GunNum", {2}),
                  Ints("LaserPower", {80}), Ints("LTTL", {50}), Text("DescName", "Gun platform")}});

    // ---- missiles: the weapons' launch templates ----
    t.push_back({"Missile", {}, "KXRocket",
                 {Model("rocket"), Ints("IsActive", {1}), Numbers("MaxSpeed", {1.6}), Numbers("Accel", {0.1}), Ints("MaxDx", {60}),
                  Ints("MaxDz", {60}), Ints("TTL", {150}), Ints("ExplosionPower", {1800}), Ints("MaxHull", {1})}});
    t.push_back({"Torpedo", {"Missile"}, "", {Numbers("MaxSpeed", {1.2}), Ints("ExplosionPower", {4000})}});

    // ---- pick-ups and triggers ----
    // Lasers pass through them (NoLaserCollide): a gun that fires all the time would shoot a
    // checkpoint or a pack away before the player could fly through it.
    t.push_back({"ShieldPack", {}, "KXHeal",
                 {Model("pickup"), Ints("MaxHull", {1}), Ints("NoLaserCollide", {1}), Ints("HealShield", {3000}),
                  Text("Group", "Supplies"), Ints("RadarColor", {RADAR_FRIEND})}});
    t.push_back({"AmmoCrate", {}, "KXNULL",
                 {Model("pickup"), Ints("MaxHull", {1}), Ints("NoLaserCollide", {1}), Text("Group", "Supplies"),
                  Ints("RadarColor", {RADAR_FRIEND})}});
    t.push_back({"Checkpoint", {}, "KXNULL",
                 {Model("pickup"), Ints("MaxHull", {1}), Ints("NoLaserCollide", {1}), Text("Group", "Checkpoints"),
                  Ints("RadarColor", {RADAR_PICKUP})}});
    t.push_back({"Waypoint", {}, "KXNULL", {Ints("MaxHull", {1}), Ints("IsCollide", {0}), Ints("RenderObject", {0})}});
    return t;
}

WeaponSystemData SampleWeaponSystem() {
    WeaponSystemData w;
    w.missiles.push_back({"Viper", 3, 8, "Missile", {10, 11, 12}, true});
    w.missiles.push_back({"Hornet", 4, 12, "Torpedo", {13, 13, 13}, false});
    w.missiles.push_back({"SmartBomb", 5, 2, "SMARTBOMB", {14, 14, 14}, false});
    w.lasers.push_back({"lasergun", 0, false, 500, 60, 0x040404, 0, 20, "sounds\\ingame\\laserhit1.wav"});
    w.lasers.push_back({"Pulse", 1, false, 800, 50, 0x080202, 0, 21, "sounds\\ingame\\laserhit1.wav"});
    w.lasers.push_back({"Ion", 2, true, 350, 55, 0x020408, 0, 22, "sounds\\ingame\\laserhit1.wav"});
    return w;
}

}  // namespace tools
