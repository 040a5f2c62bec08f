/*
 * Runs the natives of the mission script API the way a mission does: small assembler scripts are
 * built as text, loaded and called, and the test then looks at what changed. ApiWorld holds the
 * sample mission, a player, a second object and recorders for the battle, sound and pilot calls.
 * Its Call wraps a few instructions in a function T, runs it and hands the result back to be
 * released. Two tables of cases cover normal use and null or odd arguments; further tests compare
 * the API table with the signatures, check a run error in a child process, and let a callback run
 * inside a script.
 */
#include "game/api/scriptapi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "engine/files/filemanager.h"
#include "game/api/apisignatures.h"
#include "game/mission.h"
#include "lib/missiongenerator.h"
#include "objects/properties.h"
#include "render3d/backdrop/y3dbackground.h"
#include "../scenescript_fixture.h"
#include "script/panic.h"
#include "support/filefixture.h"

namespace {

using world::KXObject;
using world::KXScene;
using Strings = std::vector<std::string>;

// Every native of the API declared as the signature table gives it.
std::string Declarations() {
    // An entry such as Cos gives the line "native float Cos(int)". Taking the text from the table
    // keeps the scripts in step with it when a signature changes.
    std::string text;
    for (const world::ApiSignature &s : world::ApiSignatures()) {
        text += "native " + tools::TypeName(s.returnType) + " " + s.name + "(";
        for (size_t k = 0; k < s.Params().size(); ++k) text += (k ? ", " : "") + tools::TypeName(s.Params()[k]);
        text += ")\n";
    }
    return text;
}

// The player is both an object of the scene and a ship with weapon bays, so natives can reach it
// either way. The target is null unless a test sets it, which is why GetTargetDistance gives -1
// below.
class TestPlayer : public KXObject, public world::PlayerShip {
public:
    KXObject *target = nullptr;
    KXObject *CurrentTarget() const override { return target; }
};

// The name and the launch template are separate arguments because natives may tell weapons apart
// by either one; the smart bomb differs from its template in case alone.
std::unique_ptr<world::WeaponRecord> Missile(const char *name, const char *launch, int ammo, int max) {
    auto r = std::make_unique<world::WeaponRecord>();
    r->kind = world::WEAPON_MISSILE;
    r->name = name;
    r->launchTemplate = launch;
    r->ammunition = ammo;
    r->maxAmmunition = max;
    return r;
}

// A battle of the sample campaign's first mission, its templates loaded, with a player and two
// more objects: scripts call one native each and the test looks at the scene and the hosts.
struct ApiWorld : testsupport::SceneScript {
    ApiWorld() {
        // The sample files have to be written before the mission is loaded from them.
        EXPECT_TRUE(tools::GenerateSampleMissions(folder.Root()));
        files = std::make_unique<engine::FileManager>();
        mission = std::make_unique<world::Mission>(files.get());
        EXPECT_EQ(mission->Load(engine::NarrowToWide(tools::SampleMissions()[0].missionFile)), 1);
        // Without the templates, CreateObject would have no Asteroid to build its object from.
        mission->LoadTemplates();
        mission->ReadSettings();
        player = new TestPlayer;
        player->SetName("ThePlayer");
        player->MaxHull = 150;
        scene.AddObject(player);
        scene.player = player;
        // The three bays start empty below their maximum, so refilling them and asking whether
        // ammunition is needed both have a visible result.
        player->bays[1] = Missile("Viper", "Missile", 0, 8);
        player->bays[2] = Missile("Hornet", "Torpedo", 0, 12);
        player->bays[3] = Missile("SmartBomb", "SMARTBOMB", 0, 2);
        alpha = new KXObject;
        alpha->SetName("Alpha1");
        alpha->Group = "Alpha";
        // One unit along x in 16.16 fixed point, while the player keeps its default position.
        // GetDistance reports this as 64, which is 65536 / 1024.
        alpha->position = {1 << 16, 0, 0};
        // Only the maxima are set. The current shield starts at 0, so ResetStatus has to raise it
        // to be noticed, and other tests can tell that nothing wrote to it.
        alpha->MaxShield = 30;
        alpha->MaxHull = 20;
        alpha->MaxSystem = 10;
        scene.AddObject(alpha);
        scene.backdrop = &backdrop;
    }

