// missionrunner: plays a mission of the data set headless and prints what its script does.
//
//   missionrunner [--frames N] [--seed S] [--difficulty D] [--controls FILE] [--world] FOLDER MISSION
//
// FOLDER is a program folder with the data set; MISSION the mission definition's name in it
// (for example "missions\corsairpack\scenes\m1\m1.def"). --world adds the ships' states, targets,
// shots, hits and deaths to the trace.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/files/filemanager.h"
#include "lib/missionrunner.h"
#include "platform/programfolder.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: missionrunner [--frames N] [--seed S] [--difficulty D] [--controls FILE] [--world] FOLDER MISSION\n");
    return 2;
}

bool Number(const char *text, long long low, long long high, long long &out) {
    char *end = nullptr;
    out = std::strtoll(text, &end, 0);
    return end && !*end && out >= low && out <= high;
}

}  // namespace

int main(int argc, char **argv) {
    tools::MissionRunOptions options;
    std::string folder;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        long long v = 0;
        if ((arg == "--frames" || arg == "--seed" || arg == "--difficulty" || arg == "--controls") && k + 1 >= argc)
            return Usage();
        if (arg == "--frames") {
            if (!Number(argv[++k], 0, 10000000, v)) return Usage();
            options.frames = static_cast<int>(v);
        } else if (arg == "--seed") {
            if (!Number(argv[++k], 0, UINT32_MAX, v)) return Usage();
            options.seed = static_cast<uint32_t>(v);
        } else if (arg == "--difficulty") {
            if (!Number(argv[++k], 0, 2, v)) return Usage();
            options.difficulty = static_cast<int>(v);
        } else if (arg == "--world") {
            options.traceWorld = true;
        } else if (arg == "--controls") {
            std::ifstream in(argv[++k], std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "missionrunner: cannot read %s\n", argv[k]);
                return 1;
            }
            std::stringstream text;
            text << in.rdbuf();
            options.controls = text.str();
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage();
        } else if (folder.empty()) {
            folder = arg;
        } else if (options.missionFile.empty()) {
            options.missionFile = arg;
        } else {
            return Usage();
        }
    }
    if (options.missionFile.empty()) return Usage();
    platform::SetProgramFolder(folder);
    engine::FileManager files;
    const tools::MissionRunResult run = tools::RunMission(files, options);
    if (!run.error.empty()) {
        std::fprintf(stderr, "missionrunner: %s\n", run.error.c_str());
        return 1;
    }
    std::fputs(run.Text().c_str(), stdout);
    return 0;
}
