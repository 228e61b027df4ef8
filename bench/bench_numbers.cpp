/*
 * Times two number routines, each beside a C library call that does comparable work on the same
 * inputs. Each loop walks one of two shared tables, so a routine and its baseline meet the same
 * mix of easy and hard cases. The registered names then tie the pairs together when main asks for
 * their cost ratios.
 */
#include "core/numbers.h"

#include "bench/ratios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace quillon;

// Typical results: small sums, halves, fractions, scientific values, a negative.
const std::vector<long double> kValues = {2.5L,        1200.0L, 1234567.4L, 9999999.5L, 12345678.0L,
                                          1.0L / 3.0L, -2.5e7L, 1.5e20L,    0.4L,       86400.0L};
// Typical display texts: typed numbers, prices and results.
const std::vector<std::string> kTexts = {"7",          "240",    "0.5",  "1234567",  "12.75",
                                         "1.234568E7", "-2.5E7", "1E40", "0.000123", "86400"};

void formatResultBench(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(formatResult(kValues[i], '.'));
        // Wraps at the table's end: with ten values, index 9 is followed by (9 + 1) % 10 = 0.
        i = (i + 1) % kValues.size();
    }
}
BENCHMARK(formatResultBench)->Name("formatResult");

void snprintfBench(benchmark::State& state) {
    std::size_t i = 0;
    char buffer[64];
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.17Le", kValues[i]));
        // DoNotOptimize covers just the returned length; this makes the text in the buffer count
        // as used too, so its writes stay in the timing.
        benchmark::ClobberMemory();
        i = (i + 1) % kValues.size();
    }
}
BENCHMARK(snprintfBench)->Name("snprintf");

void readDisplayBench(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(readDisplay(kTexts[i], '.'));
        i = (i + 1) % kTexts.size();
    }
}
BENCHMARK(readDisplayBench)->Name("readDisplay");

void strtoldBench(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::strtold(kTexts[i].c_str(), nullptr));
        i = (i + 1) % kTexts.size();
    }
}
BENCHMARK(strtoldBench)->Name("strtold");

} // namespace

// These strings must equal the names given at registration, or the pair's ratio is silently left
// out.
int main(int argc, char** argv) {
    return quillon::bench::runWithRatios(argc, argv,
                                         {{"formatResult", "snprintf"}, {"readDisplay", "strtold"}},
                                         quillon::bench::Clock::Cpu);
}
