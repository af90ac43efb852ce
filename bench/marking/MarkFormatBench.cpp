/*
 * Times how fast scanned marking codes from a JSON data file are formatted, pairing each code with
 * every mark type from 0 to 50, and formatting followed by cutting GTIN, serial and price. Each
 * benchmark builds its pairs once in a function-local static, outside the timing, and then walks
 * them in a cycle, one call per iteration. Accepted pairs are those for which
 * FormatScannedMarkCode reports MarkFormatFailed as 0.
 */
#include "marking/FormatMarkCode.h"
#include "marking/MarkCodeParts.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using orkal::marking::FormatScannedMarkCode;

constexpr int kHighestType = 50; // every type the entry dialog may format, and the refused ones between

std::vector<std::string> LoadCodes() {
    const char* sourceDir = std::getenv("ORKAL_SOURCE_DIR");
    // ORKAL_SOURCE_DIR overrides the root fixed at build time; if the file cannot be opened, setup
    // throws.
    const std::string root = sourceDir != nullptr ? sourceDir : ORKAL_DEFAULT_SOURCE_DIR;
    std::ifstream file(root + "/tests/data/marking/marking_codes.json");
    if (!file) {
        throw std::runtime_error("marking_codes.json not found; set ORKAL_SOURCE_DIR");
    }
    std::vector<std::string> codes;
    // Every entry needs a string "code"; at() throws otherwise.
    for (const auto& entry : nlohmann::json::parse(file)) {
        codes.push_back(entry.at("code").get<std::string>());
    }
    return codes;
}

// Filtering calls the formatter once per pair during setup; 10 codes give 510 pairs before
// filtering.
std::vector<std::pair<std::string, int>> AllPairs(bool acceptedOnly) {
    std::vector<std::pair<std::string, int>> pairs;
    for (const std::string& code : LoadCodes()) {
        for (int markType = 0; markType <= kHighestType; ++markType) {
            if (!acceptedOnly || FormatScannedMarkCode(code, markType).MarkFormatFailed == 0) {
                pairs.emplace_back(code, markType);
            }
        }
    }
    return pairs;
}

// One iteration is one call; the iterations walk through every (code, type) pair of the data file.
void RunFormatting(benchmark::State& state, const std::vector<std::pair<std::string, int>>& pairs) {
    std::size_t next = 0;
    for (auto _ : state) {
        const auto& [code, markType] = pairs[next];
        benchmark::DoNotOptimize(FormatScannedMarkCode(code, markType));
        // After the last pair it wraps to 0; with 510 pairs, the 511th iteration formats the first
        // pair again.
        next = next + 1 == pairs.size() ? 0 : next + 1;
    }
    state.counters["pairs"] = static_cast<double>(pairs.size());
}

void BM_FormatEveryCodeForEveryType(benchmark::State& state) {
    // Static, so the file is read and the pairs are built once even across all nine repetitions.
    static const auto pairs = AllPairs(false);
    RunFormatting(state, pairs);
}

void BM_FormatAcceptedCodes(benchmark::State& state) {
    static const auto pairs = AllPairs(true);
    RunFormatting(state, pairs);
}

// Formatting plus cutting GTIN, serial and price, as the entry dialog does for an accepted code.
void BM_FormatAndCutAcceptedCodes(benchmark::State& state) {
    static const auto pairs = AllPairs(true);
    std::size_t next = 0;
    for (auto _ : state) {
        const auto& [code, markType] = pairs[next];
        const auto values = FormatScannedMarkCode(code, markType);
        // The cut uses the formatted code and the same mark type it was formatted with.
        benchmark::DoNotOptimize(orkal::marking::CutMarkCode(markType, values.FormattedMarkCode));
        next = next + 1 == pairs.size() ? 0 : next + 1;
    }
}

// Nine repetitions, reporting only their aggregates.
BENCHMARK(BM_FormatEveryCodeForEveryType)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_FormatAcceptedCodes)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_FormatAndCutAcceptedCodes)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
