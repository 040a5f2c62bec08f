#pragma once
// A mission: its definition file ("$$Templates", "$$Settings"), the template files its
// objects are built from through the object factory, the weapons and ships the hangar offers,
// its weapon-system and background files, and the compiled script that drives it. The menu
// screen makes one per chosen mission; each battle starts and ends it. The script machine,
// its globals and the template files live as long as the Mission, so a replay or a respawn
// reuses them; "Init" runs at every start after the globals are reset.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/files/deffile.h"
#include "game/weapons.h"

namespace engine {
class FileManager;
}
namespace render3d {
class Y3DBackground;
}
namespace script {
class VMachine;
struct ScriptStack;
}  // namespace script

namespace world {

class CampaignPack;
class KXObject;
class KXScene;

// One row of the object factory: a class keyword of the template files and what makes it.
struct ObjectClass {
    const char *keyword;                  // compared exactly
    KXObject *(*make)(KXScene *scene);    // scene: the mission's (null outside a battle)
};
// Every class the factory makes, in keyword order of the table.
const std::vector<ObjectClass> &ObjectClasses();

class Mission {
public:
    static constexpr int VALUE_BUFFER = 256;  // the value buffer: 255 characters and the zero
    static constexpr int TEMPLATE_DEPTH_MAX = 32;  // parents deeper than this count as missing
    static constexpr int TEMPLATE_VISITS_MAX = 1024;  // sections one creation may apply
    static constexpr int PARENT_NAME_MAX = 99;
    static constexpr int SPRITE_IMAGE_MAX = 99;
    static constexpr int ARRIVAL_VALUES = 12;
    static constexpr int32_t PLAYER_LASER_COLOUR = 0x8080800;
    static constexpr int32_t PLAYER_LASER_LIFETIME = 100;

    // Files come through the given manager, or the engine's (scripts: the static one) when null.
    explicit Mission(engine::FileManager *files = nullptr);
    // Deletes the machine (no longer the current one if it was), the records, the definitions.
    ~Mission();
    Mission(const Mission &) = delete;
    Mission &operator=(const Mission &) = delete;

    // Defines the mission file's constants and loads it: 1 loaded, 0 missing.
    int Load(std::u16string_view path);
    // Once (while no template file is held): loads every file named under "$$Templates", in
    // line order, each with the template constants. A missing file is held empty.
    void LoadTemplates();
    // The hangar's settings, read anew at every call: ship names, weapon list and laser gun
    // (from the weapon-system file), default units, music, and the background file.
    void ReadSettings();

    // A new object from the named template (or the given object built further), parents
    // first, depth first and left to right; the caller owns it. Null when the name is no
    // template or no class keyword of its chain makes an object (a given object then stays
    // the caller's, as it is). A parent nested deeper than
    // TEMPLATE_DEPTH_MAX (an inheritance loop), or met after TEMPLATE_VISITS_MAX sections have
    // been applied, counts as missing.
    KXObject *CreateFromTemplate(std::string_view name, KXObject *object = nullptr);
    // The object of the first plain section of that name (its class keyword makes one when
    // object is null), with that section applied; null when none makes one.
    KXObject *CreateFromClassKey(std::string_view name, KXObject *object);
    // Sets every key of the section's first occurrence on the object, in file order.
    void ApplySection(const engine::DefSection &section, KXObject *object);
    // A new object of the factory's class for keyword; null for keywords it does not know.
    KXObject *CreateObjectByClass(std::string_view keyword);

    // Puts the player into the scene at the arrival point and starts the script (its "Init").
    // 1 started; 0 refused, nothing added, with the reason in StartError(): no "Arrival" with
    // its twelve values, no valid selected ship or a ship template that makes no object, a
    // weapon system without a usable "lasergun" or with short entries, default units that do
    // not fit the weapon list. *player gets the player (owned by the scene) or null.
    int Start(KXScene *scene, KXObject **player);
    int SetupArrivalAndScript(KXScene *scene, KXObject **player);
    // The object's position and orientation from "Arrival" (values 3 to 11; a value that is
    // no number counts as 0). False, nothing changed, without an "Arrival" key or object.
    bool PlaceAtArrival(KXObject *object) const;
    // Takes the scene's player out of the scene, deletes it and clears the scene's player;
    // the mission keeps no link to the scene afterwards.
    void End();
    // Once: loads the definition named by the player's Cockpit property.
    void LoadCockpitDef(KXObject *player);
    // The backdrop's sprites and stars from the background file's section; then its Init.
    void LoadBackground(render3d::Y3DBackground *backdrop, std::string_view section);
    // The first record of the list named exactly name, or null.
    static WeaponRecord *FindWeapon(const WeaponList &list, std::string_view name);

