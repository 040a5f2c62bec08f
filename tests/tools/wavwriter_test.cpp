/*
 * Writes 16-bit mono WAV data and has two independent readers, SDL and the sox program, return the
 * samples. Both start from the same Ramp, so a wrong header, byte order or length shows as a
 * difference in one of them. SDL reads an image in memory, while sox reads a file in a temporary
 * folder and must be installed.
 */
#include "lib/wavwriter.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

std::vector<int16_t> Ramp() {
    // The extremes, zero, -1 and a run of varied values.
    std::vector<int16_t> s = {0, -1, 1, 32767, -32768, 12345, -12345};
    // The values climb from -30000 in steps of 131. From i = 480 on they pass 32767, and the cast
    // wraps them: 32880 becomes -32656.
    for (int i = 0; i < 500; ++i) s.push_back(static_cast<int16_t>(i * 131 - 30000));
    return s;
}

TEST(WavWriter, ReadsBackThroughSdl) {
    const std::vector<int16_t> samples = Ramp();
    for (int rate : {11025, 22050, 44100}) {
        SCOPED_TRACE(rate);
        const std::vector<uint8_t> image = tools::WriteWav(samples, rate);
        SDL_AudioSpec spec;
        Uint8 *data = nullptr;
        Uint32 length = 0;
        // The 1 tells SDL to close the memory stream itself. The sample buffer is SDL's too and
        // goes back through SDL_FreeWAV.
        ASSERT_NE(SDL_LoadWAV_RW(SDL_RWFromConstMem(image.data(), static_cast<int>(image.size())), 1, &spec, &data,
                                 &length),
                  nullptr)
            << SDL_GetError();
        EXPECT_EQ(spec.freq, rate);
        EXPECT_EQ(spec.format, AUDIO_S16LSB);
        EXPECT_EQ(spec.channels, 1);
        // The length is in bytes, so 507 samples give 1014. It is fatal because the loop below
        // reads that far.
        ASSERT_EQ(length, samples.size() * 2);
        for (size_t i = 0; i < samples.size(); ++i)
            ASSERT_EQ(static_cast<int16_t>(data[2 * i] | (data[2 * i + 1] << 8)), samples[i]) << i;
        SDL_FreeWAV(data);
    }
}

TEST(WavWriter, SoxReadsTheSameSamples) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("wavwriter_test_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::vector<int16_t> samples = Ramp();
    ASSERT_TRUE(tools::WriteWavFile((dir / "ramp.wav").string(), samples, 22050));

    // sox checks the header and converts the data to headerless little-endian samples.
    const std::string command = "sox '" + (dir / "ramp.wav").string() + "' -t raw -e signed-integer -b 16 -L '" +
                                (dir / "ramp.raw").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream raw(dir / "ramp.raw", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(raw)), {});
    ASSERT_EQ(bytes.size(), samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)), samples[i]) << i;

    // Asks sox for one header field and returns its output with the newline. If the pipe can't be
    // opened the result is empty, which fails the comparison.
    auto info = [&dir](const char *flag) {
        FILE *pipe = popen(("sox --i " + std::string(flag) + " '" + (dir / "ramp.wav").string() + "'").c_str(), "r");
        char text[64] = {};
        const size_t n = pipe ? std::fread(text, 1, sizeof(text) - 1, pipe) : 0;
        if (pipe) pclose(pipe);
        return std::string(text, n);
    };
    EXPECT_EQ(info("-r"), "22050\n");
    EXPECT_EQ(info("-c"), "1\n");
    EXPECT_EQ(info("-b"), "16\n");
    EXPECT_EQ(info("-e"), "Signed Integer PCM\n");
    fs::remove_all(dir);
}

// Bad arguments throw, whereas a file that can't be written is reported by a false return.
TEST(WavWriter, RefusesANonPositiveRateAndReportsUnwritableFiles) {
    EXPECT_THROW(tools::WriteWav({1, 2}, 0), std::invalid_argument);
    EXPECT_FALSE(tools::WriteWavFile("/nonexistent-folder/x.wav", {1, 2}, 22050));
}

}  // namespace
