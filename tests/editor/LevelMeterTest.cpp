#include "ImageTestHelpers.h"
#include "editor/LevelMeter.h"
#include "WindowPixels.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour background { 0xff040609 };
const juce::Colour accent { 0xff80d7be };
const juce::Colour barUpper { 0xffd6e447 };
const juce::Colour barTop { 0xffff565b };
constexpr int meterWidth = 20;
constexpr int meterHeight = 100;

// A meter whose level the test sets by hand, ticked by hand.
struct MeterWithLevel
{
    MeterWithLevel() { meter.setSize (meterWidth, meterHeight); }

    void tick (float newLevel, int ticks = 1)
    {
        level = newLevel;

        for (int i = 0; i < ticks; ++i)
            meter.timerCallback();
    }

    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, meterWidth, meterHeight, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        meter.paint (g);
        return image;
    }

    float level = -100.0f;
    LevelMeter meter { [this] { return level; } };
};

bool isWhite (juce::Colour c) { return c.getRed() == 255 && c.getGreen() == 255 && c.getBlue() == 255; }

bool rowIsWhite (const juce::Image& image, int y)
{
    for (int x = 2; x < meterWidth - 2; ++x)
        if (! isWhite (image.getPixelAt (x, y)))
            return false;

    return true;
}

int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
}
} // namespace

TEST (LevelMeter, AnEmptySourceReadsTheBottomOfTheScale)
{
    LevelMeter meter { {} };
    EXPECT_FLOAT_EQ (meter.getCurrentDb(), -100.0f) << "before the first tick";

    meter.timerCallback();
    EXPECT_FLOAT_EQ (meter.getCurrentDb(), -60.0f);
    EXPECT_FLOAT_EQ (meter.getPeakDb(), -60.0f);
}

TEST (LevelMeter, HoldsAPeakThirtyTicksThenFallsHalfADecibelATickToTheBottom)
{
    MeterWithLevel m;
    m.tick (-20.0f);
    ASSERT_FLOAT_EQ (m.meter.getPeakDb(), -20.0f);

    m.tick (-100.0f, 30);
    EXPECT_FLOAT_EQ (m.meter.getPeakDb(), -20.0f) << "held for 30 ticks of lower levels";
    EXPECT_FLOAT_EQ (m.meter.getCurrentDb(), -100.0f);

    m.tick (-100.0f);
    EXPECT_FLOAT_EQ (m.meter.getPeakDb(), -20.5f);

    m.tick (-100.0f, 78);
    EXPECT_FLOAT_EQ (m.meter.getPeakDb(), -59.5f);
    m.tick (-100.0f);
    EXPECT_FLOAT_EQ (m.meter.getPeakDb(), -60.0f) << "80 ticks after the hold";

    m.tick (-100.0f, 1000);
    EXPECT_FLOAT_EQ (m.meter.getPeakDb(), -60.0f) << "stays at the bottom";

    m.tick (-70.0f);
    EXPECT_FLOAT_EQ (m.meter.getPeakDb(), -60.0f) << "a level below the scale does not lower it further";
}

TEST (LevelMeter, ALevelEqualToTheHeldPeakRestartsTheHold)
{
    MeterWithLevel m;
    m.tick (-12.0f);
    m.tick (-40.0f, 29);
    m.tick (-12.0f);
    m.tick (-40.0f, 30);
    EXPECT_FLOAT_EQ (m.meter.getPeakDb(), -12.0f);

    m.tick (-40.0f);
    EXPECT_FLOAT_EQ (m.meter.getPeakDb(), -12.5f);

    m.tick (-3.0f);
    EXPECT_FLOAT_EQ (m.meter.getPeakDb(), -3.0f) << "a louder level raises the peak at once";
}

TEST (LevelMeter, PaintsTheBarOnlyWithinTheScale)
{
    struct Case
    {
        float levelDb;
        int barTop;  // first row of the bar; meterHeight - 2 when there is none
        int peakRow; // upper row of the 2-pixel peak line, which is centred on it
    };

    // Each level is also the held peak. Off either end of the scale the peak line
    // sits on the meter's edge, half outside it.
    const Case cases[] {
        { -100.0f, meterHeight - 2, meterHeight - 1 },
        { -60.0f, meterHeight - 2, meterHeight - 1 },
        { -30.0f, 50, 49 },
        { 0.0f, 2, -1 },
        { 12.0f, 2, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.levelDb);
        MeterWithLevel m;
        m.tick (c.levelDb);
        const auto image = m.paint();

        // Rows 0, 1 and the last two lie under the outline and its antialiasing.
        for (int y = 2; y < meterHeight - 2; ++y)
        {
            if (y == c.peakRow || y == c.peakRow + 1)
            {
                EXPECT_TRUE (rowIsWhite (image, y)) << "peak line expected at row " << y;
                continue;
            }

            EXPECT_FALSE (rowIsWhite (image, y)) << "row " << y;
            const auto pixel = image.getPixelAt (meterWidth / 2, y);

            if (y >= c.barTop)
                EXPECT_GT (colourDistance (pixel, background), 60) << "bar expected at row " << y;
            else
                EXPECT_LT (colourDistance (pixel, background), 4) << "no bar expected at row " << y;
        }
    }
}

