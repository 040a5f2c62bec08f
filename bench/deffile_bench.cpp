// Definition-file parsing by record count: a key map of N "key = ..." records in one section,
// each a new occurrence. Parse time should grow linearly with N (`time_per_record` stays flat).

#include <benchmark/benchmark.h>

#include <string>

#include "engine/files/deffile.h"

namespace {

std::string KeyMapText(int records) {
    std::string text = "; a long key map\n[LINUX]\n";
    for (int i = 0; i < records; ++i)
        text += "key = 0, 0, " + std::to_string(i % 256) + ", " + std::to_string(193 + i % 5) + ", 0\n";
    return text;
}

void BM_DefFile_ParseKeyMap(benchmark::State &state) {
    const int records = static_cast<int>(state.range(0));
    const std::string text = KeyMapText(records);
    for (auto _ : state) {
        engine::DefFile file;
        file.Parse(text);
        benchmark::DoNotOptimize(file.GetInt(0, "key", "LINUX", records - 1, 3));
    }
    state.counters["records"] = records;
    // Seconds of parsing per record, shown with an SI prefix (for example 250n).
    state.counters["time_per_record"] = benchmark::Counter(
        static_cast<double>(records), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetComplexityN(records);
}

BENCHMARK(BM_DefFile_ParseKeyMap)->Arg(10000)->Arg(40000)->Arg(160000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
