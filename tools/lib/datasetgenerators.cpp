/*
 * Holds the table of named generator functions that fill the staging folder, and the helper that
 * turns a data set name and a byte string into a file below that folder.
 */
#include "lib/datasetgenerators.h"

#include <fstream>
#include <system_error>

#include "lib/backdropgenerator.h"
#include "lib/battlegenerator.h"
#include "lib/cockpitgenerator.h"
#include "lib/fontgenerator.h"
#include "lib/hangargenerator.h"
#include "lib/imagegenerator.h"
#include "lib/materialgenerator.h"
#include "lib/menugenerator.h"
#include "lib/menuscreengenerator.h"
#include "lib/missioncompiler.h"
#include "lib/missiongenerator.h"
#include "lib/modelgenerator.h"
#include "lib/settingspagesgenerator.h"
#include "lib/pilotpagesgenerator.h"
#include "lib/soundsynth.h"

namespace tools {

bool WriteStagedFile(const std::filesystem::path &staging, const std::string &name, const std::string &bytes) {
    std::string relative = name;
    for (char &c : relative)
        if (c == '\\') c = '/';
    // The name must be relative: joining an absolute path would drop staging and write elsewhere.
    const std::filesystem::path path = staging / relative;
    // The error_code form lets a failure come back as false instead of an exception; folders that
    // already exist are no error.
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

const std::vector<DatasetGenerator> &DatasetGenerators() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A generator that reads staged files must stand below the one that writes them.
    static const std::vector<DatasetGenerator> generators = {
        // {"name", GenerateSomething},
        {"materials", GenerateMaterials},
        {"models", GenerateModels},
        {"images", GenerateImages},
        {"fonts", GenerateFonts},
        {"menus", GenerateMenuPictures},
        {"menu screen", GenerateMenuScreenData},
        {"cockpit", GenerateCockpit},
        {"settings pages", GenerateSettingsPagesData},
        {"pilot pages", GeneratePilotPagesData},
        {"hangar", GenerateHangarData},
        {"sounds", GenerateSounds},
        {"backdrop", GenerateBackdropImages},
        {"missions", GenerateSampleMissions},
        {"scripts", CompileStagedMissionScripts},
        {"battle", GenerateBattleData},
    };
    return generators;
}

}  // namespace tools
