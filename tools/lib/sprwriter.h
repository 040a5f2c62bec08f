#pragma once
// Writer of ".spr" sprite definitions: definition files whose unnamed section holds the
// image name, its load flags, the frame height, the sprites' defaults and one "Animation"
// line per animation.

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct SprAnimation {
    std::string name;
    int delay = 1;
    std::string intro;  // letters, 'A' = frame 0; empty for none
    std::string loop;
    std::string outro;
};

struct SprDefinition {
    std::string bmp;                 // the image's data name
    uint32_t bmpFlags = 0;           // image load flags, written as a number ...
    std::string bmpFlagNames;        // ... or as names joined by '|' when given
    int stripes = 0;                 // frame height; 0 for one frame
    uint32_t defFlags = 0;           // blit flags, written as a number ...
    std::string defFlagNames;        // ... or as names joined by '|' when given
    int defAlpha = 32;
    int defZoom = 1024;
    int defRotate = 0;               // 16.16 degrees
    int defPhase = 0;
    std::vector<SprAnimation> animations;
};

// The file's text; empty without an image name or when a value cannot be written (a
// carriage return or zero byte in a string, a malformed flag expression).
std::string WriteSpr(const SprDefinition &definition);

}  // namespace tools
