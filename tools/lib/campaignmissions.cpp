// The sample campaign's missions: titles, briefings, the hangar's offers, arrivals, skies,
// mission-specific templates and the e-mails of headquarters before each mission.
//
// The story: the pilot flies for the Orrindel Colonial Guard in its Corsair Wing (missions
// 1 to 5), is betrayed by Admiral Vesk, who sells the colony convoys to the Kessari
// Syndicate, and joins the real corsairs of the Free Reach (6 to 11); the corsairs find a
// living derelict, the Hive, whose craft the pilot learns to fly (12 to 14); with Commander
// Hale back on their side they bring Vesk down (15 and 16).

#include "lib/missiongenerator_local.h"

namespace tools::campaign {

namespace {

// One track shared by the sixteen missions and the survival game.
constexpr const char *MUSIC = "music\\m2title.xm";

// The senders are constants so that a person appears under the same name and address in each mail.
constexpr const char *HALE = "Cmdr. Ilse Hale <hale@guard.orr>";
constexpr const char *VESK = "Adm. Corvin Vesk <vesk@fleet.orr>";
constexpr const char *BRANNOC = "Brannoc <stores@guard.orr>";
constexpr const char *QUILL = "Mara Quill <quill@freereach>";
constexpr const char *TAMSIN = "Doc Tamsin <tamsin@freereach>";
// Used for one mail, in mission 8, whose text is signed H: the sender line keeps the secret that
// the briefing of that mission tells.
constexpr const char *UNKNOWN = "Unknown <->";

// The player's start in the mission. Name and group are the same in each plan, and templates that
// are to fight on the player's side set their Group to the same "Corsairs". Fields not set here
// keep the defaults of MissionArrival.
MissionArrival Arrival(double x, double y, double z) {
    MissionArrival a;
    a.name = "ThePlayer";
    a.group = "Corsairs";
    a.position[0] = x;
    a.position[1] = y;
    a.position[2] = z;
    return a;
}

// The four hangar rows: ships with their bays and whether they may be chosen yet.
MissionShipData Ship(const char *name, int32_t bay1, int32_t bay2, int32_t bay3, int32_t phase) {
    // Filled by position, so the argument order must follow the struct. The bay numbers refer to
    // the mission's units: none exceeds the length of that list, and mission 2 uses 5 with five
    // units, so they cannot be places counted from zero. Shortening or reordering a units list
    // means checking these numbers as well.
    return {name, {bay1, bay2, bay3}, phase};
}

// The name identifies the sky within its mission. Places that return in a later mission repeat the
// same star count and seed, such as 700 and 67 for the Reach, so a change to one of them has to be
// made in the others too.
BackgroundSectionData Sky(const char *name, int32_t stars, int32_t seed, std::vector<BackgroundSpriteData> sprites) {
    return {name, stars, seed, std::move(sprites)};
}

// The size is passed twice, as width and height, so the sprite stays square like its picture. The
// path must match one that the backdrop generator writes; the two lists are not tied together in
// code.
BackgroundSpriteData Nebula1(int32_t yaw, int32_t pitch, int32_t size) {
    return {"Nebula1", "gfx\\background\\nebula1.bmp", yaw, pitch, size, size};
}
BackgroundSpriteData Nebula2(int32_t yaw, int32_t pitch, int32_t size) {
    return {"Nebula2", "gfx\\background\\nebula2.bmp", yaw, pitch, size, size};
}
BackgroundSpriteData Planet(int32_t yaw, int32_t pitch, int32_t size) {
    return {"Planet", "gfx\\background\\planet.bmp", yaw, pitch, size, size};
}

// A template of the mission's own file: a kind of the shared file with changed keys.
TemplateData Own(const char *name, std::vector<std::string> parents, std::vector<DefLine> keys) {
    // Both lists arrive by value and are moved on, so callers can write them as plain brace lists.
    // More than one parent is possible: TargetDrone takes Fighter and Syndicate together.
    return {name, std::move(parents), "", std::move(keys)};
}

// Builds the campaign in playing order. Each mission has its own block with a fresh MissionPlan,
// so nothing set for one mission can leak into the next. A new mission needs the same set of
// fields filled: folder, texts, four ships, units, arrival, music, templates, skies and e-mails.
std::vector<MissionPlan> Plans() {
    std::vector<MissionPlan> p;
    // The full set of units, for missions that offer everything. Shorter lists shift the places:
    // Pulse is fourth here but third in mission 3, so a bay number means something only together
    // with its own mission's list.
    const std::vector<std::string> ALL = {"Viper", "Hornet", "SmartBomb", "Pulse", "Ion"};

    // ---- 1: training ----
    {
        MissionPlan m;
        // Folder and name are the same in the campaign; only the survival plan tells them apart.
        m.folder = m.name = "m1";
        m.title = "Flight School";
        // The pieces of a long text are joined by the compiler with nothing between them, so each
        // piece but the last must end with a space.
        m.briefing =
            "Corsair Wing training range, outer belt. Fly the checkpoint course, shoot the marked "
            "rocks, learn to lock a missile and to keep clear of mines. Shield packs wait at the "
            "end of the course. Commander Hale watches from the range tower.";
        // The first row can be chosen in every plan, so the pilot is never left without a ship.
        // The Guard's other three open one at a time: the Falcon in mission 2, the Owl in 3, the
        // Albatross in 4.
        m.ships = {Ship("Player_Merlin", 1, 4, 2, 1), Ship("Player_Falcon", 1, 4, 2, 0),
                   Ship("Player_Owl", 1, 4, 2, 0), Ship("Player_Albatross", 1, 4, 2, 0)};
        m.units = ALL;
        // Written out separately from the bays in the ship rows. Here it repeats the Merlin's
        // numbers, but missions 5, 8, 10 and 12 differ from their first row, so neither can be
        // derived from the other.
        m.defaultUnits = {1, 4, 2};
        m.arrival = Arrival(0, 0, -500);
        m.music = MUSIC;
        // Rocks and mines of the range share the group "Targets", whatever group their parent
        // kinds have. The drone sets no group of its own and keeps what its parents give; it is
        // merely made weak, with a laser power of 30 and a shield of 300.
        m.templates = {Own("TargetRock", {"Asteroid"}, {Ints("MaxHull", {1200}), Text("Group", "Targets")}),
                       Own("TrainingMine", {"Mine"}, {Ints("LaserPower", {40}), Text("Group", "Targets")}),
                       Own("TargetDrone", {"Fighter", "Syndicate"},
                           {Ints("LaserPower", {30}), Ints("MaxShield", {300}), Text("DescName", "Target drone")})};
        // "Nebula" is the range's projected sky, "Deep" the plain sky behind it.
        m.backgrounds = {Sky("Nebula", 400, 77, {Nebula1(600, 900, 120), Nebula2(2600, 1200, 120), Planet(1500, 800, 80)}),
                         {"Deep", 900, {}, {Planet(3000, 1100, 40)}}};
        // Each mail is sender, subject, date and text. The % stands in the text where the pilot is
        // addressed, so it should not be used as an ordinary percent sign. The list is not sorted
        // by date: the Admiral's mail comes last but is the oldest of the three.
        m.emails = {{HALE, "Welcome to the Corsair Wing", "02.03.2391",
                     "Pilot %, welcome aboard. Tomorrow you fly the range: checkpoints, rocks, mines. "
                     "Do it clean and you get a real ship."},
                    {BRANNOC, "Your trainer", "02.03.2391",
                     "The Merlin is old but honest. Bring it back in one piece, the Wing has no spares."},
                    {VESK, "From the Admiral", "01.03.2391",
                     "Every Guard pilot starts on the range, %. Fly well and obey your orders: the "
                     "sector needs both."}};
        p.push_back(m);
    }
    // ---- 2: escort ----
    {
        MissionPlan m;
        m.folder = m.name = "m2";
        m.title = "Milk Run";
        m.briefing =
            "Two grain freighters leave the Tessel yards for the colony at Orrin Deep. Fly escort "
            "to the jump beacon. Syndicate raiders have been seen in the lanes: the ion laser "
            "knocks out a ship's systems without killing the crew, and headquarters wants a "
            "prisoner. Keep both freighters alive.";
        m.ships = {Ship("Player_Merlin", 1, 5, 3, 1), Ship("Player_Falcon", 1, 5, 3, 1),
                   Ship("Player_Owl", 1, 5, 3, 0), Ship("Player_Albatross", 1, 5, 3, 0)};
        m.units = ALL;
        m.defaultUnits = {1, 5, 3};
        m.arrival = Arrival(0, 0, -600);
        m.music = MUSIC;
        // Whole values go through Ints and fractional keys through Numbers. MaxSpeed is written
        // with Numbers throughout, even where it is 0 as in mission 12, so a new template should
        // do the same.
        m.templates = {Own("Grainship", {"Freighter"}, {Numbers("MaxSpeed", {0.3}), Text("DescName", "Grain freighter")}),
                       Own("RaidLeader", {"Raider"},
                           {Ints("MaxShield", {1400}), Ints("MaxSystem", {900}), Text("DescName", "Raid leader")}),
                       Own("RaidCorvette", {"Corvette"}, {Ints("MaxShield", {8000}), Ints("MaxHull", {12000})})};
        m.backgrounds = {Sky("Lanes", 500, 91, {Nebula2(2600, 1200, 120), Planet(900, 700, 60)})};
        m.emails = {{HALE, "Escort duty", "05.03.2391",
                     "You passed, %. First real job: two grain freighters to the jump beacon. Boring, "
                     "I hope. Take the ion gun anyway."},
                    {VESK, "Prisoners", "05.03.2391",
                     "Guard pilots: raiders are to be disabled, not destroyed, where possible. I want "
                     "names. - Vesk"}};
        p.push_back(m);
    }
    // ---- 3: hyperjump ----
    {
        MissionPlan m;
        m.folder = m.name = "m3";
        m.title = "Long Jump";
        m.briefing =
            "A listening post at the Cinder Reach went silent. Jump there with the frigate "
            "Wayfarer, find out what happened and report. Your jump drive is cleared for use "
            "once the frigate has jumped ahead: press the jump control when the computer says "
            "go.";
        // The heavier loads come with the later ships: the Owl and the Albatross fill the third
        // bay with unit 3, while the Merlin and the Falcon have 0 there.
        m.ships = {Ship("Player_Merlin", 1, 2, 0, 1), Ship("Player_Falcon", 1, 2, 0, 1),
                   Ship("Player_Owl", 1, 2, 3, 1), Ship("Player_Albatross", 1, 2, 3, 0)};
        // No Ion and no SmartBomb here, so Pulse moves up to place 3.
        m.units = {"Viper", "Hornet", "Pulse"};
        m.defaultUnits = {1, 2, 0};
        m.arrival = Arrival(0, 0, -400);
        m.music = MUSIC;
        // A Cruiser turned into a friend. Group and EnemyGroup have to change together, or the
        // ship would stand on one side and aim for another. The radar colour is the one that the
        // other friendly ships of the campaign get. Without these keys the kind serves as an
        // enemy, as the Dominion of mission 16 does.
        m.templates = {Own("Wayfarer", {"Cruiser"},
                           {Text("Group", "Corsairs"), Text("EnemyGroup", "Syndicate"), Ints("RadarColor", {0x07E0}),
                            Text("DescName", "Frigate Wayfarer")})};
        // One sky for each end of the jump, in the order of the flight: Home before it, Cinder
        // after it. Mission 11 with its two jumps has three skies and mission 16 with one has two.
        m.backgrounds = {Sky("Home", 400, 12, {Planet(1200, 700, 120), Nebula1(3000, 1000, 100)}),
                         Sky("Cinder", 900, 34, {Nebula2(500, 800, 160), Nebula1(2200, 1300, 90)})};
        m.emails = {{HALE, "Cinder Reach", "09.03.2391",
                     "Post C-7 went silent two days ago. You jump with the Wayfarer. First jump, %: "
                     "breathe out when the tunnel turns white."},
                    {BRANNOC, "Jump drives", "09.03.2391",
                     "Your Merlin got its jump drive back from the shop. Don't press the button before "
                     "the frigate is gone."}};
        p.push_back(m);
    }
    // ---- 4: mines and guns ----
    {
        MissionPlan m;
        m.folder = m.name = "m4";
        m.title = "Ice Field";
        m.briefing =
            "The raiders of the Cinder Reach came from a depot hidden in the Rime field. Mines "
            "and gun platforms guard it. Clear the platforms, then the depot's defenders. The "
            "fog in the field is thick: watch the radar.";
        // From here on the four Guard ships are all open and carry the same units, so the choice
        // is one of hull alone.
        m.ships = {Ship("Player_Merlin", 1, 2, 3, 1), Ship("Player_Falcon", 1, 2, 3, 1),
                   Ship("Player_Owl", 1, 2, 3, 1), Ship("Player_Albatross", 1, 2, 3, 1)};
        m.units = {"Viper", "Hornet", "SmartBomb", "Pulse"};
        m.defaultUnits = {1, 2, 3};
        m.arrival = Arrival(0, 0, -700);
        m.music = MUSIC;
        // The platforms get a group of their own, "DepotGuns", which keeps them distinct from the
        // depot's other defenders. The briefing treats the two as separate steps: first the
        // platforms, then whoever defends the depot.
        m.templates = {Own("IceRock", {"Boulder"}, {Ints("MaxHull", {8000})}),
                       Own("DepotGun", {"GunPlatform"}, {Ints("MaxHull", {2600}), Text("Group", "DepotGuns")})};
        m.backgrounds = {Sky("Rime", 300, 45, {Nebula2(1000, 900, 200)})};
        m.emails = {{HALE, "The depot", "12.03.2391",
                     "Good work at C-7. The raiders' depot sits in the Rime field. Guns first, then "
                     "whoever comes out."},
                    {VESK, "Commendation", "12.03.2391", "Pilot %: a fine first jump. The Guard needs pilots who do as they are told."}};
        p.push_back(m);
    }
    // ---- 5: betrayal ----
    {
        MissionPlan m;
        m.folder = m.name = "m5";
        m.title = "Orders";
        m.briefing =
            "Admiral Vesk's orders: escort three Syndicate freighters that have 'surrendered' to "
            "the Guard to the fleet anchorage. Guard interceptors will meet you there. Do not fire "
            "on the freighters.";
        m.ships = {Ship("Player_Merlin", 1, 2, 3, 1), Ship("Player_Falcon", 1, 2, 3, 1),
                   Ship("Player_Owl", 1, 2, 3, 1), Ship("Player_Albatross", 1, 2, 3, 1)};
        m.units = {"Viper", "Hornet", "Pulse", "Ion"};
        // The same three units as in the ship rows, with the second and third swapped.
        m.defaultUnits = {1, 3, 2};
        m.arrival = Arrival(0, 0, -500);
        m.music = MUSIC;
        // The interceptors start out looking like friends: their enemy group is "Nobody", a name
        // that no template here uses as a group, and their radar colour is the one of the
        // Wayfarer. The keys give only this peaceful start, which the story needs for the betrayal
        // to come as a surprise.
        m.templates = {Own("PrizeShip", {"Freighter"}, {Text("DescName", "Syndicate freighter")}),
                       Own("VeskGuard", {"Interceptor"}, {Text("EnemyGroup", "Nobody"), Ints("RadarColor", {0x07E0})})};
        m.backgrounds = {Sky("Anchorage", 500, 56, {Planet(2000, 600, 140), Nebula1(400, 1100, 80)})};
        m.emails = {{VESK, "Special orders", "15.03.2391",
                     "Three Syndicate ships have surrendered. Escort them to the anchorage. Ask no "
                     "questions on the open channel."},
                    {HALE, "Be careful", "15.03.2391",
                     "%, these orders did not come through me. Something smells. Keep your jump "
                     "drive warm."}};
        p.push_back(m);
    }
    // ---- 6: the corsairs ----
    {
        MissionPlan m;
        m.folder = m.name = "m6";
        m.title = "Free Reach";
        m.briefing =
            "The corsairs of the Free Reach pulled you out of the wreck. Their captain, Mara "
            "Quill, wants to know what you are worth. Guard hunters are sweeping the Reach for "
            "you: stop them before they find the corsair base.";
        // The pilot has lost the Guard's ships, so the hangar starts again with the corsairs' four
        // and one of them open. The Schooner follows in mission 7, the Brigantine in 8 and the
        // Frigate in 10.
        m.ships = {Ship("Player_Sloop", 1, 2, 0, 1), Ship("Player_Schooner", 1, 2, 0, 0),
                   Ship("Player_Brigantine", 1, 2, 3, 0), Ship("Player_Frigate", 1, 2, 3, 0)};
        // Pulse stands before Hornet here, so the bays 1, 2, 0 name Viper and Pulse. In mission 9,
        // where Hornet is second, the same 2 names Hornet.
        m.units = {"Viper", "Pulse", "Hornet"};
        m.defaultUnits = {1, 2, 0};
        m.arrival = Arrival(0, 0, -300);
        m.music = MUSIC;
        // Quill's shield also takes the bumps of the hunters on her tail.
        m.templates = {Own("Quill", {"Wingman"}, {Ints("MaxShield", {3000}), Ints("MaxHull", {3000}), Text("DescName", "Captain Quill")})};
        m.backgrounds = {Sky("Reach", 700, 67, {Nebula1(800, 1000, 180), Nebula2(2800, 900, 90)})};
        m.emails = {{QUILL, "So you're the traitor", "19.03.2391",
                     "The Guard says you shot their freighters. We saw Vesk's men do it. Fly for us, "
                     "%, and we'll see."},
                    {TAMSIN, "Patched you up", "19.03.2391", "Two ribs, one lung, no spleen worth mentioning. Try to get hit less."}};
        p.push_back(m);
    }
    // ---- 7: a prize ----
    {
        MissionPlan m;
        m.folder = m.name = "m7";
        m.title = "Prize Run";
        m.briefing =
            "A Guard supply ship, the Tolle, is carrying torpedoes to Vesk's fleet. Knock out "
            "its systems with the ion laser and hold off the escort while Quill's boarding crew "
            "docks. Destroying the Tolle loses the prize.";
        m.ships = {Ship("Player_Sloop", 1, 4, 2, 1), Ship("Player_Schooner", 1, 4, 2, 1),
                   Ship("Player_Brigantine", 1, 4, 2, 0), Ship("Player_Frigate", 1, 4, 2, 0)};
        m.units = {"Viper", "Hornet", "Pulse", "Ion"};
        m.defaultUnits = {1, 4, 2};
        m.arrival = Arrival(0, 0, -500);
        m.music = MUSIC;
        // The freighter is moved to the Guard's side and gets its own system strength, since the
        // task is to knock out its systems. Its hull is left as the Freighter kind has it; the
        // prize is lost if that gives way.
        m.templates = {Own("Tolle", {"Freighter"},
                           {Text("Group", "Guard"), Ints("MaxSystem", {2000}), Text("DescName", "Supply ship Tolle")})};
        m.backgrounds = {Sky("Lanes", 500, 78, {Planet(700, 900, 90), Nebula2(2400, 1100, 100)})};
        m.emails = {{QUILL, "A prize", "23.03.2391",
                     "The Tolle carries Vesk's torpedoes. We want them. Ion its engines, keep the "
                     "escort busy, don't scratch the paint."}};
        p.push_back(m);
    }
    // ---- 8: collect ----
    {
        MissionPlan m;
        m.folder = m.name = "m8";
        m.title = "Dead Drop";
        m.briefing =
            "Commander Hale left data pods in the old minefield at Garrow. She is taking a risk "
            "for you. Collect all five pods before the Guard patrol arrives; the pods sit "
            "between live mines.";
        m.ships = {Ship("Player_Sloop", 1, 2, 0, 1), Ship("Player_Schooner", 1, 2, 0, 1),
                   Ship("Player_Brigantine", 1, 2, 3, 1), Ship("Player_Frigate", 1, 2, 3, 0)};
        // There is no Hornet in this mission; the SmartBomb takes place 3, which the Brigantine
        // and the Frigate carry.
        m.units = {"Viper", "Pulse", "SmartBomb"};
        m.defaultUnits = {1, 2, 3};
        m.arrival = Arrival(0, 0, -450);
        m.music = MUSIC;
        // The pods to collect are Checkpoints under another name. Mission 14 uses the group "Pods"
        // for its spawning pods as well, but templates belong to their own mission's file, so the
        // two do not meet.
        m.templates = {Own("DataPod", {"Checkpoint"}, {Text("Group", "Pods"), Text("DescName", "Data pod")})};
        m.backgrounds = {Sky("Garrow", 350, 89, {Nebula1(1800, 800, 140)})};
        m.emails = {{UNKNOWN, "Garrow", "27.03.2391", "Five pods in the Garrow field. Everything I have on Vesk. Burn this. - H"},
                    {QUILL, "Trust", "27.03.2391", "A Guard commander helping us? Go, but if it's a trap, shoot first."}};
        p.push_back(m);
    }
    // ---- 9: attack a depot ----
    {
        MissionPlan m;
        m.folder = m.name = "m9";
        m.title = "Hornet's Nest";
        m.briefing =
            "Hale's data names the Syndicate's main depot at Skarn: a corvette and its fighter "
            "screen. Destroy the corvette's fuel tenders and the corvette itself. The smart bomb "
            "clears fighters around you.";
        m.ships = {Ship("Player_Sloop", 1, 2, 3, 1), Ship("Player_Schooner", 1, 2, 3, 1),
                   Ship("Player_Brigantine", 1, 2, 3, 1), Ship("Player_Frigate", 1, 2, 3, 0)};
        m.units = {"Viper", "Hornet", "SmartBomb", "Pulse"};
        m.defaultUnits = {1, 2, 3};
        m.arrival = Arrival(0, 0, -800);
        m.music = MUSIC;
        // The tenders have a group of their own because they are a target besides the corvette.
        // The corvette has a shield of 16000, twice that of the raiders' corvette in mission 2,
        // and keeps the hull of its kind.
        m.templates = {Own("Tender", {"Freighter"}, {Text("Group", "Tenders"), Ints("MaxHull", {4000}),
                                                     Ints("MaxShield", {2000}), Text("DescName", "Fuel tender")}),
                       Own("Nest", {"Corvette"}, {Ints("MaxShield", {16000}), Text("DescName", "Corvette Skarn")})};
        m.backgrounds = {Sky("Skarn", 600, 90, {Planet(300, 900, 180), Nebula2(2600, 700, 90)})};
        m.emails = {{QUILL, "Skarn", "02.04.2391", "Hale's pods check out. The Syndicate fuels Vesk's fleet from Skarn. Let's burn it."}};
        p.push_back(m);
    }
    // ---- 10: stealth ----
    {
        MissionPlan m;
        m.folder = m.name = "m10";
        m.title = "Running Dark";
        m.briefing =
            "You drift among the wrecks of the Velder battle with engines cold. A Guard cruiser "
            "will pass. Stay dark until it has passed the wreck field, then take out its courier "
            "before it jumps away with the fleet's new codes.";
        m.ships = {Ship("Player_Sloop", 1, 2, 0, 1), Ship("Player_Schooner", 1, 2, 0, 1),
                   Ship("Player_Brigantine", 1, 2, 3, 1), Ship("Player_Frigate", 1, 2, 3, 1)};
        m.units = {"Viper", "Hornet", "Pulse"};
        m.defaultUnits = {1, 2, 3};
        // The one campaign mission that starts at the origin, in the middle of the wrecks where
        // the briefing has the pilot adrift. The others start between 300 and 800 units down the z
        // axis.
        m.arrival = Arrival(0, 0, 0);
        m.music = MUSIC;
        // The wrecks are what the pilot hides among, so they are made to last: a hull of 20000
        // against 8000 for the ice rocks of mission 4, which come from the same Boulder kind.
        // Their own radar colour sets them apart from ships.
        m.templates = {Own("Wreck", {"Boulder"}, {Ints("MaxHull", {20000}), Ints("RadarColor", {0x4208})}),
                       Own("Courier", {"Interceptor"}, {Numbers("MaxSpeed", {0.5}), Text("DescName", "Courier")})};
        m.backgrounds = {Sky("Velder", 250, 101, {Nebula1(1300, 1200, 220)})};
        m.emails = {{QUILL, "Cold and quiet", "07.04.2391",
                     "Don't touch the stick until the cruiser is past. Not even a twitch, %. Then the "
                     "courier is yours."}};
        p.push_back(m);
    }
    // ---- 11: two jumps ----
    {
        MissionPlan m;
        m.folder = m.name = "m11";
        m.title = "Storm Front";
        m.briefing =
            "Vesk's fleet is moving on the Free Reach. Jump to the Maw to warn the outer "
            "stations, fight through the picket there, then jump on to the Drift where Quill's "
            "scouts saw something big. The supply drones at the Maw carry missiles.";
        m.ships = {Ship("Player_Sloop", 1, 2, 3, 1), Ship("Player_Schooner", 1, 2, 3, 1),
                   Ship("Player_Brigantine", 1, 2, 3, 1), Ship("Player_Frigate", 1, 2, 3, 1)};
        m.units = {"Viper", "Hornet", "SmartBomb", "Pulse"};
        m.defaultUnits = {1, 2, 3};
        m.arrival = Arrival(0, 0, -300);
        m.music = MUSIC;
        m.templates = {Own("Picket", {"Hunter"}, {Ints("MissileNum", {3})})};
        // Three skies for two jumps, in the order of the flight. The Reach repeats the stars of
        // mission 6 with one nebula fewer. The Drift is exactly the sky with which mission 12
        // opens, so the pilot begins there under the stars where this mission ended.
        m.backgrounds = {Sky("Reach", 700, 67, {Nebula1(800, 1000, 180)}),
                         Sky("Maw", 900, 202, {Nebula2(1500, 900, 200), Planet(3500, 700, 50)}),
                         Sky("Drift", 200, 303, {Nebula1(2000, 1000, 260)})};
        m.emails = {{QUILL, "They're coming", "12.04.2391", "Vesk's whole fleet. Warn the Maw, then see what my scouts found in the Drift."},
                    {TAMSIN, "Supplies", "12.04.2391", "I put missile drones at the Maw. Fly through them to reload."}};
        p.push_back(m);
    }
    // ---- 12 to 14: the Hive ----
    {
        MissionPlan m;
        m.folder = m.name = "m12";
        m.title = "The Derelict";
        m.briefing =
            "In the Drift floats a ship older than the colony, and it is alive. Its craft woke "
            "when you came near and one of them lets you fly it. Learn the Scarab, follow the "
            "Hive's beacons into its body, and survive whatever guards it.";
        // The Hive's craft join the hangar beside two of the corsairs' ships. The DragonFly is
        // shown but stays closed until mission 13.
        m.ships = {Ship("Player_Scarab", 1, 2, 0, 1), Ship("Player_DragonFly", 1, 2, 0, 0),
                   Ship("Player_Sloop", 1, 2, 0, 1), Ship("Player_Frigate", 1, 2, 3, 1)};
        m.units = {"Viper", "Pulse", "Ion"};
        m.defaultUnits = {1, 2, 3};
        m.arrival = Arrival(0, 0, -600);
        m.music = MUSIC;
        // Same kind as the Hive's fighting ships, turned into a setting to fly around and into: no
        // guns, no speed and no way to be destroyed. The Heart of mission 14 also stands still but
        // is not invulnerable, because there the ship has to die.
        m.templates = {Own("Derelict", {"HiveShip"}, {Text("EnemyGroup", ""), Ints("GunNum", {0}), Ints("Invulnerable", {1}),
                                                       Numbers("MaxSpeed", {0})}),
                       Own("Beacon", {"Checkpoint"}, {Text("Group", "Beacons"), Text("DescName", "Hive beacon")})};
        m.backgrounds = {Sky("Drift", 200, 303, {Nebula1(2000, 1000, 260)})};
        m.emails = {{TAMSIN, "It's alive", "15.04.2391",
                     "The thing in the Drift breathes. Its little craft follow you like puppies. Go "
                     "in, %. Carefully."},
                    {QUILL, "Time", "15.04.2391", "Vesk wants that ship. If it can fight, we need it on our side before he comes."}};
        p.push_back(m);
    }
    {
        MissionPlan m;
        m.folder = m.name = "m13";
        m.title = "Swarm";
        m.briefing =
            "The Hive's sick half has turned its drones against the healthy half. They circle "
            "the Hive in rings. Break the rings before they strip the Hive's shield. The "
            "DragonFly is faster than anything the Guard has.";
        // With the DragonFly open, no row is closed any more from here to the end of the campaign.
        m.ships = {Ship("Player_Scarab", 1, 2, 3, 1), Ship("Player_DragonFly", 1, 2, 3, 1),
                   Ship("Player_Schooner", 1, 2, 0, 1), Ship("Player_Frigate", 1, 2, 3, 1)};
        m.units = {"Viper", "Hornet", "SmartBomb", "Pulse"};
        m.defaultUnits = {1, 2, 3};
        m.arrival = Arrival(0, 0, -500);
        m.music = MUSIC;
        // The ring drones dive through the Hive's core on their attack runs: they steer around
        // what they near but never crash (NotCollide), or they would break the rings by
        // themselves against the Hive.
        m.templates = {Own("GoodHive", {"HiveShip"}, {Text("Group", "Corsairs"), Text("EnemyGroup", "Hive"), Numbers("MaxSpeed", {0}),
                                                      Ints("RadarColor", {0x07E0}), Text("DescName", "The Hive")}),
                       Own("RingDrone", {"Drone"}, {Ints("NotCollide", {1})})};
        // The Drift's stars and large nebula as in mission 12, with a second nebula added.
        m.backgrounds = {Sky("Drift", 200, 303, {Nebula1(2000, 1000, 260), Nebula2(400, 800, 90)})};
        m.emails = {{TAMSIN, "A sickness", "18.04.2391", "Part of the Hive is sick and its drones attack the rest. Break the rings."}};
        p.push_back(m);
    }
    {
        MissionPlan m;
        m.folder = m.name = "m14";
        m.title = "Hive Heart";
        m.briefing =
            "The sickness has a heart: a spawning ship that Vesk's scientists seeded. Fly into "
            "its fog, burn the spawning pods and kill the heart. The Hive gives you all it has.";
        m.ships = {Ship("Player_Scarab", 1, 2, 3, 1), Ship("Player_DragonFly", 1, 2, 3, 1),
                   Ship("Player_Brigantine", 1, 2, 3, 1), Ship("Player_Frigate", 1, 2, 3, 1)};
        m.units = ALL;
        m.defaultUnits = {1, 2, 3};
        m.arrival = Arrival(0, 0, -700);
        m.music = MUSIC;
        // The spawning pods are Mines given a hull of 1800 and a group and radar colour of their
        // own. The heart keeps the sides of its HiveShip kind and gets a hull of 24000 as the
        // mission's main target.
        m.templates = {Own("SpawnPod", {"Mine"}, {Text("Group", "Pods"), Ints("MaxHull", {1800}), Ints("RadarColor", {0xF800})}),
                       Own("Heart", {"HiveShip"}, {Ints("MaxHull", {24000}), Numbers("MaxSpeed", {0}), Text("DescName", "Hive heart")})};
        m.backgrounds = {Sky("Heart", 150, 404, {Nebula2(1000, 1000, 300)})};
        m.emails = {{TAMSIN, "Seeded", "21.04.2391", "The sickness was planted. Guard lab markers all over the spores. Vesk did this."},
                    {HALE, "I'm out", "21.04.2391", "%, I've left the Guard with two cruisers. We meet you at the Reach. Kill that heart."}};
        p.push_back(m);
    }
    // ---- 15, 16: the end of Vesk ----
    {
        MissionPlan m;
        m.folder = m.name = "m15";
        m.title = "Line of Fire";
        m.briefing =
            "Vesk's fleet is at the Reach. Hale's two cruisers and every corsair who can fly hold "
            "the line. Keep the cruisers alive until the fleet breaks; Vesk's flagship will not "
            "risk itself while its line stands.";
        // The last two missions mix corsair ships with the Hive's craft, which is where the two
        // halves of the story meet.
        m.ships = {Ship("Player_Sloop", 1, 2, 3, 1), Ship("Player_Brigantine", 1, 2, 3, 1),
                   Ship("Player_Frigate", 1, 2, 3, 1), Ship("Player_DragonFly", 1, 2, 3, 1)};
        m.units = ALL;
        m.defaultUnits = {1, 2, 3};
        m.arrival = Arrival(0, 0, -400);
        m.music = MUSIC;
        // Both kinds of ally name the Guard as their enemy, since Vesk's fleet is the Guard's. The
        // cruiser also needs its own group changed to the player's side; the wingman template
        // changes nothing else.
        m.templates = {Own("HaleCruiser", {"Cruiser"}, {Text("Group", "Corsairs"), Text("EnemyGroup", "Guard"),
                                                        Ints("RadarColor", {0x07E0}), Text("DescName", "Cruiser")}),
                       Own("Ally", {"Wingman"}, {Text("EnemyGroup", "Guard")})};
        m.backgrounds = {Sky("Reach", 700, 67, {Nebula1(800, 1000, 180), Planet(3000, 700, 120)})};
        m.emails = {{HALE, "The line", "25.04.2391", "Two cruisers, thirty corsairs and you. It will have to do."},
                    {QUILL, "Drinks", "25.04.2391", "When this is over, %, the drinks are on the Free Reach."}};
        p.push_back(m);
    }
    {
        MissionPlan m;
        m.folder = m.name = "m16";
        m.title = "Vesk's End";
        m.briefing =
            "The line broke and Vesk ran for his anchorage. Jump after him, strip the flagship "
            "Dominion's turrets and destroy it before he jumps again. Everything he sold ends "
            "here.";
        m.ships = {Ship("Player_Frigate", 1, 2, 3, 1), Ship("Player_Brigantine", 1, 2, 3, 1),
                   Ship("Player_Scarab", 1, 2, 3, 1), Ship("Player_DragonFly", 1, 2, 3, 1)};
        m.units = ALL;
        m.defaultUnits = {1, 2, 3};
        m.arrival = Arrival(0, 0, -300);
        m.music = MUSIC;
        // Built up from the plain Cruiser and left on that kind's own side. The ten guns are also
        // stated in the first e-mail, so a change to GunNum has to be made in that text too.
        m.templates = {Own("Dominion", {"Cruiser"},
                           {Ints("MaxShield", {30000}), Ints("MaxHull", {40000}), Ints("GunNum", {10}),
                            Ints("FireRate", {20}), Text("DescName", "Flagship Dominion")})};
        // The jump leads from the Reach of mission 15, here without its planet, to the Anchorage
        // of mission 5, whose stars and sprites are repeated exactly: the pilot comes back to the
        // place of the betrayal.
        m.backgrounds = {Sky("Reach", 700, 67, {Nebula1(800, 1000, 180)}),
                         Sky("Anchorage", 500, 56, {Planet(2000, 600, 140), Nebula1(400, 1100, 80)})};
        m.emails = {{HALE, "Dominion", "27.04.2391", "He's at the anchorage with the Dominion. Ten turrets. Go get him, %."},
                    {VESK, "An offer", "27.04.2391", "Pilot. Name your price. Every pilot has one. - V"}};
        p.push_back(m);
    }
    // Mission n stands at index n - 1, so inserting a plan in the middle shifts the ones after it
    // while their names stay as written.
    return p;
}

MissionPlan Survival() {
    MissionPlan m;
    // Unlike in the campaign, the folder and the mission's name differ here.
    m.folder = "freegame";
    m.name = "free_m1";
    m.title = "Survival";
    m.briefing = "Wave after wave of raiders. Every wave you break earns points; pick-ups keep you flying.";
    // The survival game has ship kinds of its own, marked by the S_ prefix. All four are open from
    // the start with equal bays, as there is no story to unlock them, and for the same reason the
    // plan has no e-mails.
    m.ships = {Ship("S_Player_Merlin", 1, 2, 3, 1), Ship("S_Player_Owl", 1, 2, 3, 1),
               Ship("S_Player_Sloop", 1, 2, 3, 1), Ship("S_Player_Brigantine", 1, 2, 3, 1)};
    m.units = {"Viper", "Hornet", "SmartBomb", "Pulse"};
    m.defaultUnits = {1, 2, 3};
    m.arrival = Arrival(0, 0, 0);
    m.music = MUSIC;
    // The arena's raiders turn tightly enough to break off a pass short of the pilot (the
    // script sends them away within 24 units), come back after a short break-away and hit
    // hard: a pilot who does not fight back loses a ship now and then.
    m.templates = {Own("WaveRaider", {"Raider"},
                       {Ints("MaxShield", {500}), Ints("MaxDx", {40}), Ints("MaxDz", {48}),
                        Numbers("AttackDist", {12}), Ints("LaserPower", {70}), Ints("FireRate", {10})})};
    m.backgrounds = {Sky("Arena", 600, 505, {Nebula1(600, 900, 160), Nebula2(2600, 1200, 120), Planet(1500, 800, 80)})};
    return m;
}

}  // namespace

const std::vector<MissionPlan> &CampaignPlans() {
    // Built on the first call and kept until the program ends, so callers may hold on to
    // references into the list.
    static const std::vector<MissionPlan> plans = Plans();
    return plans;
}

// Kept out of the campaign's list, so that walking through that list yields story missions alone.
const MissionPlan &SurvivalPlan() {
    static const MissionPlan plan = Survival();
    return plan;
}

}  // namespace tools::campaign