TEST (LevelMeter, TheBarShowsTheScaleColoursAtTheirHeights)
{
    MeterWithLevel m;
    m.tick (0.0f);
    const auto image = m.paint();

    // The gradient spans the meter: accent at the bottom, yellow at three quarters, red at the top.
    EXPECT_LT (colourDistance (image.getPixelAt (meterWidth / 2, meterHeight - 3), accent), 12);
    EXPECT_LT (colourDistance (image.getPixelAt (meterWidth / 2, 25), barUpper), 12);
    const auto top = image.getPixelAt (meterWidth / 2, 2);
    EXPECT_LT (colourDistance (top, barTop), colourDistance (top, barUpper));
}

TEST (LevelMeter, DrawsTheHeldPeakAsATwoPixelLineOverTheFullWidth)
{
    MeterWithLevel m;
    m.tick (-30.0f);
    m.tick (-100.0f);
    const auto image = m.paint();

    // -30 dB is half way up: the line spans rows 49 and 50 of 100.
    EXPECT_TRUE (rowIsWhite (image, 49));
    EXPECT_TRUE (rowIsWhite (image, 50));
    EXPECT_FALSE (rowIsWhite (image, 48));
    EXPECT_FALSE (rowIsWhite (image, 51));
    EXPECT_LT (colourDistance (image.getPixelAt (meterWidth / 2, 70), background), 4) << "no bar at silence";
}

TEST (LevelMeter, RepaintsOnlyWhenTheBarOrThePeakMovesByAPixel)
{
    struct Case
    {
        float fromDb, toDb;
        bool repaints;
    };

    // On this 100-pixel meter a pixel is 0.625 dB of bar (it spans 96 pixels)
    // and 0.6 dB of peak line (it spans all 100). Every case starts from a peak
    // of -20 dB, drawn and held.
    const Case cases[] {
        { -30.0f, -30.0f, false },  // a still level
        { -30.0f, -30.3f, false },  // half a pixel of bar
        { -30.0f, -29.7f, false },
        { -30.0f, -29.0f, true },
        { -30.0f, -31.0f, true },
        { -59.9f, -100.0f, true },  // a sixth of a pixel, but silence must leave no sliver of bar
        { -0.2f, 3.0f, true },      // the same for a full bar
        { -100.0f, -70.0f, false }, // below the scale either way
        { -19.3f, -19.0f, false },  // the peak line rises half a pixel, the bar as much
        { -19.3f, -18.3f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.fromDb) + " to " + juce::String (c.toDb));
        MeterWithLevel m;
        m.tick (-20.0f);
        m.tick (c.fromDb);
        auto& window = WindowPixels::attachTo (m.meter);

        m.tick (c.toDb);
        EXPECT_EQ (window.requests() > 0, c.repaints);
    }
}

TEST (LevelMeter, SmallStepsAddUpToARepaint)
{
    MeterWithLevel m;
    m.tick (-30.0f);
    auto& window = WindowPixels::attachTo (m.meter);

    // 0.2 dB a tick is a third of a pixel: measured from what was last drawn,
    // not from the tick before, it is drawn every third tick or so.
    for (int i = 1; i <= 30; ++i)
        m.tick (-30.0f + 0.2f * (float) i);

    EXPECT_GE (window.requests(), 7);
    EXPECT_LE (window.requests(), 10);

    // The same for a falling peak after its hold: 0.5 dB a tick, every other tick.
    m.tick (-100.0f, 31);
    const auto beforeFall = window.requests();
    m.tick (-100.0f, 20);
    EXPECT_EQ (window.requests() - beforeFall, 10);
}

