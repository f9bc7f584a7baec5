#include "TransientEnhancer.h"

#include "StageHelpers.h"

namespace
{
constexpr double attackSeconds = 0.0005;
constexpr double releaseSeconds = 0.02;
constexpr double amountRampSeconds = 0.02;
constexpr float riseGain = 8.0f;
} // namespace

TransientEnhancer::TransientEnhancer()
{
    amount.setCurrentAndTargetValue (currentAmount);
}

void TransientEnhancer::prepare (double newSampleRate, int numChannels)
{
    sampleRate = newSampleRate;
    envelope.assign (static_cast<size_t> (numChannels), 0.0f);
    previousEnvelope.assign (static_cast<size_t> (numChannels), 0.0f);
    attackCoeff = StageHelpers::envelopeCoefficient (sampleRate, attackSeconds);
    releaseCoeff = StageHelpers::envelopeCoefficient (sampleRate, releaseSeconds);
    amount.reset (sampleRate, amountRampSeconds);
}

void TransientEnhancer::reset()
{
    std::fill (envelope.begin(), envelope.end(), 0.0f);
    std::fill (previousEnvelope.begin(), previousEnvelope.end(), 0.0f);
}

void TransientEnhancer::setAmount (float target)
{
    amount.setTargetValue (target);
}

void TransientEnhancer::process (juce::AudioBuffer<float>& buffer) GLINTCRAFT_NONBLOCKING
{
    if (StageHelpers::isIdle (amount))
        return;

    auto* const env = envelope.data();
    auto* const previousEnv = previousEnvelope.data();

    StageHelpers::forEachSample (buffer, amount, currentAmount, [&] (size_t ch, float x)
    {
        const auto rectified = std::abs (x);
        const auto coeff = rectified > env[ch] ? attackCoeff : releaseCoeff;
        env[ch] = coeff * env[ch] + (1.0f - coeff) * rectified;

        const auto rise = std::max (env[ch] - previousEnv[ch], 0.0f);
        previousEnv[ch] = env[ch];

        return x + ((rise * currentAmount) * riseGain) * x;
    });

    discardNonFiniteMemory();
}

void TransientEnhancer::discardNonFiniteMemory() noexcept
{
    StageHelpers::zeroNonFinite (envelope);
    StageHelpers::zeroNonFinite (previousEnvelope);
}
