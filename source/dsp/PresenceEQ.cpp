#include "PresenceEQ.h"

#include "ChannelLanes.h"

namespace
{
constexpr float guitarCornerHz = 5000.0f;
constexpr float bassCornerHz = 2500.0f;
constexpr float guitarMaxBoostDb = 6.0f;
constexpr float bassMaxBoostDb = 5.0f;
constexpr float shelfQ = 0.707f;
constexpr double amountRampSeconds = 0.05;

// The shelf's corner stays at or below this share of the sample rate. Above the
// Nyquist frequency the design's poles leave the unit circle (at 8 kHz the guitar's
// 5 kHz corner gives a pole radius of 1.73) and the filter blows up; at 0.45 of the
// rate the poles sit well inside it, and the top of the band still gets half the
// boost. Only rates below 11.1 kHz (guitar) or 5.6 kHz (bass) move a corner, so at
// the usual rates the shelf is exactly the designed one.
constexpr float highestCornerShareOfRate = 0.45f;

// State values this close to 0 are set to 0 after each block, so a silent input
// lets the filter come to rest instead of decaying through denormals.
constexpr float restingState = 1.0e-8f;

// A NaN state is caught here too: neither comparison holds for it.
void settle (float& state) noexcept
{
    if (! (state < -restingState || state > restingState))
        state = 0.0f;
}
} // namespace

PresenceEQ::PresenceEQ() = default;

void PresenceEQ::prepare (double newSampleRate, int numChannels)
{
    sampleRate = newSampleRate;

    // Every channel's filter starts from rest.
    firstState.assign (static_cast<size_t> (juce::jmax (0, numChannels)), 0.0f);
    secondState.assign (static_cast<size_t> (juce::jmax (0, numChannels)), 0.0f);

    amount.prepare (sampleRate, amountRampSeconds);
    updateCoefficients (amount.getTargetValue());
}

void PresenceEQ::reset()
{
    std::fill (firstState.begin(), firstState.end(), 0.0f);
    std::fill (secondState.begin(), secondState.end(), 0.0f);
}

void PresenceEQ::setInstrument (bool shouldBeBass)
{
    if (shouldBeBass == isBass)
        return;

    isBass = shouldBeBass;
    needsUpdate = true;
}

void PresenceEQ::setAmount (float target)
{
    amount.setTarget (target);
}

void PresenceEQ::startAt (float startAmount) noexcept
{
    amount.startAt (startAmount);
    needsUpdate = true;
}

void PresenceEQ::updateCoefficients (float amountValue)
{
    const auto gainDb = amountValue * (isBass ? bassMaxBoostDb : guitarMaxBoostDb);
    const auto gain = juce::Decibels::decibelsToGain (gainDb);
    const auto corner = juce::jmin (isBass ? bassCornerHz : guitarCornerHz,
                                    highestCornerShareOfRate * static_cast<float> (sampleRate));

    // Assigning the six raw values normalises by a0 in place: the coefficient
    // storage was sized when the object was built, so nothing allocates here.
    coefficients = juce::dsp::IIR::ArrayCoefficients<float>::makeHighShelf (sampleRate, corner, shelfQ, gain);
    needsUpdate = false;
}

void PresenceEQ::process (juce::AudioBuffer<float>& buffer) GLINTCRAFT_NONBLOCKING
{
    const auto numSamples = buffer.getNumSamples();
    const auto wasRamping = amount.isSmoothing();
    const auto amountValue = amount.skip (numSamples);

    if (needsUpdate || wasRamping)
        updateCoefficients (amountValue);

    const auto numChannels = juce::jmin (buffer.getNumChannels(), static_cast<int> (firstState.size()));
    auto* const* channels = buffer.getArrayOfWritePointers();
    const auto* const c = coefficients.getRawCoefficients();
    const auto b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];

    // The transposed direct form II biquad, with the operations in the order of
    // the framework's filter, so its output is the same bit for bit:
    //   y = b0 x + s1;  s1 = (b1 x - a1 y) + s2;  s2 = b2 x - a2 y
    ChannelLanes::forChannelPairs (numChannels, [&] (auto lanes, int firstChannel)
    {
        constexpr auto numLanes = decltype (lanes)::value;
        auto* const* group = channels + firstChannel;
        auto s1 = ChannelLanes::gather<numLanes> (firstState.data() + firstChannel);
        auto s2 = ChannelLanes::gather<numLanes> (secondState.data() + firstChannel);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto input = ChannelLanes::load<numLanes> (group, i);
            const auto output = (input * b0) + s1;
            ChannelLanes::store (group, i, output);
            s1 = (input * b1) - (output * a1) + s2;
            s2 = (input * b2) - (output * a2);
        }

        ChannelLanes::scatter (firstState.data() + firstChannel, s1);
        ChannelLanes::scatter (secondState.data() + firstChannel, s2);
    });

    settleMemories (numChannels);
    discardNonFiniteMemory (buffer, numChannels);
}

void PresenceEQ::settleMemories (int numChannels) noexcept
{
    for (size_t ch = 0; ch < static_cast<size_t> (numChannels); ++ch)
    {
        settle (firstState[ch]);
        settle (secondState[ch]);
    }
}

void PresenceEQ::discardNonFiniteMemory (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    // An infinite state survives the settling. It always shows in the channel's
    // last output sample (every later output depends on it), so that sample is the
    // per-block check; all channels restart together, as they share their settings.
    const auto numSamples = buffer.getNumSamples();
    if (numSamples <= 0)
        return;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        if (! std::isfinite (buffer.getSample (ch, numSamples - 1)))
        {
            reset();
            return;
        }
    }
}
