#pragma once
// The entry the benchmark programs share: Google Benchmark's own flags, plus --dump_work=PATH,
// which writes the work that was measured so another renderer can be timed on the same work.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace bench {

// Runs every registered benchmark, then dumpWork(path) when --dump_work=PATH was given;
// returns the program's exit code.
template <typename DumpWork>
int RunBenchmarks(int argc, char **argv, const char *program, DumpWork dumpWork) {
    const char *dumpPath = nullptr;
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--dump_work=", 12) == 0) dumpPath = argv[i] + 12;
        else args.push_back(argv[i]);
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

}  // namespace bench
