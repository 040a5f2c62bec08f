#pragma once
// Where compiled scripts come from: the whole file, by its data name.

#include <cstdint>
#include <string>
#include <vector>

namespace script {

// Loads the named file whole through the static file manager (a data name: '\' separators, any letter case); false when it
// cannot be read.
bool LoadScriptFile(const std::string &name, std::vector<uint8_t> &bytes);

}  // namespace script