TEST (LevelMeter, RestsAfterASecondOfTicksThatChangeNothingAndWakesWhenTheLevelWould)
{
    MeterWithLevel m;
    m.tick (-100.0f, 29);
    EXPECT_FALSE (m.meter.isResting());
    m.tick (-100.0f);
    EXPECT_TRUE (m.meter.isResting()) << "thirty ticks of silence with the peak at the bottom";

    // Below the scale nothing shows, whatever the level does there.
    for (const auto level : { -70.0f, -60.0f, -85.0f })
    {
        m.level = level;
        m.meter.wakeIfMoved();
        EXPECT_TRUE (m.meter.isResting()) << level;
    }

    // The first level on the scale wakes it with a tick of its own; held there,
    // with the peak on it, it leaves nothing to move.
    m.level = -30.0f;
    m.meter.wakeIfMoved();
    EXPECT_FLOAT_EQ (m.meter.getCurrentDb(), -30.0f);
    EXPECT_FLOAT_EQ (m.meter.getPeakDb(), -30.0f);
    EXPECT_FALSE (m.meter.isResting());
    m.tick (-30.0f, 29);
    EXPECT_TRUE (m.meter.isResting());

    // Below the held peak it stays awake through the hold and the fall.
    m.level = -40.0f;
    m.meter.wakeIfMoved();
    EXPECT_FALSE (m.meter.isResting());

    int awakeTicks = 1; // the one that woke it

    while (! m.meter.isResting() && awakeTicks < 1000)
    {
        m.meter.timerCallback();
        ++awakeTicks;
    }

    EXPECT_FLOAT_EQ (m.meter.getPeakDb(), -40.0f);
    EXPECT_EQ (awakeTicks, 30 + 20 + 30) << "the hold, twenty half-decibel steps, a still second";
}

TEST (LevelMeter, ARestingMeterShowsWhatAMeterTickedThroughoutShows)
{
    // One meter ticks every time, as if it never rested; the other ticks only
    // while its timer runs and is otherwise watched, as the editor watches it.
    MeterWithLevel throughout, resting;
    auto restingTicks = 0;

    juce::Array<float> levels;
    const auto add = [&levels] (float level, int ticks) { for (int i = 0; i < ticks; ++i) levels.add (level); };
    add (-100.0f, 40);
    add (-20.0f, 3);
    add (-100.0f, 120); // hold, fall
    add (-30.0f, 80);
    add (-45.0f, 60);
    add (-45.0f + 0.25f, 3); // less than a pixel
    juce::Random random (3);

    for (int i = 0; i < 40; ++i)
        levels.add (-100.0f + 45.0f * random.nextFloat()); // noise below the scale

    add (-59.9f, 2);
    add (3.0f, 2); // above the top
    add (-12.0f, 80); // the peak falls back onto the level
    add (-100.0f, 250);

    for (int i = 0; i < levels.size(); ++i)
    {
        throughout.tick (levels[i]);

        resting.level = levels[i];
        restingTicks += resting.meter.isResting() ? 1 : 0;

        if (resting.meter.isResting())
            resting.meter.wakeIfMoved();
        else
            resting.meter.timerCallback();

        ASSERT_TRUE (samePixels (resting.paint(), throughout.paint())) << "tick " << i << ", level " << levels[i];
    }

    EXPECT_GT (restingTicks, 100);
    EXPECT_TRUE (resting.meter.isResting()) << "silence at the end";
}

TEST (LevelMeter, ARestingMeterRedrawsWhatANewSizeMovesByAPixel)
{
    MeterWithLevel throughout, resting;
    throughout.tick (-30.0f);
    resting.tick (-30.0f);

    // A fifth of a decibel is a third of a pixel here: not drawn, and the meter
    // comes to rest with the bar a little above the level.
    for (int i = 0; i < 100; ++i)
    {
        throughout.tick (-30.2f);
        resting.level = -30.2f;

        if (resting.meter.isResting())
            resting.meter.wakeIfMoved();
        else
            resting.meter.timerCallback();
    }

    ASSERT_TRUE (resting.meter.isResting());

    // Four times as tall, it is more than a pixel.
    const auto paintAtSize = [] (LevelMeter& meter)
    {
        meter.setSize (meterWidth, 4 * meterHeight);
        juce::Image image (juce::Image::ARGB, meterWidth, 4 * meterHeight, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        meter.paint (g);
        return image;
    };

    const auto restingPicture = paintAtSize (resting.meter);
    throughout.meter.setSize (meterWidth, 4 * meterHeight);
    throughout.tick (-30.2f);

    EXPECT_TRUE (samePixels (restingPicture, paintAtSize (throughout.meter)));
}

// The processor hands over the highest level since the meter last asked, and
// silence after that: a resting meter that looks and wakes must show what the
// look found, not ask a second time.
TEST (LevelMeter, AWakingMeterShowsTheLevelItsLookTookOnce)
{
    std::vector<float> handedOver;
    LevelMeter meter ([&handedOver]
                      {
                          if (handedOver.empty())
                              return -100.0f;

                          const auto level = handedOver.front();
                          handedOver.erase (handedOver.begin());
                          return level;
                      });
    meter.setSize (meterWidth, meterHeight);

    for (int i = 0; i < 30; ++i)
        meter.timerCallback();
    ASSERT_TRUE (meter.isResting());

    handedOver = { -12.0f };
    meter.wakeIfMoved();
    EXPECT_FALSE (meter.isResting());
    EXPECT_FLOAT_EQ (meter.getCurrentDb(), -12.0f);
    EXPECT_FLOAT_EQ (meter.getPeakDb(), -12.0f);
}
