#include "TransientEnhancer.h"

#include "ChannelLanes.h"
#include "EnvelopeFollower.h"
#include "StageMemory.h"

namespace
{
constexpr double attackSeconds = 0.0005;
constexpr double releaseSeconds = 0.02;
constexpr double amountRampSeconds = 0.02;
constexpr float riseGain = 8.0f;
} // namespace

TransientEnhancer::TransientEnhancer() = default;

void TransientEnhancer::prepare (double newSampleRate, int numChannels)
{
    sampleRate = newSampleRate;
    envelope.assign (static_cast<size_t> (numChannels), 0.0f);
    previousEnvelope.assign (static_cast<size_t> (numChannels), 0.0f);
    attackCoeff = EnvelopeFollower::coefficient (sampleRate, attackSeconds);
    releaseCoeff = EnvelopeFollower::coefficient (sampleRate, releaseSeconds);
    amount.prepare (sampleRate, amountRampSeconds);
}

void TransientEnhancer::reset()
{
    std::fill (envelope.begin(), envelope.end(), 0.0f);
    std::fill (previousEnvelope.begin(), previousEnvelope.end(), 0.0f);
}

void TransientEnhancer::setAmount (float target)
{
    amount.setTarget (target);
}

void TransientEnhancer::startAt (float startAmount) noexcept
{
    amount.startAt (startAmount);
}

void TransientEnhancer::process (juce::AudioBuffer<float>& buffer) GLINTCRAFT_NONBLOCKING
{
    if (amount.isIdle())
        return;

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();
    auto* const* channels = buffer.getArrayOfWritePointers();

    // One pass per pair of channels (one per lane) and one for an odd channel, the
    // envelopes in registers, so that each sample waits only on the one before it.
    // Every pass steps its own copy of the amount smoother from where the block
    // begins and so sees the same amount at each sample index; the copies all end
    // where the smoother goes on.
    const auto amountAtBlockStart = amount.getSmoother();

    ChannelLanes::forChannelPairs (numChannels, [&] (auto lanes, int firstChannel)
    {
        constexpr auto numLanes = decltype (lanes)::value;
        auto* const* group = channels + firstChannel;
        auto passAmount = amountAtBlockStart;
        auto env = ChannelLanes::gather<numLanes> (envelope.data() + firstChannel);
        auto previousEnv = ChannelLanes::gather<numLanes> (previousEnvelope.data() + firstChannel);
        const EnvelopeFollower::Coefficients coefficients (attackCoeff, releaseCoeff);
        const auto zero = ChannelLanes::broadcast<numLanes> (0.0f);
        auto amountValue = amount.getCurrentValue();

        for (int i = 0; i < numSamples; ++i)
        {
            amountValue = passAmount.getNextValue();

            const auto x = ChannelLanes::load<numLanes> (group, i);
            env = EnvelopeFollower::follow (env, ChannelLanes::absolute (x), coefficients);
            const auto increase = env - previousEnv;
            const auto rise = increase < zero ? zero : increase; // max (increase, 0)
            previousEnv = env;
            ChannelLanes::store (group, i, x + ((rise * amountValue) * riseGain) * x);
        }

        ChannelLanes::scatter (envelope.data() + firstChannel, env);
        ChannelLanes::scatter (previousEnvelope.data() + firstChannel, previousEnv);
        amount.continueFrom (passAmount, amountValue);
    });

    // A block without channels still moves the ramp on, one step per sample.
    if (numChannels == 0)
        amount.advance (numSamples);

    discardNonFiniteMemory();
}

void TransientEnhancer::discardNonFiniteMemory() noexcept
{
    StageMemory::zeroNonFinite (envelope);
    StageMemory::zeroNonFinite (previousEnvelope);
}
