#include "RestorationEngine.h"

#include "AmountSmoother.h"

namespace
{
constexpr double wetMixRampSeconds = 0.03;

// A steady mix of one channel, at the widest vectors the CPU has; each sample gets
// exactly the arithmetic of a plain loop.
GLINTCRAFT_WIDEST_VECTORS void mixSteady (float* wet, const float* dry, float dryGain, float wetGain, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        wet[i] = (dry[i] * dryGain) + (wet[i] * wetGain);
}
} // namespace

RestorationEngine::RestorationEngine (VectorMath::InstructionSet instructionSet)
    : harmonicExciter (instructionSet), sustainShaper (instructionSet)
{
}

void RestorationEngine::prepare (double sampleRate, int numChannels, int maximumBlockSize, const Settings& settings)
{
    // Set first, so that the shelf's and the exciter's coefficients are computed
    // for the instrument and amount playback starts with.
    startAt (settings);

    transientEnhancer.prepare (sampleRate, numChannels);
    harmonicExciter.prepare (sampleRate, numChannels);
    presenceEQ.prepare (sampleRate, numChannels);
    sustainShaper.prepare (sampleRate, numChannels);

    wetMix.reset (sampleRate, wetMixRampSeconds);
    wetMix.setCurrentAndTargetValue (settings.wetShare);
    startsAtNextSettings = true;

    preparedBlockSize = juce::jmax (1, maximumBlockSize);
    preparedChannels = numChannels;
    dryBuffer.setSize (numChannels, preparedBlockSize);
}

void RestorationEngine::startAt (const Settings& settings) noexcept
{
    presenceEQ.setInstrument (settings.isBass);
    harmonicExciter.setInstrument (settings.isBass);

    transientEnhancer.startAt (settings.attack);
    harmonicExciter.startAt (settings.harmonic);
    presenceEQ.startAt (settings.presence);
    sustainShaper.startAt (settings.sustain);

    wetMix.setCurrentAndTargetValue (settings.wetShare);
}

void RestorationEngine::reset()
{
    transientEnhancer.reset();
    harmonicExciter.reset();
    presenceEQ.reset();
    sustainShaper.reset();
}

void RestorationEngine::process (juce::AudioBuffer<float>& buffer, const Settings& settings) GLINTCRAFT_NONBLOCKING
{
    // Nothing is sized yet: the audio passes as it came.
    if (preparedBlockSize == 0)
        return;

    if (startsAtNextSettings)
    {
        startsAtNextSettings = false;
        startAt (settings);
    }
    else
    {
        presenceEQ.setInstrument (settings.isBass);
        harmonicExciter.setInstrument (settings.isBass);

        transientEnhancer.setAmount (settings.attack);
        harmonicExciter.setAmount (settings.harmonic);
        presenceEQ.setAmount (settings.presence);
        sustainShaper.setAmount (settings.sustain);

        setSmoothedTarget (wetMix, settings.wetShare);
    }

    const auto numSamples = buffer.getNumSamples();

    // The usual block fits as it is and needs no chunk around it.
    if (numSamples <= preparedBlockSize && buffer.getNumChannels() <= preparedChannels)
    {
        processChunk (buffer, settings.deltaMonitoring);
        return;
    }

    const auto numChannels = juce::jmin (buffer.getNumChannels(), preparedChannels);
    auto* const* channels = buffer.getArrayOfWritePointers();
    auto start = 0;

    do
    {
        const auto length = juce::jmin (preparedBlockSize, numSamples - start);
        juce::AudioBuffer<float> chunk (channels, numChannels, start, length);
        processChunk (chunk, settings.deltaMonitoring);
        start += length;
    } while (start < numSamples);
}

void RestorationEngine::processChunk (juce::AudioBuffer<float>& chunk, bool deltaMonitoring) GLINTCRAFT_NONBLOCKING
{
    const auto numSamples = chunk.getNumSamples();
    const auto numChannels = chunk.getNumChannels();

    for (auto ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::copy (dryBuffer.getWritePointer (ch), chunk.getReadPointer (ch), numSamples);

    transientEnhancer.process (chunk);
    harmonicExciter.process (chunk);
    presenceEQ.process (chunk);
    sustainShaper.process (chunk);

    if (! deltaMonitoring)
    {
        mix (chunk);
        return;
    }

    // Twice the difference, so what the effect adds is heard at a usable level.
    wetMix.skip (numSamples);

    auto* const* wet = chunk.getArrayOfWritePointers();
    const auto* const* dry = dryBuffer.getArrayOfReadPointers();

    for (auto ch = 0; ch < numChannels; ++ch)
        for (auto i = 0; i < numSamples; ++i)
            wet[ch][i] = 2.0f * (wet[ch][i] - dry[ch][i]);
}

void RestorationEngine::mix (juce::AudioBuffer<float>& chunk) noexcept
{
    const auto numSamples = chunk.getNumSamples();
    const auto numChannels = chunk.getNumChannels();
    auto* const* wet = chunk.getArrayOfWritePointers();
    const auto* const* dry = dryBuffer.getArrayOfReadPointers();

    if (wetMix.isSmoothing())
    {
        // One step of the ramp per sample index, shared by all channels.
        for (auto i = 0; i < numSamples; ++i)
        {
            const auto wetGain = wetMix.getNextValue();

            for (auto ch = 0; ch < numChannels; ++ch)
                wet[ch][i] = (dry[ch][i] * (1.0f - wetGain)) + (wet[ch][i] * wetGain);
        }
        return;
    }

    // A steady mix: the same arithmetic, channel by channel so that it vectorises.
    const auto wetGain = wetMix.getNextValue();
    const auto dryGain = 1.0f - wetGain;

    for (auto ch = 0; ch < numChannels; ++ch)
        mixSteady (wet[ch], dry[ch], dryGain, wetGain, numSamples);
}
