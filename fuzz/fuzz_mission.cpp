// Feeds a mission file and its template, weapon-system and background files to the mission:
// the input is split at lines "%%" into the mission file and up to four further files, written
// as "t1.def" to "t4.def" into a scratch program folder; the mission names the first two as
// its template files. Then the hangar's settings are read, every template of every file is
// built, and every background section is loaded into a backdrop.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/filemanager.h"
#include "game/mission.h"
#include "objects/kxobject.h"
#include "platform/programfolder.h"
#include "render3d/backdrop/y3dbackground.h"
#include "render3d/math/mathtables.h"

namespace {

const std::filesystem::path &Folder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("morvane_fuzz_mission_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        platform::SetProgramFolder(path.string());
        render3d::InitMathTables();
        return path;
    }();
    return folder;
}

void Write(const std::string &name, std::string_view text) {
    std::ofstream(Folder() / name, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::vector<std::string_view> Split(std::string_view input) {
    std::vector<std::string_view> parts;
    while (parts.size() < 4) {
        const size_t at = input.find("\n%%\n");
        if (at == std::string_view::npos) break;
        parts.push_back(input.substr(0, at));
        input.remove_prefix(at + 4);
    }
    parts.push_back(input);
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Folder();
    static engine::FileManager files;
    const std::vector<std::string_view> parts = Split({reinterpret_cast<const char *>(data), size});
    Write("mission.def", std::string(parts[0]) + "\n[$$Templates]\nFile = \"t1.def\"\nFile = \"t2.def\"\n");
    for (size_t i = 1; i <= 4; ++i) Write("t" + std::to_string(i) + ".def", i < parts.size() ? parts[i] : "");

    world::Mission mission(&files);
    mission.Load(u"mission.def");
    mission.LoadTemplates();
    mission.ReadSettings();
    for (const auto &file : mission.Templates()) {
        for (const auto &section : file->Sections()) {
            const std::string_view header = section->name;
            std::unique_ptr<world::KXObject> object(mission.CreateFromTemplate(header.substr(0, header.find(':'))));
        }
    }
    render3d::Y3DBackground backdrop(0, 0, 0, 0, 0, 0, 0);
    for (const auto &section : mission.Background().Sections()) mission.LoadBackground(&backdrop, section->name);
    std::string error;
    world::WeaponBays bays;
    world::SetupWeaponBays(mission.LaserGun(), mission.Weapons(), mission.DefaultUnits(), bays, &error);
    return 0;
}
