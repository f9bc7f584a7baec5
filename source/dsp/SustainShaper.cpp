#include "SustainShaper.h"

#include "StageHelpers.h"

namespace
{
constexpr double attackSeconds = 0.005;
constexpr double releaseSeconds = 0.05;
constexpr double amountRampSeconds = 0.02;
constexpr float thresholdDb = -30.0f;
constexpr float floorDb = -100.0f;
constexpr float ratioRange = 0.2f;

float envelopeToDecibels (float envelopeValue) noexcept
{
    if (! (envelopeValue > 0.0f))
        return floorDb;

    const auto level = 20.0f * std::log10 (envelopeValue);
    return level <= floorDb ? floorDb : level;
}
} // namespace

void SustainShaper::prepare (double newSampleRate, int numChannels)
{
    sampleRate = newSampleRate;
    envelope.assign (static_cast<size_t> (numChannels), 0.0f);
    attackCoeff = StageHelpers::envelopeCoefficient (sampleRate, attackSeconds);
    releaseCoeff = StageHelpers::envelopeCoefficient (sampleRate, releaseSeconds);
    amount.reset (sampleRate, amountRampSeconds);
}

void SustainShaper::reset()
{
    std::fill (envelope.begin(), envelope.end(), 0.0f);
}

void SustainShaper::setAmount (float target)
{
    amount.setTargetValue (target);
}

void SustainShaper::process (juce::AudioBuffer<float>& buffer) GLINTCRAFT_NONBLOCKING
{
    if (StageHelpers::isIdle (amount))
        return;

    auto* const env = envelope.data();

    StageHelpers::forEachSample (buffer, amount, currentAmount, [&] (size_t ch, float x)
    {
        const auto rectified = std::abs (x);
        const auto coeff = rectified > env[ch] ? attackCoeff : releaseCoeff;
        env[ch] = coeff * env[ch] + (1.0f - coeff) * rectified;

        const auto levelDb = envelopeToDecibels (env[ch]);
        if (levelDb >= thresholdDb)
            return x;

        const auto ratio = currentAmount * ratioRange + 1.0f;
        const auto belowThreshold = thresholdDb - levelDb;
        const auto gainDb = belowThreshold - belowThreshold / ratio;
        return x * std::pow (10.0f, gainDb * 0.05f);
    });

    discardNonFiniteMemory();
}

void SustainShaper::discardNonFiniteMemory() noexcept
{
    StageHelpers::zeroNonFinite (envelope);
}
