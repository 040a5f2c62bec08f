#pragma once
// The engine's debug lines during a test, whether or not MORVANE_DEBUG is set: taken while
// the object lives, then the output goes back to stderr.

#include <string>
#include <vector>

#include "platform/debugoutput.h"

namespace testsupport {

class DebugLines {
public:
    DebugLines() {
        platform::SetDebugOutputHook([this](const std::string &text) { lines.push_back(text); });
    }
    ~DebugLines() { platform::SetDebugOutputHook(nullptr); }
    DebugLines(const DebugLines &) = delete;
    DebugLines &operator=(const DebugLines &) = delete;

    std::vector<std::string> lines;
};

}  // namespace testsupport
