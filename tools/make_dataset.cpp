// The data-set builder: writes the program folder from the sources in data/.
//   make_dataset <data folder> <program folder>
// data/loose/ is copied into the program folder as it is (these files override the archive);
// data/archive/ and everything the generators make (tools/lib/datasetgenerators) become
// "data.zip" there, its entry names in lower case with '/'.

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "lib/datasetgenerators.h"
#include "lib/zipwriter.h"

namespace fs = std::filesystem;

namespace {

bool CopyLoose(const fs::path &from, const fs::path &to) {
    std::error_code ec;
    if (!fs::exists(from)) return true;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) std::fprintf(stderr, "make_dataset: cannot copy %s: %s\n", from.c_str(), ec.message().c_str());
    return !ec;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_dataset <data folder> <program folder>\n");
        return 2;
    }
    const fs::path data = argv[1];
    const fs::path program = argv[2];
    std::error_code ec;
    fs::create_directories(program, ec);
    if (ec) {
        std::fprintf(stderr, "make_dataset: cannot make %s: %s\n", program.c_str(), ec.message().c_str());
        return 1;
    }
    if (!CopyLoose(data / "loose", program)) return 1;
    // Written under a temporary name and renamed, so a failed run leaves no half archive behind.
    const fs::path archive = program / "data.zip";
    const fs::path partial = program / "data.zip.part";
    // The archive is packed from a staging folder: the hand-written sources, then every
    // generator's output on top of them.
    const fs::path staging = program / "dataset-staging";
    fs::remove_all(staging, ec);
    fs::create_directories(staging, ec);
    const fs::path sources = data / "archive";
    if (fs::exists(sources)) {
        fs::copy(sources, staging, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        if (ec) {
            std::fprintf(stderr, "make_dataset: cannot copy %s: %s\n", sources.c_str(), ec.message().c_str());
            return 1;
        }
    }
    for (const tools::DatasetGenerator &generator : tools::DatasetGenerators()) {
        if (!generator.run(staging)) {
            std::fprintf(stderr, "make_dataset: generator %s failed\n", generator.name);
            return 1;
        }
    }
    bool packed = tools::PackFolder(staging.string(), partial.string());
    fs::remove_all(staging, ec);
    if (!packed) {
        std::fprintf(stderr, "make_dataset: cannot write %s\n", archive.c_str());
        fs::remove(partial, ec);
        return 1;
    }
    fs::rename(partial, archive, ec);
    if (ec) {
        std::fprintf(stderr, "make_dataset: cannot write %s: %s\n", archive.c_str(), ec.message().c_str());
        return 1;
    }
    return 0;
}