    // Value helpers: value 0 of key in section of def copied into the value buffer (cut to
    // 255 characters; empty when missing), valid until the next call; and the texts of every
    // value of the key appended to out.
    const char *ValueText(const engine::DefFile &def, const char *section, std::string_view key);
    static void AppendValueTexts(const engine::DefFile &def, const char *section, std::string_view key,
                                 std::vector<std::string> &out);

    // --- state -------------------------------------------------------------------------------
    const std::vector<std::string> &ShipNames() const { return shipNames_; }
    WeaponList &Weapons() { return weapons_; }
    const WeaponRecord *LaserGun() const { return laserGun_.get(); }
    const int32_t *DefaultUnits() const { return defaultUnits_; }
    // Default unit of bay 1 to 3 (others are ignored): a weapon-list index, -1 for none.
    void SetDefaultUnit(int bay, int32_t index) {
        if (bay >= 1 && bay <= 3) defaultUnits_[bay - 1] = index;
    }
    const std::u16string &Music() const { return music_; }
    // Why the weapon system cannot arm a battle (missing or short entries); empty when it can.
    const std::string &SettingsProblems() const { return settingsProblems_; }
    // Why the last Start refused; empty after a start.
    const std::string &StartError() const { return startError_; }

    const engine::DefFile &Definition() const { return *mission_; }
    const engine::DefFile &WeaponSystem() const { return *weaponSystem_; }
    const engine::DefFile &Background() const { return *background_; }
    const engine::DefFile &CockpitDef() const { return *cockpit_; }
    const std::vector<std::unique_ptr<engine::DefFile>> &Templates() const { return templates_; }
    script::VMachine *Machine() const { return machine_.get(); }

    int32_t SelectedShip() const { return selectedShip_; }
    void SetSelectedShip(int32_t index) { selectedShip_ = index; }
    int32_t Difficulty() const { return difficulty_; }
    void SetDifficulty(int32_t difficulty) { difficulty_ = difficulty; }
    CampaignPack *Pack() const { return pack_; }
    void SetPack(CampaignPack *pack) { pack_ = pack; }  // not owned
    // The scene of the running battle (from Start to End), or null.
    KXScene *Scene() const { return scene_; }

private:
    // Every section of every template file, in the order the look-ups walk them.
    struct TemplateEntry {
        const engine::DefSection *section;
        std::string name;  // the part before ':'
        bool derived;
        std::vector<std::string> parents;
    };
    void IndexTemplates();
    KXObject *CreateFromTemplateAt(std::string_view name, KXObject *object, int depth, int *visits, bool *defined);
    KXObject *CreateFromClassKeyAt(std::string_view name, KXObject *object);
    bool LoadDef(engine::DefFile &def, std::string_view name);
    bool CheckBattle(std::string *why);
    KXObject *MakePlayer(KXScene *scene, std::string *why);
    void StartScript(KXScene *scene);

    engine::FileManager *files_;
    std::vector<std::string> shipNames_;
    WeaponList weapons_;
    std::vector<std::unique_ptr<engine::DefFile>> templates_;
    std::vector<TemplateEntry> entries_;
    std::unordered_map<std::string, size_t> templateByName_;  // lower-case name: the first entry
    // Lower-case section name: the section of that name in each file that has one, in order.
    std::unordered_map<std::string, std::vector<const engine::DefSection *>> sectionsByName_;
    std::unique_ptr<engine::DefFile> mission_, weaponSystem_, background_;
    std::unique_ptr<WeaponRecord> laserGun_;
    std::u16string music_;
    char value_[VALUE_BUFFER] = {};
    std::unique_ptr<script::VMachine> machine_;
    std::unique_ptr<script::ScriptStack> initStack_;
    std::unique_ptr<engine::DefFile> cockpit_;
    int32_t defaultUnits_[3] = {0, 0, -1};
    int32_t selectedShip_ = 0;
    CampaignPack *pack_ = nullptr;
    int32_t difficulty_ = 0;
    KXScene *scene_ = nullptr;
    bool settingsRead_ = false;
    std::string settingsProblems_;
    std::string startError_;
};

}  // namespace world
