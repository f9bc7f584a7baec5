/*
 * ReportRuns keeps Google Benchmark's console output and stores each iteration run's two counters
 * under the benchmark's name, one entry per repetition. printSummary, called once the runs are
 * over, reads them back. It finds every engine benchmark, strips the "engine/" prefix to get a
 * key, and looks up the bare, scalar and copy figures under that same key, the copy without its
 * settings part. Missing figures read as 0 and are treated as absent in ratios and goals.
 */
#include "SummaryReporter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// The engine against the bare loop of the same run, 48 kHz, default settings,
// block 512, and the spread of its cost per sample over block sizes.
struct Goal
{
    const char* key;
    double ratio;
};
constexpr Goal goals[] { { "default/48000/stereo/512", 0.4 }, { "default/48000/mono/512", 0.5 } };
constexpr double flatnessGoal = 1.10;

// The best of the repetitions: on a machine shared with other work, the fastest
// run is the one least disturbed, so it is the steadiest basis for a ratio.
double best (const std::vector<double>& values, bool lowestIsBest)
{
    // An empty list gives 0, as does a missing name in printSummary.
    if (values.empty())
        return 0.0;

    // The ns counters are best when lowest, the real-time multiples when highest.
    return lowestIsBest ? *std::min_element (values.begin(), values.end()) : *std::max_element (values.begin(), values.end());
}

// "default/48000/stereo/512" -> "48000/stereo/512", the key of the copy baseline.
std::string withoutSettings (const std::string& key)
{
    // Without a '/', find returns npos and npos + 1 wraps to 0, so the whole key is kept.
    return key.substr (key.find ('/') + 1);
}
} // namespace

void SummaryReporter::ReportRuns (const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns (runs);

    for (const auto& run : runs)
    {
        // Aggregate rows and failed runs are left out, so only raw repetitions feed best.
        if (run.run_type != Run::RT_Iteration || run.error_occurred)
            continue;

        auto& figures = results[run.benchmark_name()];
        // counters.at throws if a benchmark did not set the counter, so every registered benchmark
        // must report both.
        figures.nsPerSampleChannel.push_back (run.counters.at ("ns/sample-ch"));
        figures.realTime.push_back (run.counters.at ("xRT"));
    }
}

