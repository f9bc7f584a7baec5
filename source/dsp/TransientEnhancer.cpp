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

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = static_cast<size_t> (buffer.getNumChannels());
    auto* const* channels = buffer.getArrayOfWritePointers();

    // Channel by channel, the envelope in registers, so that each sample waits
    // only on the one before it in its own channel. Every channel steps its own
    // copy of the amount smoother from where the block begins and so sees the
    // same amount at each sample index; the copies all end where the smoother goes on.
    const auto amountAtBlockStart = amount;

    for (size_t ch = 0; ch < numChannels; ++ch)
    {
        auto channelAmount = amountAtBlockStart;
        auto* const samples = channels[ch];
        auto env = envelope[ch];
        auto previousEnv = previousEnvelope[ch];
        auto amountValue = currentAmount;

        for (int i = 0; i < numSamples; ++i)
        {
            amountValue = channelAmount.getNextValue();

            const auto x = samples[i];
            const auto rectified = std::abs (x);
            const auto coeff = rectified > env ? attackCoeff : releaseCoeff;
            env = coeff * env + (1.0f - coeff) * rectified;
            const auto rise = std::max (env - previousEnv, 0.0f);
            previousEnv = env;
            samples[i] = x + ((rise * amountValue) * riseGain) * x;
        }

        envelope[ch] = env;
        previousEnvelope[ch] = previousEnv;
        currentAmount = amountValue;
        amount = channelAmount;
    }

    // A block without channels still moves the ramp on, one step per sample.
    if (numChannels == 0)
        for (int i = 0; i < numSamples; ++i)
            currentAmount = amount.getNextValue();

    discardNonFiniteMemory();
}

void TransientEnhancer::discardNonFiniteMemory() noexcept
{
    StageHelpers::zeroNonFinite (envelope);
    StageHelpers::zeroNonFinite (previousEnvelope);
}
