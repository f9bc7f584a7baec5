#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// A vertical bar meter from -60 dBFS (bottom) to 0 dBFS (top) with a peak-hold
// line. It knows nothing of the processor: it polls whatever level function it
// was given, on its own timer, on the message thread. It repaints only when the
// bar or the peak line would move by a pixel or more, so a still level costs no
// drawing at all.
class LevelMeter : public juce::Component,
                   public juce::Timer
{
public:
    // The source returns a level in dBFS; an empty source reads as -60 dB.
    explicit LevelMeter (std::function<float()> source);
    ~LevelMeter() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    float getCurrentDb() const noexcept { return currentDb; }
    float getPeakDb() const noexcept { return peakDb; }

private:
    void repaintIfMoved();

    std::function<float()> levelSource;
    float currentDb = -100.0f;
    float peakDb = -100.0f;
    int peakHoldTicks = 0;

    // What paint draws, as proportions of the scale: the level and the peak as
    // they were at the last repaint. Between repaints they trail the readings by
    // less than a pixel, and the picture on screen always equals a fresh paint.
    float shownLevel = 0.0f;
    float shownPeak = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};
