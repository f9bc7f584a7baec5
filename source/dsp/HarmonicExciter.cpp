#include "HarmonicExciter.h"

#include "ChannelLanes.h"
#include "StageMemory.h"

namespace
{
// RC = 1 / (2 pi f) of the high-pass corner: 2000 Hz on guitar, 800 Hz on bass.
constexpr double guitarTimeConstant = 7.957747154594768e-05;
constexpr double bassTimeConstant = 1.9894367886486917e-04;
constexpr double amountRampSeconds = 0.02;
constexpr float driveRange = 3.0f;
constexpr float bandLevel = 0.3f;

// The saturated band added to the signal, at the widest vectors the CPU has; each
// sample gets exactly the arithmetic of a plain loop.
GLINTCRAFT_WIDEST_VECTORS void addBand (float* samples, const float* saturated, const float* amounts, int length) noexcept
{
    for (int i = 0; i < length; ++i)
        samples[i] = samples[i] + (saturated[i] * amounts[i]) * bandLevel;
}
} // namespace

HarmonicExciter::HarmonicExciter (VectorMath::InstructionSet instructionSet)
    : math (&VectorMath::getFunctions (instructionSet))
{
}

void HarmonicExciter::prepare (double newSampleRate, int numChannels)
{
    sampleRate = newSampleRate;
    previousInput.assign (static_cast<size_t> (numChannels), 0.0f);
    highPassState.assign (static_cast<size_t> (numChannels), 0.0f);
    tileBands.assign (static_cast<size_t> (numChannels * Tiling::tileSize), 0.0f);
    updateCoefficient();
    amount.prepare (sampleRate, amountRampSeconds);
}

void HarmonicExciter::reset()
{
    std::fill (previousInput.begin(), previousInput.end(), 0.0f);
    std::fill (highPassState.begin(), highPassState.end(), 0.0f);
}

void HarmonicExciter::setInstrument (bool shouldBeBass)
{
    // Called on every block; the filter memories carry over so a switch does not click.
    if (shouldBeBass == isBass)
        return;

    isBass = shouldBeBass;
    updateCoefficient();
}

void HarmonicExciter::setAmount (float target)
{
    amount.setTarget (target);
}

void HarmonicExciter::startAt (float startAmount) noexcept
{
    amount.startAt (startAmount);
}

void HarmonicExciter::updateCoefficient() noexcept
{
    const auto rc = isBass ? bassTimeConstant : guitarTimeConstant;
    highPassCoeff = static_cast<float> (rc / (rc + 1.0 / sampleRate));
}

void HarmonicExciter::process (juce::AudioBuffer<float>& buffer) GLINTCRAFT_NONBLOCKING
{
    if (amount.isIdle())
        return;

    const auto numChannels = buffer.getNumChannels();
    auto* const* channels = buffer.getArrayOfWritePointers();

    amount.forEachTile (buffer.getNumSamples(), [&] (int start, int length, const float* amounts)
                        { processTile (channels, numChannels, start, length, amounts); });

    discardNonFiniteMemory();
}

void HarmonicExciter::processTile (float* const* channels, int numChannels, int start, int length, const float* amounts) noexcept
{
    const auto tile = static_cast<size_t> (Tiling::tileSize);

    // The high-pass, sample by sample with its memories in registers, a pair of
    // channels per pass (one per lane); each channel's driven band goes to its own
    // row of the scratch.
    const auto coefficient = highPassCoeff;

    ChannelLanes::forChannelPairs (numChannels, [&] (auto lanes, int firstChannel)
    {
        constexpr auto numLanes = decltype (lanes)::value;
        const ChannelLanes::TileRows<numLanes> rows (channels, firstChannel, start, tileBands.data(), tile);

        auto lastInput = ChannelLanes::gather<numLanes> (previousInput.data() + firstChannel);
        auto highPass = ChannelLanes::gather<numLanes> (highPassState.data() + firstChannel);

        for (int i = 0; i < length; ++i)
        {
            const auto x = ChannelLanes::load<numLanes> (rows.samples, i);
            highPass = ((highPass + x) - lastInput) * coefficient;
            lastInput = x;
            ChannelLanes::store (rows.scratchRows, i, (amounts[i] * driveRange + 1.0f) * highPass);
        }

        ChannelLanes::scatter (previousInput.data() + firstChannel, lastInput);
        ChannelLanes::scatter (highPassState.data() + firstChannel, highPass);
    });

    // The saturation over each channel's whole tile, then the addition.
    for (size_t ch = 0; ch < static_cast<size_t> (numChannels); ++ch)
    {
        auto* const samples = channels[ch] + start;
        auto* const saturated = tileBands.data() + ch * tile;

        math->tanh (saturated, length);
        addBand (samples, saturated, amounts, length);
    }
}

void HarmonicExciter::discardNonFiniteMemory() noexcept
{
    StageMemory::zeroNonFinite (previousInput);
    StageMemory::zeroNonFinite (highPassState);
}
