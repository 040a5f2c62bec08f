// "gamesettings.ini": the player's settings, the pilot records and the control tables.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <string>

#include "engine/core/textutil.h"
#include "engine/files/atomicfile.h"
#include "engine/files/inireader.h"
#include "frontend/app/controls.h"
#include "frontend/app/gameapp.h"
#include "platform/debugoutput.h"

namespace frontend {

namespace {

using engine::IniReader;
using engine::INI_MISSING;

constexpr int PILOT_STORED_VALUES = 14;  // indices 4..16, then 28

// The value, or def when it is missing or outside lo..hi.
int InRangeOr(int value, int lo, int hi, int def) { return value >= lo && value <= hi ? value : def; }

// One key of [SETTINGS]: where it goes, its default and its range.
struct SettingKey {
    const char *key;
    int *target;
    int def;
    int lo, hi;
};

// Adds one record to pilots for each "Pilot" line. Value 0 of the line is the name and values 1 to
// 14 are the stored fields, in the order in which SettingsText writes them.
void ReadPilots(IniReader &ini, PilotVector &pilots) {
    ini.SelectSection("PILOTS");
    for (int i = 0; i < ini.Occurrences(); ++i) {
        const char *name = ini.GetString(i, "Pilot", 0);
        // This text in place of a name ends the list.
        if (std::string(name) == "-9999") break;
        auto *pilot = new PilotRecord(name);
        for (int v = 1; v <= PILOT_STORED_VALUES; ++v) {
            // v = 1 gives index 4, v = 13 gives 16, and the last, v = 14, jumps to 28.
            const int index = v < PILOT_STORED_VALUES ? PILOT_FIRST_FIELD + v - 1 : PILOT_HISCORE;
            const int value = ini.GetInt(i, "Pilot", v);
            int32_t &field = pilot->Field(index);
            // Unlike a setting, a bad number here does not fall back to a default but goes to the
            // nearest bound: mission 20 becomes 15, a counter of -5 becomes 0.
            if (value == INI_MISSING)
                field = 0;
            else if (index == PILOT_MISSION)
                field = std::clamp(value, 0, PILOT_MISSION_LAST);
            else if (index == PILOT_DIFFICULTY)
                field = std::clamp(value, 0, PILOT_DIFFICULTY_LAST);
            else
                field = std::max(value, 0);  // counters, play time and the high score
        }
        // The list owns the record from here on; FreeAll deletes it.
        pilots.Push(pilot);
    }
}

// Gives every entry of the three control tables a value, each checked by itself, so one bad line
// costs only its own entry.
void ReadControls(IniReader &ini) {
    ini.SelectSection("CONTROLS");
    char key[32];
    for (int d = 0; d < CONTROL_ROW_COUNT; ++d) {
        std::snprintf(key, sizeof(key), "Key%d", d);
        ControlKeyVk[d] = InRangeOr(ini.GetInt(0, key, 0), 0, 255, DEFAULT_CONTROLS[d].vk);
        std::snprintf(key, sizeof(key), "KeyIsNormal%d", d);
        // The lower bound lets a row without a battle key come back from the file unchanged.
        ControlKeyId[d] = InRangeOr(ini.GetInt(0, key, 0), CONTROL_NO_KEY, BATTLE_KEY_COUNT - 1,
                                    DEFAULT_CONTROLS[d].keyId);
    }
    for (int d = 0; d < BATTLE_KEY_COUNT; ++d) {
        std::snprintf(key, sizeof(key), "g_BattleKeyTable%d", d);
        const int bits = ini.GetInt(0, key, 0);
        // One bit outside the known actions rejects the whole entry; the good bits are not kept.
        const bool valid = bits >= 0 && (bits & ~CONTROL_ALL_BITS) == 0;
        g_BattleKeyTable[d] = valid ? bits : DefaultBattleKeyTable[d];
    }
}

// The name between the quotes of a "Pilot" line: quotes, backslashes and line feeds are
// escaped the way the reader takes them back; carriage returns would end the line and go.
std::string QuotedName(const char *name) {
    std::string out;
    for (const char *p = name; *p; ++p) {
        // Without the backslash a quote inside the name would end it early: a"b is written as
        // a\"b.
        if (*p == '"' || *p == '\\') {
            out += '\\';
            out += *p;
        } else if (*p == '\n') {
            out += "\\n";
        } else if (*p != '\r') {
            out += *p;
        }
    }
    return out;
}

void AppendLine(std::string &out, const char *key, int value) {
    out += key;
    out += std::to_string(value);
    out += '\n';
}

}  // namespace

// Loads the settings first, then the pilots, then the controls. The order matters for ActPilot,
// which can only be bounded once the pilots are counted.
void GameApp::LoadSettings() {
    IniReader ini;
    ini.Load(SETTINGS_FILE);
    ini.SelectSection("SETTINGS");
    // Held here until the pilots are read; the member gets the bounded value.
    int actPilot = 0;
    // In the file's reading order.
    const SettingKey keys[] = {
        {"ModLod", &ModLod, 0, 0, 2},
        {"IsLight", &IsLight, 1, 0, 1},
        {"DrawNebulas", &DrawNebulas, 1, 0, 1},
        {"EngineTrails", &EngineTrails, 1, 0, 1},
        {"SoundVolume", &SoundVolume, 0, 0, 4},
        {"MusicVolume", &MusicVolume, 0, 0, 4},
        {"SoundQuality", &SoundQuality, 0, 0, 4},
        {"ReverseControl", &frontend::ReverseControl, 0, 0, 1},
        {"DrawGradient", &DrawGradient, 0, 0, 1},
        {"AutoTarget", &frontend::AutoTarget, 0, 0, 1},
        {"ActPilot", &actPilot, 0, 0, 0x7FFFFFFF},
        {"FirstRun", &FirstRun, 1, 0, 1},
        {"DitherTextures", &DitherTextures, 0, 0, 1},
    };
    // Each target is written in any case, with the value from the file or the default, so nothing
    // from an earlier load stays behind.
    for (const SettingKey &k : keys) *k.target = InRangeOr(ini.GetInt(0, k.key, 0), k.lo, k.hi, k.def);

    if (Sound) {
        // The steps 0 to 4 become volumes 0 to 256.
        Sound->SetSfxVolume(SoundVolume * 64);
        Sound->SetMusicVolume(MusicVolume * 64);
        Sound->SetQuality(SoundQuality);
    }

    Pilots.FreeAll();
    ReadPilots(ini, Pilots);
    // At least one pilot must exist, or the line below would set ActPilot to -1. With two pilots a
    // stored 5 becomes 1.
    if (Pilots.Count() == 0) Pilots.Push(new PilotRecord("PLAYER1"));
    ActPilot = std::min(actPilot, Pilots.Count() - 1);

    SetDefaultControls();
    ReadControls(ini);
}

// Builds the whole file as text. The key names and the order of the pilot values must match what
// LoadSettings and its helpers read, or the values are lost at the next start.
std::string GameApp::SettingsText() const {
    std::string out = "[SETTINGS]\n";
    AppendLine(out, "ModLod=", ModLod);
    AppendLine(out, "IsLight=", IsLight);
    AppendLine(out, "DrawNebulas=", DrawNebulas);
    AppendLine(out, "EngineTrails=", EngineTrails);
    AppendLine(out, "SoundVolume=", SoundVolume);
    AppendLine(out, "MusicVolume=", MusicVolume);
    AppendLine(out, "SoundQuality=", SoundQuality);
    // Written as 1 or 0, since the loader takes back only that range.
    AppendLine(out, "ReverseControl=", frontend::ReverseControl ? 1 : 0);
    AppendLine(out, "DrawGradient=", DrawGradient ? 1 : 0);
    AppendLine(out, "AutoTarget=", frontend::AutoTarget ? 1 : 0);
    AppendLine(out, "ActPilot=", ActPilot);
    out += "FirstRun=0\n";  // the controls page comes first only until the first save
    AppendLine(out, "DitherTextures=", DitherTextures ? 1 : 0);
    out += "\n[PILOTS]\n";
    for (const PilotRecord *pilot : Pilots) {
        out += "Pilot=\"";
        out += QuotedName(pilot->Name);
        out += '"';
        for (int index = PILOT_MISSION; index <= PILOT_MISSILE_KILLS; ++index)
            out += ',' + std::to_string(pilot->Field(index));
        out += ',' + std::to_string(pilot->Hiscore);
        out += '\n';
    }
    out += "\n[CONTROLS]\n";
    // The longest line, a 16-character key with two full-length numbers, stays well under 64
    // characters.
    char line[64];
    for (int d = 0; d < CONTROL_ROW_COUNT; ++d) {
        std::snprintf(line, sizeof(line), "Key%d=%d\n", d, ControlKeyVk[d]);
        out += line;
    }
    for (int d = 0; d < CONTROL_ROW_COUNT; ++d) {
        std::snprintf(line, sizeof(line), "KeyIsNormal%d=%d\n", d, ControlKeyId[d]);
        out += line;
    }
    for (int d = 0; d < BATTLE_KEY_COUNT; ++d) {
        std::snprintf(line, sizeof(line), "g_BattleKeyTable%d=%d\n", d, g_BattleKeyTable[d]);
        out += line;
    }
    return out;
}

bool GameApp::SaveSettings() const {
    const std::string path = engine::WideToNarrow(engine::MakeProgramPath(engine::NarrowToWide(SETTINGS_FILE)));
    const std::string text = SettingsText();
    // Cleared so that an error left by an earlier call is not reported as the cause; if it is
    // still 0 after a failure, the message gives the other reason.
    errno = 0;
    if (!engine::WriteFileAtomically(path, text.data(), text.size())) {
        platform::DebugOutput("Settings not saved to %s (%s); the previous file stays\n", path.c_str(),
                              errno ? std::strerror(errno) : "not a regular file");
        return false;
    }
    return true;
}

}  // namespace frontend