    // Runs body (which leaves at most one value) as a function of the given return type; the
    // result is a copy the caller owns.
    script::ScriptValue Call(const std::string &body, const std::string &returnType = "void") {
        // The module declares the natives, defines cb_x so that the callback name used by the
        // Register cases exists, and puts the body into T. The body leaves its result on the stack
        // for the final ret, so its type must agree with returnType.
        std::string text = "module \"test\"\n" + Declarations() +
                           "function int cb_x()\n    push.i 0\n    ret\nend\n"
                           "function " + returnType + " T()\n" + body + "\n    ret\nend\n";
        LoadScript(text);
        // The natives work on the mission and scene passed here, so this has to come before the
        // call.
        vm->SetHost(mission.get(), &scene);
        script::ScriptStack stack;
        EXPECT_EQ(vm->CallByName("T", stack), 1);
        // A void function leaves nothing to pop, and the result then stays Void. The count must be
        // 0 afterwards in both cases: anything left would mean that arguments or results were not
        // balanced.
        script::ScriptValue v = script::ScriptValue::Void();
        if (stack.count > 0) v = stack.Pop();
        EXPECT_EQ(stack.count, 0);
        return v;
    }
    std::string CallString(const std::string &body) {
        script::ScriptValue v = Call(body, "string");
        std::string s = v.type == script::TYPE_STRING && v.s ? v.s : "?";
        script::ReleaseValue(v);
        return s;
    }
    // A push of the object as a resource, through GetObject.
    static std::string Obj(const char *name) { return std::string("    str \"") + name + "\"\n    call GetObject\n"; }

