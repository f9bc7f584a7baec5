#include "LevelMeter.h"

#include <cmath>

namespace
{
constexpr int timerIntervalMs = 33;

constexpr float scaleBottomDb = -60.0f;
constexpr float scaleTopDb = 0.0f;

// About one second of lower levels before the held peak starts to fall, then
// 0.5 dB a tick, about 15 dB a second.
constexpr int peakHoldTickCount = 30;
constexpr float peakFallPerTickDb = 0.5f;

// A meter rests after about a second in which no tick changed anything, so that
// one woken by sound keeps the 33 ms pace while the sound goes on.
constexpr int stillTicksBeforeResting = 30;

constexpr float cornerSize = 8.0f;
constexpr float barInset = 2.0f;
constexpr float barCornerSize = 4.8f;
constexpr float peakLineThickness = 2.0f;

const juce::Colour backgroundColour { 0xff040609 };
const juce::Colour barBottomColour { 0xff80d7be }; // the product's accent
const juce::Colour barUpperColour { 0xffd6e447 };
const juce::Colour barTopColour { 0xffff565b };
const juce::Colour peakLineColour { 0xffffffff };
const juce::Colour outlineColour { 0xff2c333b };

// Linear in dB: -60 dB and below is 0, 0 dB and above is 1.
float proportionOfScale (float levelDb) noexcept
{
    return juce::jlimit (0.0f, 1.0f, (levelDb - scaleBottomDb) / (scaleTopDb - scaleBottomDb));
}

// Whether a mark spanning spanPixels for the whole scale moves far enough to be
// redrawn. The ends of the scale are always reached exactly, so silence leaves no
// sliver of bar behind and a full-scale level fills the meter.
bool movesAPixel (float shown, float next, float spanPixels) noexcept
{
    if (juce::exactlyEqual (shown, next))
        return false;

    const auto atAnEnd = juce::exactlyEqual (next, 0.0f) || juce::exactlyEqual (next, 1.0f);
    return atAnEnd || std::abs (next - shown) * spanPixels >= 1.0f;
}
} // namespace

LevelMeter::LevelMeter (std::function<float()> source)
    : levelSource (std::move (source))
{
    startTimer (timerIntervalMs);
}

LevelMeter::~LevelMeter()
{
    stopTimer();
}

float LevelMeter::readLevel() const
{
    return levelSource ? levelSource() : scaleBottomDb;
}

void LevelMeter::timerCallback()
{
    tick (readLevel());
}

void LevelMeter::tick (float level)
{
    currentDb = level;

    // A level equal to the held peak is a new peak: the hold starts again.
    if (level >= peakDb)
    {
        peakDb = level;
        peakHoldTicks = 0;
    }
    else
    {
        const auto ticksHeld = peakHoldTicks;
        peakHoldTicks = juce::jmin (ticksHeld + 1, peakHoldTickCount);

        if (ticksHeld >= peakHoldTickCount)
            peakDb = juce::jmax (peakDb - peakFallPerTickDb, scaleBottomDb);
    }

    repaintIfMoved();

    stillTicks = wouldMove (level) ? 0 : juce::jmin (stillTicks + 1, stillTicksBeforeResting);

    if (stillTicks >= stillTicksBeforeResting)
        stopTimer();
}

void LevelMeter::wakeIfMoved()
{
    if (! isResting())
        return;

    // Read once: the level may be handed over only once.
    if (const auto level = readLevel(); wouldMove (level))
    {
        stillTicks = 0;
        startTimer (timerIntervalMs);
        tick (level);
    }
}

bool LevelMeter::wouldMove (float level) const noexcept
{
    // Nothing is drawn below the scale, and a peak held there is never seen: the
    // next level on the scale replaces it, whatever it was.
    if (level <= scaleBottomDb && currentDb <= scaleBottomDb && peakDb <= scaleBottomDb)
        return false;

    // A level at the held peak restarts the hold and changes nothing else.
    return ! (juce::exactlyEqual (level, currentDb) && juce::exactlyEqual (level, peakDb) && peakHoldTicks == 0);
}

void LevelMeter::resized()
{
    // What is drawn may trail the reading by less than a pixel; at a new size that
    // can be a pixel or more, which a running meter's next tick would redraw.
    if (isResting())
        repaintIfMoved();
}

void LevelMeter::repaintIfMoved()
{
    // In pixels at the current size: the bar spans the height less its insets,
    // the peak line the full height.
    const auto h = (float) getHeight();
    const auto level = proportionOfScale (currentDb);
    const auto peak = proportionOfScale (peakDb);

    if (movesAPixel (shownLevel, level, juce::jmax (h - 2.0f * barInset, 0.0f)) || movesAPixel (shownPeak, peak, h))
    {
        shownLevel = level;
        shownPeak = peak;
        repaint();
    }
}

void LevelMeter::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (backgroundColour);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, cornerSize);

    // The bar fills the lower part of the area inset by 2 pixels on every side.
    const auto n = shownLevel;
    const auto barWidth = juce::jmax (w - 2.0f * barInset, 0.0f);
    const auto barTop = (h - barInset) - (h - 2.0f * barInset) * n;
    const auto barBottom = barInset + juce::jmax (h - 2.0f * barInset, 0.0f);
    const auto barHeight = juce::jmax (barBottom - barTop, 0.0f);

    if (barWidth > 0.0f && barHeight > 0.0f)
    {
        // The gradient spans the whole meter, so each height always shows the
        // same colour and a rising level uncovers more of the scale.
        juce::ColourGradient gradient (barBottomColour, 0.0f, h, barTopColour, 0.0f, 0.0f, false);
        gradient.addColour (0.75, barUpperColour);
        g.setGradientFill (gradient);
        g.fillRoundedRectangle (barInset, barTop, barWidth, barHeight, barCornerSize);
    }

    // Over the full height, so a peak off either end of the scale shows half a line at the edge.
    const auto peakY = h - shownPeak * h;
    g.setColour (peakLineColour);
    g.fillRect (0.0f, peakY - 0.5f * peakLineThickness, w, peakLineThickness);

    g.setColour (outlineColour);
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), cornerSize, 1.0f);
}
