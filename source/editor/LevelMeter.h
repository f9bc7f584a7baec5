#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// A vertical bar meter from -60 dBFS (bottom) to 0 dBFS (top) with a peak-hold
// line. It knows nothing of the processor: it polls whatever level function it
// was given, on its own timer, on the message thread. It repaints only when the
// bar or the peak line would move by a pixel or more, so a still level costs no
// drawing at all.
//
// A meter with nothing left to move rests: after about a second of ticks that
// left it where the same level would leave it again (silence with the peak
// fallen to the bottom, or a held level with the peak on it), its timer stops.
// Whoever owns it keeps watch with wakeIfMoved(), which ticks at once and
// restarts the timer when the level would change what the meter shows. What it
// shows is the same as with the timer running throughout.
class LevelMeter : public juce::Component,
                   public juce::Timer
{
public:
    // The source returns a level in dBFS; an empty source reads as -60 dB. It is
    // called once per tick, and once per look of a resting meter, so a source may
    // hand over the highest level since it was last called.
    explicit LevelMeter (std::function<float()> source);
    ~LevelMeter() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // For a resting meter: reads the level and, if a tick would change what the
    // meter shows, ticks now and starts the timer again.
    void wakeIfMoved();
    bool isResting() const noexcept { return ! isTimerRunning(); }

    float getCurrentDb() const noexcept { return currentDb; }
    float getPeakDb() const noexcept { return peakDb; }

private:
    float readLevel() const;
    void tick (float level);
    bool wouldMove (float level) const noexcept;
    void repaintIfMoved();

    std::function<float()> levelSource;
    float currentDb = -100.0f;
    float peakDb = -100.0f;
    int peakHoldTicks = 0;
    int stillTicks = 0;

    // What paint draws, as proportions of the scale: the level and the peak as
    // they were at the last repaint. Between repaints they trail the readings by
    // less than a pixel, and the picture on screen always equals a fresh paint.
    float shownLevel = 0.0f;
    float shownPeak = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};
