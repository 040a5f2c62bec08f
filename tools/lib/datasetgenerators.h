#pragma once
// The procedural part of the sample data set: each generator writes the files it makes
// (models, materials, images, fonts, sounds, music, compiled scripts...) into a staging
// folder laid out as the program folder's archive; the builder packs it into "data.zip".

#include <filesystem>
#include <string>
#include <vector>

namespace tools {

// Writes bytes to staging / name ('\' or '/' between folders), making the folders.
bool WriteStagedFile(const std::filesystem::path &staging, const std::string &name, const std::string &bytes);

struct DatasetGenerator {
    const char *name;
    // Writes the generator's files below staging; false stops the build.
    bool (*run)(const std::filesystem::path &staging);
};

// Every generator, in the order they run. Add one line for a new generator.
const std::vector<DatasetGenerator> &DatasetGenerators();

}  // namespace tools
