#pragma once

#include <juce_core/juce_core.h>
#include <ostream>

// The progress bar drawn on a terminal while rendering: one line rewritten in
// place, at most ten times a second, with the percentage, the elapsed time and
// the speed in multiples of real time.
class ProgressDisplay
{
public:
    ProgressDisplay (std::ostream& terminal, double sampleRate);

    void update (juce::int64 samplesDone, juce::int64 totalSamples);

    // Clears the bar so that what follows starts on a clean line.
    void finish();

    // How many seconds of audio per second of rendering.
    static double speed (double audioSeconds, double elapsedSeconds) noexcept;

    // "1:05.3" or "12.4 s".
    static juce::String formatDuration (double seconds);

private:
    juce::String line (juce::int64 samplesDone, juce::int64 totalSamples, double elapsedSeconds) const;
    double elapsedSeconds() const noexcept;

    std::ostream& out;
    const double sampleRate;
    const double startMs = juce::Time::getMillisecondCounterHiRes();
    double lastDrawMs = startMs;     // the first draw waits a moment: short renders need no bar
    bool drawn = false;

    static constexpr double redrawIntervalMs = 100.0;
    static constexpr int barWidth = 30;
};
