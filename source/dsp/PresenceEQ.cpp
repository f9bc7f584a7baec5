#include "PresenceEQ.h"

namespace
{
constexpr float guitarCornerHz = 5000.0f;
constexpr float bassCornerHz = 2500.0f;
constexpr float guitarMaxBoostDb = 6.0f;
constexpr float bassMaxBoostDb = 5.0f;
constexpr float shelfQ = 0.707f;
constexpr double amountRampSeconds = 0.05;
} // namespace

PresenceEQ::PresenceEQ()
{
    amount.setCurrentAndTargetValue (0.5f);
}

void PresenceEQ::prepare (double newSampleRate, int numChannels)
{
    sampleRate = newSampleRate;

    // Surplus channel filters go, missing ones are added on the shared coefficients;
    // every filter's state starts from zero.
    filter.prepare ({ sampleRate, 0, static_cast<juce::uint32> (juce::jmax (0, numChannels)) });

    amount.reset (sampleRate, amountRampSeconds);
    updateCoefficients (amount.getTargetValue());
}

void PresenceEQ::reset()
{
    filter.reset();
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
    amount.setTargetValue (target);
}

void PresenceEQ::updateCoefficients (float amountValue)
{
    const auto gainDb = amountValue * (isBass ? bassMaxBoostDb : guitarMaxBoostDb);
    const auto gain = juce::Decibels::decibelsToGain (gainDb);
    const auto corner = isBass ? bassCornerHz : guitarCornerHz;

    // Assigning the six raw values normalises by a0 in place: the coefficient
    // storage was sized by the first assignment in prepare, so nothing allocates here.
    *filter.state = juce::dsp::IIR::ArrayCoefficients<float>::makeHighShelf (sampleRate, corner, shelfQ, gain);
    needsUpdate = false;
}

void PresenceEQ::process (juce::AudioBuffer<float>& buffer) GLINTCRAFT_NONBLOCKING
{
    const auto numSamples = buffer.getNumSamples();
    const auto wasRamping = amount.isSmoothing();
    const auto amountValue = amount.skip (numSamples);

    if (needsUpdate || wasRamping)
        updateCoefficients (amountValue);

    juce::dsp::AudioBlock<float> block (buffer);
    filter.process (juce::dsp::ProcessContextReplacing<float> (block));

    discardNonFiniteMemory (buffer);
}

void PresenceEQ::discardNonFiniteMemory (const juce::AudioBuffer<float>& buffer) noexcept
{
    // The filters keep their state private. A non-finite state always shows in the
    // channel's last output sample (every later output depends on it), so that
    // sample is the per-block check.
    const auto numSamples = buffer.getNumSamples();
    if (numSamples <= 0)
        return;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        if (! std::isfinite (buffer.getSample (ch, numSamples - 1)))
        {
            filter.reset();
            return;
        }
    }
}