void SummaryReporter::printSummary (std::ostream& out) const
{
    const auto figure = [this] (const std::string& name, bool nanoseconds) -> double
    {
        const auto found = results.find (name);
        if (found == results.end())
            return 0.0;
        return nanoseconds ? best (found->second.nsPerSampleChannel, true) : best (found->second.realTime, false);
    };

    char line[256];
    std::snprintf (line, sizeof (line), "\n%-10s %6s %-7s %5s | %12s %9s | %12s %9s | %12s %10s | %12s | %10s\n", "settings", "rate",
                   "layout", "block", "engine ns", "engine x", "bare ns", "bare x", "scalar ns", "scalar/bare", "copy ns", "eng/bare");
    // The dash rule is as long as the header minus its leading and trailing newline.
    out << line << std::string (std::char_traits<char>::length (line) - 2, '-') << "\n";

    std::vector<std::string> keys;
    // Only engine runs define rows; a key with no bare or scalar run still gets a row, with zeros
    // in those columns.
    for (const auto& entry : results)
        if (entry.first.rfind ("engine/", 0) == 0)
            keys.push_back (entry.first.substr (7));

    // Numeric order of rate and block, not the map's text order.
    std::sort (keys.begin(), keys.end(), [] (const std::string& a, const std::string& b)
               {
                   int rateA = 0, rateB = 0, blockA = 0, blockB = 0;
                   char settingsA[32] {}, settingsB[32] {}, layoutA[16] {}, layoutB[16] {};
                   // Text order would put block 512 before 64 and 1024 before 128; parsing the
                   // four fields compares rate and block as numbers.
                   std::sscanf (a.c_str(), "%31[^/]/%d/%15[^/]/%d", settingsA, &rateA, layoutA, &blockA);
                   std::sscanf (b.c_str(), "%31[^/]/%d/%15[^/]/%d", settingsB, &rateB, layoutB, &blockB);
                   return std::make_tuple (std::string (settingsA), rateA, std::string (layoutA), blockA)
                        < std::make_tuple (std::string (settingsB), rateB, std::string (layoutB), blockB);
               });

    for (const auto& key : keys)
    {
        int rate = 0, block = 0;
        char settings[32] {}, layout[16] {};
        std::sscanf (key.c_str(), "%31[^/]/%d/%15[^/]/%d", settings, &rate, layout, &block);

        const auto engineNs = figure ("engine/" + key, true);
        const auto bareNs = figure ("bare/" + key, true);
        const auto scalarNs = figure ("scalar/" + key, true);
        // The ratio columns print 0 when the bare figure is missing, rather than dividing by zero.
        std::snprintf (line, sizeof (line), "%-10s %6d %-7s %5d | %12.2f %9.0f | %12.2f %9.0f | %12.2f %11.3f | %12.3f | %10.3f\n", settings,
                       rate, layout, block, engineNs, figure ("engine/" + key, false), bareNs, figure ("bare/" + key, false), scalarNs,
                       bareNs > 0.0 ? scalarNs / bareNs : 0.0, figure ("copy/" + withoutSettings (key), true),
                       bareNs > 0.0 ? engineNs / bareNs : 0.0);
        out << line;
    }

    for (const auto& goal : goals)
    {
        const auto engineNs = figure (std::string ("engine/") + goal.key, true);
        const auto bareNs = figure (std::string ("bare/") + goal.key, true);
        // A goal whose runs were filtered out is skipped, not reported as missed.
        if (engineNs <= 0.0 || bareNs <= 0.0)
            continue;

        const auto ratio = engineNs / bareNs;
        std::snprintf (line, sizeof (line), "\nGoal, %s: engine/bare = %.3f (at most %.2f): %s", goal.key, ratio, goal.ratio,
                       ratio <= goal.ratio ? "met" : "MISSED");
        out << line;
    }
    out << "\n";

    // Flatness: each block size's cost per sample against block 512's, per layout.
    constexpr auto referenceBlock = 512;
    const auto perSample = [&figure] (const char* layout, int block)
    { return figure (std::string ("engine/default/48000/") + layout + "/" + std::to_string (block), true); };

    const auto aloneNs = [&figure] (const char* layout, int block)
    { return figure (std::string ("alone/default/48000/") + layout + "/" + std::to_string (block), true); };

    std::snprintf (line, sizeof (line),
                   "\nDefault settings, 48 kHz, ns per sample-channel and the ratio to block %d; \"alone\" is the engine without the processor:\n"
                   "%5s | %10s %8s %10s | %10s %8s %10s\n",
                   referenceBlock, "block", "stereo ns", "/512", "alone ns", "mono ns", "/512", "alone ns");
    out << line << std::string (70, '-') << "\n";

    // Starts at 1.0, a ratio with no deviation, and keeps whichever ratio lies furthest from 1 in
    // either direction.
    double worst[2] { 1.0, 1.0 };
    for (auto block = smallestBlock; block <= largestBlock; block *= 2)
    {
        double ratios[2] {};
        for (auto index = 0; index < 2; ++index)
        {
            const auto* layout = index == 0 ? "stereo" : "mono";
            const auto reference = perSample (layout, referenceBlock);
            ratios[index] = reference > 0.0 ? perSample (layout, block) / reference : 0.0;

            // Ratios of 0 mean a missing figure and are ignored.
            if (ratios[index] > 0.0 && std::abs (ratios[index] - 1.0) > std::abs (worst[index] - 1.0))
                worst[index] = ratios[index];
        }

        std::snprintf (line, sizeof (line), "%5d | %10.2f %8.3f %10.2f | %10.2f %8.3f %10.2f\n", block, perSample ("stereo", block), ratios[0],
                       aloneNs ("stereo", block), perSample ("mono", block), ratios[1], aloneNs ("mono", block));
        out << line;
    }

    for (auto index = 0; index < 2; ++index)
    {
        // The goal holds when the furthest ratio stays within 10% of block 512: blocks at 1.08 and
        // 0.95 leave worst at 1.08, which counts as met.
        const auto withinGoal = std::abs (worst[index] - 1.0) <= flatnessGoal - 1.0;
        std::snprintf (line, sizeof (line), "Goal, %s blocks %d..%d within %.0f%% of block %d: furthest %.3f: %s\n",
                       index == 0 ? "stereo" : "mono", smallestBlock, largestBlock, 100.0 * (flatnessGoal - 1.0), referenceBlock,
                       worst[index], withinGoal ? "met" : "MISSED");
        out << line;
    }
}
