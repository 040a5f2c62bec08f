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

// One record of N distinct keys ("k0 = 0" to "kN-1 = N-1"): every key line looks for its key
// in the record.
void BM_DefFile_ParseKeysOfOneRecord(benchmark::State &state) {
    const int keys = static_cast<int>(state.range(0));
    std::string text = "[RECORD]\n";
    for (int i = 0; i < keys; ++i) text += "k" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    for (auto _ : state) {
        engine::DefFile file;
        file.Parse(text);
        benchmark::DoNotOptimize(file.GetInt(0, "k" + std::to_string(keys - 1), "RECORD", 0, 0));
    }
    state.counters["keys"] = keys;
    state.counters["time_per_key"] = benchmark::Counter(
        static_cast<double>(keys), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetComplexityN(keys);
}

// N sections of one key each ("[sI]" then "k = I").
void BM_DefFile_ParseSections(benchmark::State &state) {
    const int sections = static_cast<int>(state.range(0));
    std::string text;
    for (int i = 0; i < sections; ++i) text += "[s" + std::to_string(i) + "]\nk = " + std::to_string(i) + "\n";
    for (auto _ : state) {
        engine::DefFile file;
        file.Parse(text);
        benchmark::DoNotOptimize(file.GetInt(0, "k", ("s" + std::to_string(sections - 1)).c_str(), 0, 0));
    }
    state.counters["sections"] = sections;
    state.counters["time_per_section"] = benchmark::Counter(
        static_cast<double>(sections), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetComplexityN(sections);
}

BENCHMARK(BM_DefFile_ParseKeyMap)->Arg(10000)->Arg(40000)->Arg(160000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_DefFile_ParseKeysOfOneRecord)
    ->Arg(10000)
    ->Arg(40000)
    ->Arg(160000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

BENCHMARK(BM_DefFile_ParseSections)
    ->Arg(10000)
    ->Arg(40000)
    ->Arg(160000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
