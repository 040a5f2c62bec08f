/*
 * Reads a mission's definition file and the files it names, builds objects from templates, and
 * starts and ends battles. Load has to come first, since the later steps look things up in the
 * definition it fills. LoadTemplates turns the template files into two name maps, which
 * CreateFromTemplate follows from parent to parent. ReadSettings fills the ship and weapon data
 * that CheckBattle tests before MakePlayer relies on it. Start stores the scene that the factory
 * and the property setters receive, and End clears it again.
 */
#include "game/mission.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/textutil.h"
#include "engine/files/filemanager.h"
#include "game/api/scriptapi.h"
#include "game/scene.h"
#include "objects/asteroid.h"
#include "objects/capitalship.h"
#include "objects/fighter.h"
#include "objects/kxobject.h"
#include "objects/mine.h"
#include "objects/player.h"
#include "objects/rocket.h"
#include "objects/trigger.h"
#include "platform/debugoutput.h"
#include "render3d/backdrop/y3dbackground.h"
#include "render3d/math/mat3.h"
#include "render3d/math/vec3.h"
#include "render3d/scene/y3dcamera.h"
#include "script/scriptstack.h"
#include "script/vmachine.h"

namespace world {

namespace {

// The scene parameter is unused but has to be there, so that this and MakePlayerShip fit the same
// function pointer in the table.
template <class T>
KXObject *Make(KXScene *) {
    return new T();
}

// The player needs the battle's scene for its target markers.
KXObject *MakePlayerShip(KXScene *scene) { return new KXPlayer(scene); }

// The object factory. A class joins with one row; keywords of classes without a row make no
// object, like any unknown keyword.
const std::vector<ObjectClass> CLASSES = {
    {"KXAsteroid", Make<KXAsteroid>},
    {"KXFighter", Make<KXFighter>},
    {"KXCapitalShip", Make<KXCapitalShip>},
    {"KXHeal", Make<KXHeal>},
    {"KXMine", Make<KXMine>},
    {"KXNULL", Make<KXNULL>},
    {"KXPlayer", MakePlayerShip},
    {"KXRocket", Make<KXRocket>},
};

constexpr const char *TEMPLATES = "$$Templates";
constexpr const char *SETTINGS = "$$Settings";

// inTemplates false keeps a constant out of the template files; the mission file gets the whole
// table.
struct Constant {
    const char *name;
    int value;
    bool inTemplates;
};
constexpr Constant MISSION_CONSTANTS[] = {
    {"CDIR_FRONT", 1, true}, {"CDIR_BACK", 2, true},  {"CDIR_LEFT", 3, true}, {"CDIR_RIGHT", 4, true},
    {"FIREMODE1", 1, true},  {"FIREMODE2", 2, true},  {"FIREMODE4", 4, true}, {"TRUE", 1, true},
    {"FALSE", 0, true},      {"HIPERJUMP", 2, false}, {"UNDOCK", 1, false},
};
constexpr Constant WEAPON_CONSTANTS[] = {{"HIT", 1, true}, {"EMP", 2, true}, {"TRUE", 1, true}, {"FALSE", 0, true}};

// Both callers run this before the file is loaded, on a fresh DefFile or on the mission's own.
void DefineMissionConstants(engine::DefFile &def, bool templateFile) {
    for (const Constant &c : MISSION_CONSTANTS)
        if (c.inTemplates || !templateFile) def.DefineConstant(c.name, c.value);
}

// The result is a view into the caller's text and lives no longer than it; a text of blanks alone
// comes back empty.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Names compare ignoring ASCII letter case, as the definition files do.
std::string Lower(std::string_view text) {
    // Bytes outside A to Z stay as they are, so accented letters match only when their bytes are
    // equal.
    std::string out(text);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

// The parents after a template header's ':', each trimmed and cut to its limit.
std::vector<std::string> SplitParents(std::string_view list) {
    std::vector<std::string> parents;
    while (true) {
        // Without a comma this is npos, and substr(0, npos) then takes the whole rest as the last
        // parent. Empty names are dropped: "A, ,B" gives "A" and "B".
        const size_t comma = list.find(',');
        std::string_view parent = Trim(list.substr(0, comma));
        if (parent.size() > static_cast<size_t>(Mission::PARENT_NAME_MAX))
            parent = parent.substr(0, static_cast<size_t>(Mission::PARENT_NAME_MAX));
        if (!parent.empty()) parents.emplace_back(parent);
        if (comma == std::string_view::npos) break;
        list = list.substr(comma + 1);
    }
    return parents;
}

const engine::DefOccurrence *FirstOccurrence(const engine::DefSection &section) {
    return section.Occurrences().empty() ? nullptr : section.Occurrences().front().get();
}

// A number of the "Arrival" key in world units: an integer or a '_' number.
bool ArrivalNumber(const engine::DefKey &key, int k, double &out) {
    const engine::DefValue *v = key.GetValue(k);
    if (!v) return false;
    if (v->IsInt()) {
        out = v->integer;
        return true;
    }
    // NaN has to be refused here: the clamp in Scaled would let it through, and casting it to an
    // integer is undefined.
    if (v->type == engine::DEF_NUMBER && std::isfinite(v->number)) {
        out = v->number;
        return true;
    }
    return false;
}

// units x 65536 truncated toward zero, kept inside [-limit, limit].
int64_t Scaled(double units, double limit) {
    // The clamp works on the double before the cast, so a huge number cannot overflow the integer.
    // 1.5 units become 98304; 40000 units would be 2621440000 and are held at 2147483647 under
    // FIXED_LIMIT.
    const double v = std::trunc(units * 65536.0);
    return static_cast<int64_t>(std::clamp(v, -limit, limit));
}

// Both limits are exact in a double, so a clamped value fits its 32 or 48 bits. The range is
// symmetric, which keeps out the lowest 32-bit value, the one that has no positive counterpart.
constexpr double FIXED_LIMIT = 2147483647.0;
constexpr double POSITION_LIMIT = 140737488355327.0;  // 2^47 - 1: 48 integer bits

}  // namespace

const std::vector<ObjectClass> &ObjectClasses() { return CLASSES; }

// All four definitions exist, though empty, from the start, because the accessors return them by
// reference without a test.
Mission::Mission(engine::FileManager *files)
    : files_(files),
      mission_(std::make_unique<engine::DefFile>()),
      weaponSystem_(std::make_unique<engine::DefFile>()),
      background_(std::make_unique<engine::DefFile>()),
      cockpit_(std::make_unique<engine::DefFile>()) {}

Mission::~Mission() {
    // A later mission without a script would otherwise take up this machine after it is gone,
    // and another mission's machine that served this one must not lead its natives here.
    script::VMachine *current = script::VMachine::Current();
    // The members are still alive while this body runs, so machine_ can be compared. A borrowed
    // machine loses only its link to this mission and keeps its scene.
    if (machine_ && current == machine_.get()) script::VMachine::SetCurrent(nullptr);
    else if (current && current->HostMission() == this) current->SetHost(nullptr, current->HostScene());
}

bool Mission::LoadDef(engine::DefFile &def, std::string_view name) {
    const std::u16string path = engine::NarrowToWide(name);
    return (files_ ? def.Load(*files_, path) : def.Load(path)) == 1;
}

int Mission::Load(std::u16string_view path) {
    DefineMissionConstants(*mission_, false);
    return files_ ? mission_->Load(*files_, path) : mission_->Load(path);
}

// A held file is what marks the work as done, so a mission that names no template files goes
// through this again at no cost.
void Mission::LoadTemplates() {
    if (!templates_.empty()) return;
    const engine::DefSection *section = mission_->FindSection(TEMPLATES);
    if (!section) return;
    for (const auto &occurrence : section->Occurrences()) {
        for (const auto &key : occurrence->keys) {
            const engine::DefValue *v = key->GetValue(0);
            const char *name = v ? v->AsString(nullptr) : nullptr;
            if (!name || !*name) continue;
            auto def = std::make_unique<engine::DefFile>();
            DefineMissionConstants(*def, true);
            if (!LoadDef(*def, name)) platform::DebugOutput("Mission: template file %s is missing\n", name);
            // A file that failed to load is held too, which also keeps a later call from trying it
            // again. Holding by pointer leaves each DefFile in place as the vector grows; the
            // index keeps raw pointers to the sections inside.
            templates_.push_back(std::move(def));
        }
    }
    IndexTemplates();
}

void Mission::IndexTemplates() {
    // Look-ups by name instead of walks over every section: a mission builds templates at
    // every launch of a missile, and a file may hold thousands of sections.
    entries_.clear();
    templateByName_.clear();
    sectionsByName_.clear();
    for (const auto &file : templates_) {
        for (const auto &section : file->Sections()) {
            const std::string_view header = section->name;
            const size_t colon = header.find(':');
            // "Ace : Base, Armed" gives the name "Ace", derived, with the parents "Base" and
            // "Armed". A header without a colon is taken whole and untrimmed, with no parents.
            TemplateEntry entry{section.get(), std::string(colon == std::string_view::npos ? header : Trim(header.substr(0, colon))),
                                colon != std::string_view::npos, {}};
            if (entry.derived) entry.parents = SplitParents(header.substr(colon + 1));
            // try_emplace keeps the first of several equal names. entries_.size() is the index
            // this entry is about to take, so this has to come before the push_back.
            templateByName_.try_emplace(Lower(entry.name), entries_.size());
            // The key is the whole header, colon included, so a look-up by a plain name finds only
            // sections without parents.
            sectionsByName_[Lower(header)].push_back(section.get());
            entries_.push_back(std::move(entry));
        }
    }
}

void Mission::ReadSettings() {
    std::vector<std::string> units;
    AppendValueTexts(*mission_, SETTINGS, "SelectableUnits", units);
    shipNames_.clear();
    AppendValueTexts(*mission_, SETTINGS, "SelectableShips", shipNames_);
    // The file counts units from 1 and the weapon list from 0: 3 becomes index 2, and 0 becomes
    // -1, no unit.
    for (int i = 0; i < 3; ++i) defaultUnits_[i] = mission_->GetInt(1, "DefaultUnits", SETTINGS, 0, i) - 1;
    music_ = engine::NarrowToWide(ValueText(*mission_, SETTINGS, "Music"));

    // A new DefFile drops whatever an earlier read left, so its constants must be defined again.
    // References taken from WeaponSystem() or Background() before this call are no longer valid.
    weaponSystem_ = std::make_unique<engine::DefFile>();
    for (const Constant &c : WEAPON_CONSTANTS) weaponSystem_->DefineConstant(c.name, c.value);
    // Copied into a string at once, because the next ValueText call overwrites the shared buffer.
    const std::string weaponFile = ValueText(*mission_, SETTINGS, "WeaponSystem");
    if (!weaponFile.empty()) LoadDef(*weaponSystem_, weaponFile);
    background_ = std::make_unique<engine::DefFile>();
    const std::string backgroundFile = ValueText(*mission_, SETTINGS, "Background");
    if (!backgroundFile.empty()) LoadDef(*background_, backgroundFile);

    weapons_.Clear();
    settingsProblems_.clear();
    // Needs the unit names and the loaded weapon file from above. Problems are collected instead
    // of ending the read, so the hangar still gets its lists; CheckBattle refuses the start later.
    BuildWeaponList(*weaponSystem_, units, weapons_, &settingsProblems_);
    std::string gunProblem;
    laserGun_ = ReadLaserGun(*weaponSystem_, &gunProblem);
    if (!laserGun_) settingsProblems_ += (settingsProblems_.empty() ? "" : "\n") + gunProblem;
    // Once set, a battle start does not read the settings again, so units chosen through
    // SetDefaultUnit survive into the battle.
    settingsRead_ = true;
}

// --- templates ------------------------------------------------------------------------------

KXObject *Mission::CreateFromTemplate(std::string_view name, KXObject *object) {
    bool defined = false;
    // One counter is shared by the whole recursion, so the limit holds for the complete family
    // tree and not per branch.
    int visits = 0;
    KXObject *made = CreateFromTemplateAt(name, object, 0, &visits, &defined);
    return defined ? made : nullptr;
}

KXObject *Mission::CreateFromTemplateAt(std::string_view name, KXObject *object, int depth, int *visits,
                                        bool *defined) {
    *defined = false;
    // The named template is depth 0, so depth 32 still counts and 33 does not. Depth alone would
    // not be enough: a template listing itself twice as parent doubles its calls at each level,
    // and the visit limit ends that after 1024 sections.
    if (depth > TEMPLATE_DEPTH_MAX || *visits >= TEMPLATE_VISITS_MAX) {
        platform::DebugOutput("Mission: template %.*s nests too deep or too wide (a loop?)\n",
                              static_cast<int>(name.size()), name.data());
        return object;
    }
    const auto found = templateByName_.find(Lower(name));
    if (found == templateByName_.end()) return object;
    const TemplateEntry &entry = entries_[found->second];
    *defined = true;
    ++*visits;
    if (!entry.derived) return CreateFromClassKeyAt(name, object);
    for (const std::string &parent : entry.parents) {
        bool parentDefined = false;
        KXObject *made = CreateFromTemplateAt(parent, object, depth + 1, visits, &parentDefined);
        // The first parent that makes an object fixes its class; later parents only set properties
        // on it. A defined parent returns null only when object was null already, so nothing built
        // so far is lost.
        if (parentDefined) object = made;
    }
    // Applied after the parents, so the template's own keys are set last and come on top of
    // inherited ones.
    ApplySection(*entry.section, object);
    return object;
}

KXObject *Mission::CreateFromClassKey(std::string_view name, KXObject *object) {
    return CreateFromClassKeyAt(name, object);
}

KXObject *Mission::CreateFromClassKeyAt(std::string_view name, KXObject *object) {
    const auto found = sectionsByName_.find(Lower(name));
    if (found == sectionsByName_.end()) return object;
    // With no object yet, sections lacking a class keyword are passed over, and the first that has
    // one decides: an unknown keyword ends the search with null. A given object takes the first
    // section whatever its class.
    for (const engine::DefSection *section : found->second) {
        if (!object) {
            const engine::DefValue *v = section->GetValue(0, "Class", 0);
            const char *keyword = v ? v->AsString(nullptr) : nullptr;
            if (!keyword) continue;
            object = CreateObjectByClass(keyword);
            if (!object) return nullptr;
        }
        ApplySection(*section, object);
        return object;
    }
    return object;
}

void Mission::ApplySection(const engine::DefSection &section, KXObject *object) {
    // A derived template whose parents made nothing arrives here with null and stays null.
    if (!object) return;
    const engine::DefOccurrence *occurrence = FirstOccurrence(section);
    if (!occurrence) return;
    for (const auto &key : occurrence->keys) object->SetPropertyValue(*key, GetPropertyId(key->name), scene_);
}

KXObject *Mission::CreateObjectByClass(std::string_view keyword) {
    for (const ObjectClass &c : CLASSES)
        if (keyword == c.keyword) return c.make(scene_);
    return nullptr;
}

// --- battles --------------------------------------------------------------------------------

int Mission::Start(KXScene *scene, KXObject **player) {
    // Must be set before the setup, because building the player hands scene_ to the factory and to
    // each property setter.
    scene_ = scene;
    // The machine is made only after the templates were loaded, so its presence means there is
    // nothing left to load.
    if (!machine_) LoadTemplates();
    return SetupArrivalAndScript(scene, player);
}

// Only tests and creates nothing, so a refusal leaves the scene untouched. MakePlayer uses the
// ship index and the arrival values without testing them again.
bool Mission::CheckBattle(std::string *why) {
    const engine::DefKey *arrival = mission_->FindKey(SETTINGS, 0, "Arrival");
    if (!arrival) {
        *why = "the mission has no \"Arrival\"";
        return false;
    }
    for (int k = 0; k < ARRIVAL_VALUES; ++k) {
        double number;
        const engine::DefValue *v = arrival->GetValue(k);
        // Values 0 and 1, the player's name and group, must be texts; value 2 is accepted whatever
        // it is, as nothing here reads it; 3 to 11 must be numbers.
        const bool ok = k < 2 ? v && v->type == engine::DEF_STRING : k == 2 || ArrivalNumber(*arrival, k, number);
        if (!ok) {
            *why = "\"Arrival\" value " + std::to_string(k) + (k < 2 ? " is not a text" : " is not a number");
            return false;
        }
    }
    // The index counts from 0 while the message counts from 1, so index 2 is reported as ship 3.
    if (selectedShip_ < 0 || selectedShip_ >= static_cast<int32_t>(shipNames_.size()) ||
        shipNames_[static_cast<size_t>(selectedShip_)].empty()) {
        *why = "the selected ship " + std::to_string(selectedShip_ + 1) + " is not one of the " +
               std::to_string(shipNames_.size()) + " in \"SelectableShips\"";
        return false;
    }
    if (!settingsProblems_.empty()) {
        *why = settingsProblems_;
        return false;
    }
    *why = CheckDefaultUnits(weapons_, defaultUnits_);
    return why->empty();
}

// Call only after CheckBattle has passed, and with a camera in the scene. The caller owns the
// result until it is added to the scene.
KXObject *Mission::MakePlayer(KXScene *scene, std::string *why) {
    const std::string &ship = shipNames_[static_cast<size_t>(selectedShip_)];
    KXObject *player = CreateFromTemplate(ship, nullptr);
    if (!player) {
        *why = "the ship template \"" + ship + "\" makes no object";
        return nullptr;
    }
    player->BurstNum = 0;
    player->AttachCamera(1, scene->camera);

    const engine::DefKey &arrival = *mission_->FindKey(SETTINGS, 0, "Arrival");
    player->SetName(arrival.GetValue(0)->AsString(""));
    player->Group = std::string(arrival.GetValue(1)->AsString("")).substr(0, GROUP_NAME_MAX);
    PlaceAtArrival(player);
    player->LaserColor = PLAYER_LASER_COLOUR;
    player->LTTL = PLAYER_LASER_LIFETIME;
    return player;
}

bool Mission::PlaceAtArrival(KXObject *object) const {
    const engine::DefKey *arrival = mission_->FindKey(SETTINGS, 0, "Arrival");
    if (!object || !arrival) return false;
    double v[ARRIVAL_VALUES] = {};
    // A value that is no number leaves its element at the 0 set above.
    for (int k = 3; k < ARRIVAL_VALUES; ++k) ArrivalNumber(*arrival, k, v[k]);
    object->position = {Scaled(v[3], POSITION_LIMIT), Scaled(v[4], POSITION_LIMIT), Scaled(v[5], POSITION_LIMIT)};
    const render3d::Vec3 forward = {static_cast<int32_t>(Scaled(v[6], FIXED_LIMIT)),
                                    static_cast<int32_t>(Scaled(v[7], FIXED_LIMIT)),
                                    static_cast<int32_t>(Scaled(v[8], FIXED_LIMIT))};
    // Values 9 to 11 are turned round to give the down direction, the sign being changed before
    // scaling and clamping.
    const render3d::Vec3 down = {static_cast<int32_t>(Scaled(-v[9], FIXED_LIMIT)),
                                 static_cast<int32_t>(Scaled(-v[10], FIXED_LIMIT)),
                                 static_cast<int32_t>(Scaled(-v[11], FIXED_LIMIT))};
    // The first row is computed from the other two and not read from the file. The order of the
    // factors matters: swapping them would reverse that axis.
    object->orientation = render3d::MatrixFromRows(render3d::VecCross(down, forward), down, forward);
    return true;
}

int Mission::SetupArrivalAndScript(KXScene *scene, KXObject **player) {
    if (player) *player = nullptr;
    startError_.clear();
    if (!scene) {
        startError_ = "no scene to start in";
        return 0;
    }
    // A scene without a camera gets no player and no settings check; only its script is started,
    // and that counts as success.
    if (scene->camera) {
        if (!settingsRead_) ReadSettings();
        std::string why;
        // Either refusal ends in null with its reason in why, so one test below serves both.
        KXObject *made = CheckBattle(&why) ? MakePlayer(scene, &why) : nullptr;
        if (!made) {
            startError_ = why;
            platform::DebugOutput("Mission: cannot start: %s\n", why.c_str());
            return 0;
        }
        // The player joins the scene before the script starts, so "Init" already finds it there.
        scene->AddObject(made);
        scene->player = made;
        if (player) *player = made;
    }
    StartScript(scene);
    return 1;
}

void Mission::StartScript(KXScene *scene) {
    const std::string scriptFile = ValueText(*mission_, SETTINGS, "Script");
    if (scriptFile.empty()) {
        // The machine of an earlier mission, if any, serves this scene: its natives must see
        // this mission and this scene, not a battle that has ended.
        script::VMachine *current = script::VMachine::Current();
        if (current) {
            current->SetHost(this, scene);
        }
        scene->machine = current;
        return;
    }
    // Building the machine and loading the module happen once; a replay goes straight to the reset
    // below.
    if (!machine_) {
        machine_ = std::make_unique<script::VMachine>();
        script::VMachine::SetCurrent(machine_.get());
        machine_->SetHost(this, nullptr);
        machine_->RegisterApi(MissionScriptApi());
        if (files_) {
            engine::FileManager *files = files_;
            // The loader keeps a copy of the manager pointer, so the file manager has to stay
            // alive as long as the machine may load files. It must be set before LoadModule for
            // the script to come through it.
            machine_->SetFileLoader([files](const std::string &name, std::vector<uint8_t> &bytes) {
                engine::FileData data;
                if (files->LoadFile(engine::NarrowToWide(name), data) != engine::FILE_OK) return false;
                bytes.assign(data.data(), data.data() + data.size());
                return true;
            });
        }
        machine_->LoadModule(scriptFile);
        machine_->DropFileCache();
        machine_->AllocGlobalBlocks();
        initStack_ = std::make_unique<script::ScriptStack>();
    }
    // A replay reuses the machine, so values from the last battle are cleared before "Init" runs,
    // and the host is pointed at the new scene.
    machine_->ResetGlobals();
    machine_->SetHost(this, scene);
    // Set at every start, because another mission may have made its own machine current in the
    // meantime.
    script::VMachine::SetCurrent(machine_.get());
    machine_->CallByName("Init", *initStack_);
    // Empties the stack, so nothing "Init" leaves behind piles up over replays.
    initStack_->DropTo(0);
    scene->machine = machine_.get();
}

// Must run while the scene still exists, as it deletes the player through it. A second call finds
// no scene and does nothing.
void Mission::End() {
    if (!scene_) return;
    if (KXObject *player = scene_->player.Get()) scene_->DeleteObject(player);
    scene_->player.Reset();
    // The battle's scene goes after this; the hangar's previews build without one.
    scene_ = nullptr;
}

void Mission::LoadCockpitDef(KXObject *player) {
    // Sections already present mean the cockpit is loaded; after a load that gave none, the next
    // call tries again.
    if (!player || !cockpit_->Sections().empty()) return;
    engine::DefKey key;
    player->GetPropertyValue(key, PropertyId::Cockpit);
    const engine::DefValue *v = key.GetValue(0);
    const char *name = v ? v->AsString(nullptr) : nullptr;
    if (name && *name) LoadDef(*cockpit_, name);
}

void Mission::LoadBackground(render3d::Y3DBackground *backdrop, std::string_view section) {
    if (!backdrop) return;
    backdrop->ClearSprites();
    // Set before the keys are read, so a section without "StarSeed" gives the same seed each time;
    // starCount keeps its present value unless "StarNum" changes it.
    backdrop->starSeed = 1234;
    const std::string name(section);
    if (const engine::DefSection *s = background_->FindSection(name.c_str())) {
        if (const engine::DefOccurrence *occurrence = FirstOccurrence(*s)) {
            for (const auto &key : occurrence->keys) {
                if (engine::StrEqualNoCase(key->name, "StarNum")) {
                    propvalue::Int(*key, 0, backdrop->starCount);
                } else if (engine::StrEqualNoCase(key->name, "StarSeed")) {
                    propvalue::Int(*key, 0, backdrop->starSeed);
                } else {
                    // Any other key is a sprite: value 0 names the image and values 1 to 4 are its
                    // angles. One missing value skips that sprite alone.
                    std::string_view image;
                    int32_t angles[4];
                    bool ok = propvalue::String(*key, 0, image);
                    for (int i = 0; i < 4; ++i) ok = ok && propvalue::Int(*key, 1 + i, angles[i]);
                    if (!ok) {
                        platform::DebugOutput("Mission: background sprite %s lacks a value\n", key->name.c_str());
                        continue;
                    }
                    backdrop->AddSprite(image.substr(0, SPRITE_IMAGE_MAX), angles[0], angles[1], angles[2], angles[3]);
                }
            }
        }
    }
    // Runs even when the section is not found, so the backdrop is then set up without sprites.
    backdrop->Init();
}

// The world:: is needed: inside the class the bare name would find this member, which would call
// itself.
WeaponRecord *Mission::FindWeapon(const WeaponList &list, std::string_view name) { return world::FindWeapon(list, name); }

// --- value helpers --------------------------------------------------------------------------

const char *Mission::ValueText(const engine::DefFile &def, const char *section, std::string_view key) {
    const char *text = def.GetString("", key, section, 0, 0);
    // Leaves room for the closing zero: of 300 characters the first 255 are copied and value_[255]
    // becomes 0.
    const size_t length = std::min(std::strlen(text), static_cast<size_t>(VALUE_BUFFER - 1));
    std::memcpy(value_, text, length);
    value_[length] = 0;
    return value_;
}

void Mission::AppendValueTexts(const engine::DefFile &def, const char *section, std::string_view key,
                               std::vector<std::string> &out) {
    const engine::DefKey *k = def.FindKey(section, 0, key);
    if (!k) return;
    // One entry per value, even an empty one, so the selected ship's index matches the value's
    // place in the key.
    for (const engine::DefValue &v : k->values) out.emplace_back(v.AsString(""));
}

}  // namespace world
