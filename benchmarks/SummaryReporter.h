#pragma once

#include <benchmark/benchmark.h>
#include <map>
#include <ostream>
#include <string>
#include <vector>

// Google Benchmark's console output, followed by one table that sets each engine
// figure beside the bare loop and the copy measured in the same run: ns per
// sample and channel, multiples of real time and the ratio to the bare loop,
// with the engine's scalar path beside them, then the speed goals met or missed
// and, a row per block size, each size's cost against block 512's.
// With repetitions, each figure is the best of them.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    // Blocks from what a guitarist plays live (16 samples, 0.3 ms at 48 kHz) to
    // what an offline render uses, in powers of two.
    static constexpr int smallestBlock = 16;
    static constexpr int largestBlock = 4096;

    void ReportRuns (const std::vector<Run>& runs) override;
    void printSummary (std::ostream& out) const;

private:
    struct Figures
    {
        std::vector<double> nsPerSampleChannel, realTime;
    };

    // "engine/default/48000/stereo/512" -> figures of every repetition.
    std::map<std::string, Figures> results;
};
