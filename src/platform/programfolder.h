#pragma once
// The program folder: where the executable, "data.zip" and the loose data files live,
// and where the settings and the error report are written.

#include <string>

namespace platform {

// The folder holding the running executable, with a trailing '/'.
// Tests may point it elsewhere with SetProgramFolder.
const std::string &ProgramFolder();

// Replaces the program folder (a trailing '/' is added when missing); for tests and tools.
void SetProgramFolder(const std::string &folder);

// How many times SetProgramFolder was called: whoever keeps something read from the folder
// can tell that it may have moved.
int ProgramFolderChanges();

}  // namespace platform
