#include "dsp/SustainShaper.h"
#include "dsp/TransientEnhancer.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>

// The time constants of the envelope followers of the transient and sustain
// stages. A step in level is fed to a prepared stage and the envelope is read
// after every sample; the time at which it has covered 1 - 1/e of the step must
// be the stage's time constant.
namespace
{
constexpr double allowedError = 0.02; // of the time constant
constexpr float lowLevel = 0.05f;
constexpr float highLevel = 0.5f;

// Feeds one sample at a time and answers the envelope of channel 0 after it.
using EnvelopeProbe = std::function<float (float)>;

template <typename Stage>
EnvelopeProbe makeProbe (double sampleRate)
{
    auto stage = std::make_shared<Stage>();
    stage->setAmount (1.0f); // an idle stage would not move its envelope
    stage->prepare (sampleRate, 1);
    auto sample = std::make_shared<juce::AudioBuffer<float>> (1, 1);

    return [stage, sample] (float x)
    {
        sample->setSample (0, 0, x);
        stage->process (*sample);
        return stage->getEnvelopes()[0];
    };
}

struct EnvelopeCase
{
    const char* name;
    EnvelopeProbe (*probe) (double sampleRate);
    bool rising;
    double timeConstantSeconds;
};

const EnvelopeCase envelopeCases[] {
    { "TransientAttack", makeProbe<TransientEnhancer>, true, 0.0005 },
    { "TransientRelease", makeProbe<TransientEnhancer>, false, 0.02 },
    { "SustainAttack", makeProbe<SustainShaper>, true, 0.005 },
    { "SustainRelease", makeProbe<SustainShaper>, false, 0.05 },
};

void PrintTo (const EnvelopeCase& envelopeCase, std::ostream* out)
{
    *out << envelopeCase.name;
}

// Samples from the step until the envelope has covered 1 - 1/e of the way,
// interpolated between the two samples either side of that point. The sample
// processed at the step counts as one: after it the envelope has taken one step.
double samplesToCoverOneMinusOneOverE (const EnvelopeProbe& envelopeAfter, float from, float to, int maximumSamples)
{
    const auto target = 1.0 - std::exp (-1.0);
    auto previousCovered = 0.0;

    for (int n = 1; n <= maximumSamples; ++n)
    {
        const auto covered = (static_cast<double> (envelopeAfter (to)) - from) / (to - from);
        if (covered >= target)
            return (n - 1) + (target - previousCovered) / (covered - previousCovered);

        previousCovered = covered;
    }
    return -1.0;
}

class EnvelopeTiming : public testing::TestWithParam<EnvelopeCase>
{
};
} // namespace

TEST_P (EnvelopeTiming, CoversOneMinusOneOverEOfAStepInItsTimeConstant)
{
    const auto& envelopeCase = GetParam();
    const auto from = envelopeCase.rising ? lowLevel : highLevel;
    const auto to = envelopeCase.rising ? highLevel : lowLevel;

    for (const auto sampleRate : { 44100.0, 96000.0 })
    {
        const auto envelopeAfter = envelopeCase.probe (sampleRate);

        // One second at the starting level settles the envelope there.
        for (int i = 0; i < static_cast<int> (sampleRate); ++i)
            envelopeAfter (from);
        ASSERT_NEAR (envelopeAfter (from), from, 1.0e-5f) << "settled before the step";

        const auto expectedSamples = envelopeCase.timeConstantSeconds * sampleRate;
        const auto samples = samplesToCoverOneMinusOneOverE (envelopeAfter, from, to, static_cast<int> (4.0 * expectedSamples));

        EXPECT_NEAR (samples / sampleRate, envelopeCase.timeConstantSeconds, allowedError * envelopeCase.timeConstantSeconds)
            << envelopeCase.name << " at " << sampleRate << " Hz (" << samples << " samples, expected " << expectedSamples << ")";
    }
}

INSTANTIATE_TEST_SUITE_P (BothStages, EnvelopeTiming, testing::ValuesIn (envelopeCases),
                          [] (const testing::TestParamInfo<EnvelopeCase>& row) { return std::string (row.param.name); });
