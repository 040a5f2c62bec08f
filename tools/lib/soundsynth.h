#pragma once
// The sample data set's sounds, made here rather than recorded: the effect samples the game
// plays, synthesised as 16-bit mono PCM, and its looping song, composed as an Extended Module.
// Everything is computed from fixed seeds, so each run gives the same bytes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/xmwriter.h"

namespace tools {

constexpr int EFFECT_RATE = 22050;

struct SynthEffect {
    std::string path;              // the data name, e.g. "sounds/menus/menuselect.wav"
    std::vector<int16_t> samples;  // at EFFECT_RATE
};

// Every effect sample the game asks for by a fixed name.
std::vector<SynthEffect> SynthesizeEffects();

// The game's song: a few patterns that loop back to the first order.
XmModule ComposeSong();

// The data-set generator: writes every effect as a WAV file and the song as the game's music
// files ("music/m2title.xm", "music/title.xm") below staging.
bool GenerateSounds(const std::filesystem::path &staging);

}  // namespace tools