    // Declared ahead of the file manager and the mission, so the folder is removed after both are
    // destroyed.
    testing_files::ProgramFolderScope folder;
    std::unique_ptr<engine::FileManager> files;
    std::unique_ptr<world::Mission> mission;
    render3d::Y3DBackground backdrop{render3d::BACKDROP_STARS, 0, 0, 0, 0, 0, 0};
    TestPlayer *player = nullptr;
    KXObject *alpha = nullptr;
};

using ScriptApiTest = ::testing::Test;

// One native with the script that calls it. The name is also what the coverage check at the end of
// the test looks for. The check gets the world after the call and the result, which it may read
// but not release.
struct ApiCase {
    const char *native;
    std::string body;
    const char *returnType;
    std::function<void(ApiWorld &, const script::ScriptValue &)> check;
};

TEST_F(ScriptApiTest, EveryNativeThroughAnAssembledScript) {
    using T = ApiWorld;
    using V = script::ScriptValue;
    // Compares the complete list of recorded calls, so a second or unexpected call to the battle
    // fails as well as a missing one. The lambda keeps just the pointer, which is fine for the
    // string literals used below.
    auto logged = [](const char *line) {
        return [line](T &t, const V &) { EXPECT_EQ(t.rec.battle.calls, (Strings{line})); };
    };
    auto sounded = [](const char *line) {
        return [line](T &t, const V &) { EXPECT_EQ(t.rec.sound.calls, (Strings{line})); };
    };
    // The list must hold exactly one event. Its size is asserted first, because the lines after it
    // read the first element.
    auto event = [](int type, const char *subject) {
        return [type, subject](T &t, const V &) {
            ASSERT_EQ(t.scene.Events().size(), 1u);
            EXPECT_EQ(t.scene.Events()[0]->type, type);
            EXPECT_EQ(t.scene.Events()[0]->subject, subject);
            EXPECT_EQ(t.scene.Events()[0]->callback, "cb_x");
        };
    };
    // The type is asserted before the number is read. This matters most for natives that return
    // any, where the script's declaration does not fix the type.
    auto intIs = [](int32_t n) {
        return [n](T &, const V &v) {
            ASSERT_EQ(v.type, script::TYPE_INT);
            EXPECT_EQ(v.i, n);
        };
    };
    // Object arguments are not constants: the script calls GetObject, which leaves the resource on
    // the stack ahead of the arguments pushed after it.
    const std::string alphaObj = ApiWorld::Obj("Alpha1");
    const std::string playerObj = ApiWorld::Obj("ThePlayer");
    // Arguments are pushed from left to right as declared. The host may get them in another order:
    // WriteText takes "Go", 50, -1, 100 and is recorded as "Go -1 100 50". The assembler has
    // escapes of its own, so four backslashes here end up as one in the script's string. The
    // random cases call Seed with 1 first, which fixes the numbers: 41 comes first and 18467
    // second.
    const std::vector<ApiCase> cases = {
        {"RegisterTimeEvent", "    push.i 5\n    str \"cb_x\"\n    call RegisterTimeEvent", "void",
         [](T &t, const V &) {
             ASSERT_EQ(t.scene.Events().size(), 1u);
             EXPECT_EQ(t.scene.Events()[0]->frameOrRadius, 5);
         }},
        {"RegisterGroupMemberDestroyed", "    str \"Alpha\"\n    str \"cb_x\"\n    call RegisterGroupMemberDestroyed",
         "void", event(world::EVENT_GROUP_MEMBER_DESTROYED, "Alpha")},
        {"RegisterShipDestroyed", "    str \"A\"\n    str \"cb_x\"\n    call RegisterShipDestroyed", "void",
         event(world::EVENT_SHIP_DESTROYED, "A")},
        {"RegisterShipDisabled", "    str \"A\"\n    str \"cb_x\"\n    call RegisterShipDisabled", "void",
         event(world::EVENT_SHIP_DISABLED, "A")},
        {"RegisterShipArrived", "    str \"A\"\n    str \"cb_x\"\n    call RegisterShipArrived", "void",
         event(world::EVENT_SHIP_ARRIVED, "A")},
        {"RegisterObjPickedUp", "    str \"A\"\n    str \"cb_x\"\n    call RegisterObjPickedUp", "void",
         event(world::EVENT_OBJECT_PICKED_UP, "A")},
        {"RegisterGroupMemberPickedUp", "    str \"G\"\n    str \"cb_x\"\n    call RegisterGroupMemberPickedUp", "void",
         event(world::EVENT_GROUP_MEMBER_PICKED_UP, "G")},
        {"RegisterShipAttacked", alphaObj + "    str \"cb_x\"\n    call RegisterShipAttacked", "void",
         [](T &t, const V &) { EXPECT_EQ(t.alpha->shipAttackedCallback, "cb_x"); }},
        {"RegisterPositionReached",
         "    push.f 1.5\n    push.f -2\n    push.f 0.1\n    push.f 3\n    str \"cb_x\"\n    call RegisterPositionReached",
         "void",
         [](T &t, const V &) {
             // Coordinates become 16.16 fixed point: 1.5 * 65536 = 98304 and -2 * 65536 = -131072,
             // while 0.1 gives 6553.6 and loses its fraction.
             ASSERT_EQ(t.scene.Events().size(), 1u);
             const world::LevelEvent &e = *t.scene.Events()[0];
             EXPECT_EQ(e.point, (render3d::Vec64{98304, -131072, 6553}));  // 0.1 in single precision
             // The radius is fixed point too, whereas RegisterTimeEvent stores its plain 5 in the
             // same field.
             EXPECT_EQ(e.frameOrRadius, 3 << 16);
         }},
        {"RegisterPlayerUnHide", "    str \"cb_x\"\n    call RegisterPlayerUnHide", "void",
         [](T &t, const V &) { EXPECT_EQ(t.scene.PlayerUnHideEvent().type, world::EVENT_PLAYER_UNHIDE); }},
        {"UnRegisterEvent",
         "    push.i 5\n    str \"cb_x\"\n    call RegisterTimeEvent\n    str \"cb_x\"\n    call UnRegisterEvent", "void",
         [](T &t, const V &) { EXPECT_TRUE(t.scene.Events().empty()); }},
        {"CreateObject", "    str \"Asteroid\"\n    str \"Rock7\"\n    call CreateObject", "resource",
         [](T &t, const V &v) {
             // The new object must be in the scene under the given name, and the returned handle
             // must be its own. The hull of 400 comes from the template, as the script does not
             // set it.
             KXObject *rock = t.scene.FindObjectByName("Rock7");
             ASSERT_NE(rock, nullptr);
             EXPECT_EQ(v.res, rock->ResourceHandle());
             EXPECT_EQ(rock->MaxHull, 400);
         }},
        {"GetObject", "    str \"Alpha1\"\n    call GetObject", "resource",
         [](T &t, const V &v) { EXPECT_EQ(v.res, t.alpha->ResourceHandle()); }},
        {"GetObjectByGroup", "    str \"Alpha\"\n    call GetObjectByGroup", "resource",
         [](T &t, const V &v) { EXPECT_EQ(v.res, t.alpha->ResourceHandle()); }},
        {"SetProperty", alphaObj + "    str \"Shield\"\n    push.i 77\n    call SetProperty", "void",
         [](T &t, const V &) { EXPECT_EQ(t.alpha->Shield, 77); }},
        {"GetProperty", playerObj + "    str \"MaxHull\"\n    call GetProperty", "any", intIs(150)},
        {"GetAdvProperty", alphaObj + "    str \"Group\"\n    push.i 0\n    call GetAdvProperty", "any",
         [](T &, const V &v) {
             ASSERT_EQ(v.type, script::TYPE_STRING);
             EXPECT_STREQ(v.s, "Alpha");
         }},
        {"SetPosition", alphaObj + "    push.f 1\n    push.f 2.5\n    push.f -3\n    call SetPosition", "void",
         [](T &t, const V &) { EXPECT_EQ(t.alpha->position, (render3d::Vec64{65536, 163840, -196608})); }},
        {"SetRotation", alphaObj + "    push.f 1\n    push.f 0\n    push.f 0\n    call SetRotation", "void",
         [](T &t, const V &) { EXPECT_EQ(t.alpha->Rotation[0], 65536); }},
        {"SetVector", alphaObj + "    str \"Position\"\n    push.f 4\n    push.f 0\n    push.f 0\n    call SetVector", "void",
         [](T &t, const V &) { EXPECT_EQ(t.alpha->position.x, 4 << 16); }},
        {"SetMatrix",
         alphaObj + "    push.f 1\n    push.f 0\n    push.f 0\n    push.f 0\n    push.f 1\n    push.f 0\n    call SetMatrix",
         "void",
         [](T &t, const V &) {
             // The script passes the vectors (1, 0, 0) and (0, 1, 0). The first becomes row 2, the
             // second is negated into row 1, and row 0 is the axis at right angles to both, each
             // scaled by 65536.
             EXPECT_EQ(render3d::MatRow(t.alpha->orientation, 0), (render3d::Vec3{0, 0, 65536}));
             EXPECT_EQ(render3d::MatRow(t.alpha->orientation, 1), (render3d::Vec3{0, -65536, 0}));
             EXPECT_EQ(render3d::MatRow(t.alpha->orientation, 2), (render3d::Vec3{65536, 0, 0}));
         }},
        {"GetDistance", playerObj + alphaObj + "    call GetDistance", "int", intIs(64)},
        {"ResetStatus", alphaObj + "    call ResetStatus", "void",
         [](T &t, const V &) {
             EXPECT_EQ(t.alpha->Shield, 30);
             EXPECT_EQ(t.alpha->Hull, 20);
             EXPECT_EQ(t.alpha->System, 10);
         }},
        {"DeleteAllObject", "    call DeleteAllObject", "void",
         [](T &t, const V &) { EXPECT_EQ(t.scene.Objects(), (std::vector<KXObject *>{t.player})); }},
        {"DestroyAllGroupMember", "    str \"Alpha\"\n    push.i 0\n    call DestroyAllGroupMember", "void",
         [](T &t, const V &) { EXPECT_EQ(t.alpha->PlayerKillMe, 1); }},
        {"EnableHyperJump", "    push.i 1\n    call EnableHyperJump", "void",
         [](T &t, const V &) { EXPECT_EQ(t.scene.hyperjumpEnabled, 1); }},
        {"DoHyperJump", "    str \"Leave\"\n    call DoHyperJump", "void",
         [](T &t, const V &) {
             // The module has no function called Leave, so this case looks at the stored name and
             // the running tunnel only. DoHyperJumpCallsBackFromInsideAScriptAndBothGoOn uses a
             // callback that exists, and there the tunnel is off at the end.
             EXPECT_EQ(t.scene.hyperjumpCallback, "Leave");
             EXPECT_EQ(t.backdrop.tunnelActive, 1);
         }},
        {"SetJumpFlag", "    push.i -1\n    call SetJumpFlag", "void",
         [](T &t, const V &) { EXPECT_EQ(t.player->jumpFlag, -1); }},
        {"PressJump", "    push.i 40\n    call PressJump", "void", logged("PressJump 40")},
        {"SetWeaponBay", "    push.i 2\n    push.i 0\n    call SetWeaponBay", "void",
         [](T &t, const V &) {
             // Changing a bay also has to refresh the weapon display, once.
             EXPECT_EQ(t.player->bays[2]->ready, 0);
             EXPECT_EQ(t.rec.battle.calls, (Strings{"RefreshWeaponDisplay"}));
         }},
        {"GetTargetDistance", "    call GetTargetDistance", "int", intIs(-1)},
        {"ResetWeapons", playerObj + "    call ResetWeapons", "void",
         [](T &t, const V &) {
             EXPECT_EQ(t.player->bays[1]->ammunition, 8);
             EXPECT_EQ(t.player->bays[2]->ammunition, 12);
             EXPECT_EQ(t.player->bays[3]->ammunition, 2);  // named SmartBomb, not SMARTBOMB
         }},
        {"DuplicateShipAmmo", playerObj + "    call DuplicateShipAmmo", "void",
         [](T &t, const V &) {
             // The maximum of 8 grows by one and the bay is filled up to the new value, from 0 to
             // 9.
             EXPECT_EQ(t.player->bays[1]->maxAmmunition, 9);
             EXPECT_EQ(t.player->bays[1]->ammunition, 9);
             EXPECT_EQ(t.player->bays[2]->maxAmmunition, 12);  // at the limit
             EXPECT_EQ(t.player->bays[3]->maxAmmunition, 2);   // the smart bomb stays
         }},
        {"IsPlayerNeedAmmo", playerObj + "    call IsPlayerNeedAmmo", "int", intIs(1)},
        {"AddWeapon", "    push.i 1\n    str \"Hornet\"\n    push.i 4\n    call AddWeapon", "void",
         [](T &t, const V &) {
             // Bay 1 held the Viper before, so the new weapon replaces it and brings the 4 rounds
             // passed by the script.
             EXPECT_EQ(t.player->bays[1]->name, "Hornet");
             EXPECT_EQ(t.player->bays[1]->ammunition, 4);
         }},
        {"AddScore", "    push.i 250\n    call AddScore", "void",
         [](T &t, const V &) { EXPECT_EQ(t.rec.pilot.calls, (Strings{"AddScore 250"})); }},
        {"AddLife", "    push.i 1\n    call AddLife", "void", logged("SetLifeFrame 4")},
        {"GetPlayerName", "    call GetPlayerName", "string",
         [](T &, const V &v) {
             ASSERT_EQ(v.type, script::TYPE_STRING);
             EXPECT_STREQ(v.s, "MAVERICK");
         }},
        {"GetDifficulty", "    call GetDifficulty", "int", intIs(0)},
        {"WriteLog", "    str \"one\\ntwo\"\n    call WriteLog", "void",
         [](T &t, const V &) { EXPECT_EQ(t.scene.tickerQueue, (Strings{"one", "two"})); }},
        {"WriteMsg", "    push.i 3\n    str \"Hi @\"\n    str \"\"\n    call WriteMsg", "void",
         [](T &t, const V &) {
             // The @ is replaced by the pilot's name, written with one capital, although
             // GetPlayerName returns MAVERICK.
             EXPECT_EQ(t.scene.radioText, "Hi Maverick");
             EXPECT_EQ(t.scene.radioKind, 3);
         }},
        {"WriteText", "    str \"Go\"\n    push.i 50\n    push.i -1\n    push.i 100\n    call WriteText", "void",
         logged("WriteText Go -1 100 50")},
        {"WriteText2", "    str \"Go\"\n    push.i 50\n    push.i 10\n    push.i 20\n    call WriteText2", "void",
         logged("WriteText2 Go 10 20 50")},
        {"SetPackageIcon", "    push.i 2\n    str \"Cargo\"\n    call SetPackageIcon", "void", logged("SetPackageIcon 2 Cargo")},
        {"Log", "    str \"entry\"\n    call Log", "void",
         [](T &t, const V &) {
             // The file is read in binary mode to keep the line break as it was written: it stands
             // in front of the entry, not behind it.
             std::ifstream in(t.folder.Root() / "SceneLog.txt", std::ios::binary);
             std::stringstream s;
             s << in.rdbuf();
             EXPECT_EQ(s.str(), "\r\nentry");
         }},
        {"PauseGame", "    push.i 9\n    call PauseGame", "void", logged("PauseGame 9")},
        {"GetResolution", "    call GetResolution", "int", intIs(1)},
        {"SetFadeLayer", "    push.i 1\n    push.i 2\n    push.i 3\n    push.i 4\n    push.i 5\n    call SetFadeLayer", "void",
         logged("SetFadeLayer 1 2 3 4 5")},
        {"LoadBackground", "    str \"Deep\"\n    call LoadBackground", "void",
         [](T &t, const V &) { EXPECT_EQ(t.backdrop.SpriteCount(), 1); }},
        {"SetFogColor",
         "    push.i 1\n    push.i 2\n    push.i 3\n    push.i 4\n    push.i 5\n    push.i 6\n    call SetFogColor", "void",
         logged("SetFogColor 1 2 3 4 5 6")},
        {"SetFogColor2", "    push.i 2\n    call SetFogColor2", "void", logged("SetFogColor2 2")},
        {"ChangeTunnelTexture", "    str \"gfx\\\\tunnel.spr\"\n    call ChangeTunnelTexture", "void",
         logged("ChangeTunnelTexture gfx\\tunnel.spr")},
        {"SetWarpColors", "    call SetWarpColors", "void", logged("SetWarpColors")},
        {"EndWarpColors", "    call EndWarpColors", "void", logged("EndWarpColors")},
        {"PlaySound", "    str \"sounds\\\\a.wav\"\n    push.i 200\n    call PlaySound", "void",
         sounded("PlaySfx sounds\\a.wav 200")},
        {"PlayMusic", "    str \"music\\\\b.xm\"\n    push.i 3\n    call PlayMusic", "void", sounded("PlayMusic music\\b.xm 3")},
        {"StopMusic", "    call StopMusic", "void", sounded("StopMusic")},
        {"SetMusic", "    str \"x.xm\"\n    call SetMusic", "void",
         [](T &t, const V &) { EXPECT_TRUE(t.rec.sound.calls.empty()); }},
        {"Seed", "    push.i 1\n    call Seed\n    call Rand\n    call Rand\n    add", "int", intIs(41 + 18467)},
        {"Rand", "    push.i 1\n    call Seed\n    call Rand", "int", intIs(41)},
        {"Rand2", "    push.i 5\n    push.i 5\n    call Rand2", "int", intIs(5)},
        {"Sin", "    push.i 1024\n    call Sin", "float",
         [](T &, const V &v) {
             // The angle is a whole number, and 1024 stands for a quarter turn, whose sine must be
             // exactly 1.0.
             ASSERT_EQ(v.type, script::TYPE_FLOAT);
             EXPECT_EQ(v.f, 1.0);
         }},
        {"Cos", "    push.i 0\n    call Cos", "float", [](T &, const V &v) { EXPECT_EQ(v.f, 1.0); }},
        {"LevelCallBack", "    push.i 6\n    call LevelCallBack", "void", logged("LevelCallBack 6")},
    };
    std::set<std::string> covered;
    for (const ApiCase &c : cases) {
        SCOPED_TRACE(c.native);
        // A new world for each case, because the checks count events and compare whole call lists,
        // and anything left by the case before would upset them.
        ApiWorld w;
        script::ScriptValue v = w.Call(c.body, c.returnType);
        // The check must run before the value is released, since it may read the string in it. A
        // fatal assertion inside a check leaves only that lambda, so the release and the remaining
        // cases still run.
        c.check(w, v);
        script::ReleaseValue(v);
        covered.insert(c.native);
    }
    // A signature without a case fails by name here, so a native added to the table needs a row
    // above.
    for (const world::ApiSignature &s : world::ApiSignatures()) EXPECT_TRUE(covered.count(s.name)) << s.name;
}

TEST_F(ScriptApiTest, TheTableTakesItsAritiesFromTheSignatures) {
    const script::ApiEntry *table = world::MissionScriptApi();
    int n = 0;
    // The table ends with an entry whose name is null. If it were longer than the signatures, the
    // lookup would give null and stop the test; if shorter, the count after the loop would differ.
    for (; table[n].name; ++n) {
        const world::ApiSignature *s = world::ApiSignatureAt(n);
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(table[n].name, s->name);
        EXPECT_EQ(table[n].arity, s->paramCount) << s->name;
        EXPECT_NE(table[n].function, nullptr);
    }
    EXPECT_EQ(n, world::API_FUNCTION_COUNT);
}

TEST_F(ScriptApiTest, NativesWithoutTheirObjectOrRecordDoNothing) {
    struct Case {
        const char *what;
        std::string body;
        const char *returnType;
        int32_t result;  // the int result, or INT32_MIN for a null resource, 0x7FFF for none
    };
    // No object has this name, so GetObject leaves a null resource on the stack as the first
    // argument.
    const std::string none = "    str \"Nobody\"\n    call GetObject\n";
    auto Obj = ApiWorld::Obj;
    // The results differ by cause: reading from a null object gives -1, a property without a
    // getter gives 0, and Rand2 with its bounds reversed returns the first one, 9. Sound paths
    // that are absolute or climb out with ".." must not reach the sound host.
    const Case cases[] = {
        {"GetProperty on null", none + "    str \"Hull\"\n    call GetProperty", "any", -1},
        {"GetAdvProperty on null", none + "    str \"Hull\"\n    push.i 1\n    call GetAdvProperty", "any", -1},
        {"GetProperty without a getter", Obj("Alpha1") + "    str \"Rotation\"\n    call GetProperty", "any", 0},
        {"GetDistance with null", none + Obj("Alpha1") + "    call GetDistance", "int", 0},
        {"IsPlayerNeedAmmo on null", none + "    call IsPlayerNeedAmmo", "int", 0},
        {"Rand2 with high below low", "    push.i 9\n    push.i 3\n    call Rand2", "int", 9},
        {"CreateObject of no template", "    str \"NoSuch\"\n    str \"x\"\n    call CreateObject", "resource", INT32_MIN},
        {"SetProperty on null", none + "    str \"Shield\"\n    push.i 4\n    call SetProperty", "void", 0x7FFF},
        {"SetMatrix on null",
         none + "    push.f 1\n    push.f 0\n    push.f 0\n    push.f 0\n    push.f 1\n    push.f 0\n    call SetMatrix", "void",
         0x7FFF},
        {"DuplicateShipAmmo on null", none + "    call DuplicateShipAmmo", "void", 0x7FFF},
        {"ResetWeapons of a ship without bays", Obj("Alpha1") + "    call ResetWeapons", "void", 0x7FFF},
        {"PlaySound out of the data set", "    str \"/etc/passwd\"\n    push.i 9\n    call PlaySound", "void", 0x7FFF},
        {"PlayMusic out of the data set", "    str \"..\\\\x.xm\"\n    push.i 9\n    call PlayMusic", "void", 0x7FFF},
        {"SetProperty of a char", Obj("Alpha1") + "    str \"Shield\"\n    push.c 5\n    call SetProperty", "void", 0x7FFF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ApiWorld w;
        // Counted before the script runs, so an object created in spite of a missing template is
        // noticed.
        const size_t objects = w.scene.Objects().size();
        script::ScriptValue v = w.Call(c.body, c.returnType);
        // A null resource still has the resource type, with handle 0.
        if (c.result == INT32_MIN) {
            EXPECT_EQ(v.type, script::TYPE_RESOURCE);
            EXPECT_EQ(v.res, 0u);
        } else if (c.result != 0x7FFF) {
            ASSERT_EQ(v.type, script::TYPE_INT);
            EXPECT_EQ(v.i, c.result);
        }
        script::ReleaseValue(v);
        // These three hold for all the cases, whatever native was called: no object added or
        // removed, no sound played, and the shield still at its starting 0.
        EXPECT_EQ(w.scene.Objects().size(), objects);
        EXPECT_TRUE(w.rec.sound.calls.empty());
        EXPECT_EQ(w.alpha->Shield, 0);
    }
}

TEST_F(ScriptApiTest, SetPropertyWithAVoidOrAnyValueIsARunError) {
    // No script can push such a value through the machine's checks: call the native itself.
    // The world (and its folder) is made here, so the parent removes it: the child ends without
    // running destructors.
    for (uint8_t type : {script::TYPE_VOID, script::TYPE_ANY}) {
        ApiWorld w;
        // An empty module is enough, as the native is called directly and no function of a script
        // runs.
        w.LoadScript("module \"test\"\n");
        // The block runs in a child process, so the hook set there does not affect other tests.
        // The hook prints the message of the run error to stderr, where the pattern looks for it.
        // Exit code 1 has to come from the error path: if the native returned normally, exit(0)
        // would end the child and fail the test.
        EXPECT_EXIT(
            {
                script::SetPanicHook(
                    [](const char *) { std::fprintf(stderr, "%s\n", script::LastRunError().message.c_str()); });
                const script::ApiEntry *entry = world::MissionScriptApi();
                while (std::string_view(entry->name) != "SetProperty") ++entry;
                script::ScriptStack stack;
                stack.Push(script::ScriptValue::Resource(w.alpha->ResourceHandle()));
                stack.Push(script::ScriptValue::String(script::ScriptStrDup("Shield")));
                script::ScriptValue v = script::ScriptValue::Void();
                v.type = type;
                stack.Push(v);
                entry->function(stack, *entry);
                std::exit(0);
            },
            testing::ExitedWithCode(1), "unknown data type");
    }
}

TEST_F(ScriptApiTest, DoHyperJumpCallsBackFromInsideAScriptAndBothGoOn) {
    ApiWorld w;
    // T sets steps to 1 and jumps, cb_jump adds 10, and T then loads 11 and returns 11 + 100 =
    // 111. Had the callback not run before T went on, the result would be 101. A store leaves its
    // value on the stack, so each one is followed by a drop.
    w.LoadScript("module \"test\"\n" + Declarations() +
               "global int steps\n"
               "function int cb_jump()\n    load steps\n    push.i 10\n    add\n    store steps\n    drop\n"
               "    push.i 5\n    ret\nend\n"
               "function int T()\n    push.i 1\n    store steps\n    drop\n    str \"cb_jump\"\n    call DoHyperJump\n"
               "    load steps\n    push.i 100\n    add\n    ret\nend\n");
    // Set to 0 beforehand, so that the 5 returned by cb_jump would be seen if it were kept.
    w.scene.pendingScriptResult = 0;
    EXPECT_EQ(w.RunScript("T"), 111);  // the outer function resumed after the callback ran
    EXPECT_EQ(w.CallNames(), (Strings{"0:cb_jump"}));
    EXPECT_EQ(w.scene.pendingScriptResult, 0);  // the jump callback's result is dropped
    // Both functions share this stack, and an unbalanced callback would leave values on it.
    EXPECT_EQ(w.scene.scriptStack->count, 0);
    EXPECT_EQ(w.scene.hyperjumpCallback, "cb_jump");
    EXPECT_EQ(w.backdrop.tunnelActive, 0);
}

}  // namespace
