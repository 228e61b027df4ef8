#pragma once

#include <initializer_list>

namespace quillon::bench {

// A benchmark and the bare baseline it is compared with, by their names.
struct Ratio {
    const char* name;
    const char* baseline;
};

enum class Clock { Cpu, Real };

// Runs the registered benchmarks as the command line selects, then prints each cost as a
// ratio of its baseline's ("name / baseline: 1.23x"), both measured in this run. The
// mean over repetitions counts when there are any.
int runWithRatios(int argc, char** argv, std::initializer_list<Ratio> ratios, Clock clock);

} // namespace quillon::bench
