#pragma once
// The entry the benchmark programs share: Google Benchmark's own flags, plus --dump_work=PATH,
// which writes the work that was measured so another renderer can be timed on the same work,
// and --frame_checksums, which draws each case's work once and prints a checksum of what it
// drew instead of timing anything: the same lines before and after a change to the drawing
// code show that it draws the same frames (the test command compares them with the committed
// ones in tests/fixtures/bench/).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// 64-bit FNV-1a over n values, continuing from hash.
template <typename T>
uint64_t Fnv1a(const T *values, size_t n, uint64_t hash = 0xCBF29CE484222325ull) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(values);
    for (size_t i = 0; i < n * sizeof(T); ++i) hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    return hash;
}

// One case's checksum line: its name and the checksum of what it drew.
using FrameChecksums = std::vector<std::pair<std::string, uint64_t>>;

// Runs every registered benchmark, then dumpWork(path) when --dump_work=PATH was given;
// with --frame_checksums it prints checksums() instead, "name hex" a line, and runs nothing.
// Returns the program's exit code.
template <typename DumpWork, typename Checksums>
int RunBenchmarks(int argc, char **argv, const char *program, DumpWork dumpWork, Checksums checksums) {
    const char *dumpPath = nullptr;
    bool printChecksums = false;
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--dump_work=", 12) == 0) dumpPath = argv[i] + 12;
        else if (std::strcmp(argv[i], "--frame_checksums") == 0) printChecksums = true;
        else args.push_back(argv[i]);
    }
    if (printChecksums) {
        for (const auto &[name, sum] : checksums()) std::printf("%s %016llx\n", name.c_str(), static_cast<unsigned long long>(sum));
        return 0;
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (dumpPath && !dumpWork(dumpPath)) {
        std::fprintf(stderr, "%s: cannot write %s\n", program, dumpPath);
        return 1;
    }
    return 0;
}

// A program that draws nothing to check.
template <typename DumpWork>
int RunBenchmarks(int argc, char **argv, const char *program, DumpWork dumpWork) {
    return RunBenchmarks(argc, argv, program, dumpWork, [] { return FrameChecksums{}; });
}

}  // namespace bench
