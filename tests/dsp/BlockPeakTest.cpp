#include "dsp/BlockPeak.h"
#include "dsp/MeterLevel.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// 23 samples a channel: two pairs of vectors (0-15), one vector alone (16-19)
// and three samples one by one (20-22), each a path of its own.
constexpr int blockLength = 23;
constexpr float finitePeak = 0.5f;

struct Place
{
    const char* name;
    int channel, index;
};

const Place places[] {
    { "the first vector of a pair", 0, 1 },
    { "the second vector of a pair", 0, 14 },
    { "the vector alone", 0, 18 },
    { "the samples one by one", 0, 22 },
    { "the second channel's vector", 1, 6 },
    { "the second channel's last sample", 1, 22 },
};

struct NonFinite
{
    const char* name;
    float value;
};

const NonFinite nonFinites[] {
    { "NaN", std::numeric_limits<float>::quiet_NaN() },
    { "+inf", std::numeric_limits<float>::infinity() },
    { "-inf", -std::numeric_limits<float>::infinity() },
};
} // namespace

// Whichever path of the pass a NaN or infinite sample meets, the block's peak is
// its largest finite magnitude, and the meter fed from it shows that.
TEST (BlockPeak, NonFiniteSamplesNeverReachTheMeter)
{
    for (const auto& place : places)
        for (const auto& nonFinite : nonFinites)
        {
            juce::AudioBuffer<float> block (2, blockLength);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockLength; ++i)
                    block.setSample (ch, i, (i % 2 == 0 ? 0.1f : -0.2f));
            block.setSample (1, 9, -finitePeak);
            block.setSample (place.channel, place.index, nonFinite.value);

            const auto peak = BlockPeak::magnitude (block);
            EXPECT_EQ (peak, finitePeak) << nonFinite.name << " in " << place.name;

            MeterLevel meter;
            meter.raise (juce::Decibels::gainToDecibels (peak));
            EXPECT_FLOAT_EQ (meter.take(), juce::Decibels::gainToDecibels (finitePeak)) << nonFinite.name << " in " << place.name;
        }
}

TEST (BlockPeak, ABlockOfNothingButNonFiniteSamplesReadsAsSilence)
{
    for (const auto& nonFinite : nonFinites)
    {
        juce::AudioBuffer<float> block (2, blockLength);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (block.getWritePointer (ch), nonFinite.value, blockLength);

        EXPECT_EQ (BlockPeak::magnitude (block), 0.0f) << nonFinite.name;
    }
}

// Whoever works a level out, the meter keeps what it had rather than hold one
// that is not finite.
TEST (MeterLevel, NeverTakesALevelThatIsNotFinite)
{
    for (const auto& nonFinite : nonFinites)
    {
        MeterLevel meter;
        meter.raise (-12.0f);
        meter.raise (nonFinite.value);
        EXPECT_EQ (meter.get(), -12.0f) << nonFinite.name;
    }
}
