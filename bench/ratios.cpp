/*
 * Runs the registered benchmarks through a console reporter that also remembers their times by
 * name, then divides each named time by its baseline's. The reporter must outlive the run, since
 * the ratios are looked up in it afterwards.
 */
#include "bench/ratios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace quillon::bench {

namespace {

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    explicit RecordingReporter(Clock clock) : clock_(clock) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            // A failed run leaves no time behind but still reaches the console below.
            if (run.error_occurred)
                continue;
            // The base name, without suffixes such as "/real_time".
            const std::string name = run.run_name.function_name;
            const double time =
                clock_ == Clock::Cpu ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
            // Repetitions pile up under one name; of the aggregates just the mean is kept, so a
            // median or deviation cannot pass for a time.
            if (run.run_type == Run::RT_Iteration)
                iterations_[name].push_back(time);
            else if (run.aggregate_name == "mean")
                means_[name] = time;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Without a recorded mean, averages the single runs: 10 and 14 give 12. Zero means nothing was
    // recorded.
    double time(const std::string& name) const {
        if (const auto mean = means_.find(name); mean != means_.end())
            return mean->second;
        const auto times = iterations_.find(name);
        if (times == iterations_.end() || times->second.empty())
            return 0;
        double sum = 0;
        for (const double t : times->second)
            sum += t;
        return sum / static_cast<double>(times->second.size());
    }

private:
    Clock clock_;
    std::map<std::string, std::vector<double>> iterations_;
    std::map<std::string, double> means_;
};

} // namespace

int runWithRatios(int argc, char** argv, std::initializer_list<Ratio> ratios, Clock clock) {
    // Removes the flags it knows from argv, so whatever remains is reported as unrecognized.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RecordingReporter reporter(clock);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const Ratio& r : ratios) {
        const double a = reporter.time(r.name), b = reporter.time(r.baseline);
        // A benchmark filtered out on the command line reads as 0, so its pair is skipped and
        // nothing is divided by zero.
        if (a > 0 && b > 0)
            std::printf("%s / %s: %.2fx\n", r.name, r.baseline, a / b);
    }
    return 0;
}

} // namespace quillon::bench
