/*
 * Draws a one-line bar from sample counts, with elapsed time measured from construction. update
 * redraws at most once per redrawIntervalMs but always draws once samplesDone reaches
 * totalSamples. finish erases the line only if something was drawn.
 */
#include "ProgressDisplay.h"

ProgressDisplay::ProgressDisplay (std::ostream& terminal, double rate)
    : out (terminal),
      sampleRate (rate)
{
}

double ProgressDisplay::elapsedSeconds() const noexcept
{
    return (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;
}

double ProgressDisplay::speed (double audioSeconds, double elapsed) noexcept
{
    // A render shorter than the clock's resolution still reports a finite speed.
    return audioSeconds / juce::jmax (elapsed, 1.0e-6);
}

juce::String ProgressDisplay::formatDuration (double seconds)
{
    if (seconds < 60.0)
        return juce::String (seconds, 1) + " s";

    // Whole minutes, then the remaining seconds padded to four characters: 65.3 s gives 1 and 5.3,
    // printed "05.3", so "1:05.3".
    const auto minutes = static_cast<int> (seconds / 60.0);
    const auto rest = seconds - 60.0 * minutes;
    return juce::String (minutes) + ":" + juce::String (rest, 1).paddedLeft ('0', 4);
}

juce::String ProgressDisplay::line (juce::int64 samplesDone, juce::int64 totalSamples, double elapsed) const
{
    // An empty total counts as complete, so the bar is full instead of dividing by zero. filled is
    // clamped to 0..barWidth: half done gives 15 of 30 hashes.
    const auto fraction = totalSamples > 0 ? static_cast<double> (samplesDone) / static_cast<double> (totalSamples) : 1.0;
    const auto filled = juce::jlimit (0, barWidth, static_cast<int> (fraction * barWidth));
    const auto audioSeconds = static_cast<double> (samplesDone) / sampleRate;

    return "[" + juce::String::repeatedString ("#", filled) + juce::String::repeatedString ("-", barWidth - filled) + "] "
           + juce::String (juce::roundToInt (fraction * 100.0)).paddedLeft (' ', 3) + "%  "
           + formatDuration (elapsed) + " elapsed  "
           + juce::String (juce::roundToInt (speed (audioSeconds, elapsed))) + "x real time";
}

void ProgressDisplay::update (juce::int64 samplesDone, juce::int64 totalSamples)
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    // Skipped draws still leave lastDrawMs unchanged, so the next draw comes as soon as the
    // interval has passed since the last one actually shown.
    if (now - lastDrawMs < redrawIntervalMs && samplesDone < totalSamples)
        return;

    lastDrawMs = now;
    drawn = true;

    // Carriage return and erase-line: the bar overwrites itself.
    out << "\r\x1b[K" << line (samplesDone, totalSamples, elapsedSeconds()) << std::flush;
}

void ProgressDisplay::finish()
{
    if (drawn)
        out << "\r\x1b[K" << std::flush;
}
