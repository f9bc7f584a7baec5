#include "SustainShaper.h"

#include "ChannelLanes.h"
#include "EnvelopeFollower.h"
#include "StageMemory.h"

#include <limits>

namespace
{
constexpr double attackSeconds = 0.005;
constexpr double releaseSeconds = 0.05;
constexpr double amountRampSeconds = 0.02;
constexpr float thresholdDb = -30.0f;
constexpr float floorDb = -100.0f;
constexpr float ratioRange = 0.2f;

// The gain law over one channel's tile: the logarithms of the envelopes become
// levels in dB (in place) and the exponents of the gains. Branch-free (every
// value is computed, then picked) so that it vectorises; IEEE arithmetic gives
// every lane exactly what the scalar code would, at any vector width.
GLINTCRAFT_WIDEST_VECTORS void toGainExponents (float* levels, float* gains, const float* amounts, int length) noexcept
{
    for (int i = 0; i < length; ++i)
    {
        // log10 gives -inf for a silent envelope and NaN for a NaN one: both
        // take the floor, as an envelope that is not above 0 does.
        const auto logarithm = levels[i];
        const auto decibels = 20.0f * logarithm;
        const auto atLeastFloor = decibels <= floorDb ? floorDb : decibels;
        const auto levelDb = logarithm > -std::numeric_limits<float>::infinity() ? atLeastFloor : floorDb;
        const auto ratio = amounts[i] * ratioRange + 1.0f;
        levels[i] = levelDb;

        const auto belowThreshold = thresholdDb - levelDb;
        const auto gainDb = belowThreshold - belowThreshold / ratio;
        const auto exponent = gainDb * 0.05f;
        gains[i] = levelDb < thresholdDb ? exponent : 0.0f;
    }
}

// A sample at or above the threshold keeps its value exactly.
GLINTCRAFT_WIDEST_VECTORS void applyGains (float* samples, const float* levels, const float* gains, int length) noexcept
{
    for (int i = 0; i < length; ++i)
    {
        const auto sample = samples[i];
        const auto raised = sample * gains[i];
        samples[i] = levels[i] < thresholdDb ? raised : sample;
    }
}
} // namespace

SustainShaper::SustainShaper (VectorMath::InstructionSet instructionSet)
    : math (&VectorMath::getFunctions (instructionSet))
{
}

void SustainShaper::prepare (double newSampleRate, int numChannels)
{
    sampleRate = newSampleRate;
    envelope.assign (static_cast<size_t> (numChannels), 0.0f);
    tileLevels.assign (static_cast<size_t> (numChannels * Tiling::tileSize), 0.0f);
    tileGains.assign (static_cast<size_t> (numChannels * Tiling::tileSize), 0.0f);
    attackCoeff = EnvelopeFollower::coefficient (sampleRate, attackSeconds);
    releaseCoeff = EnvelopeFollower::coefficient (sampleRate, releaseSeconds);
    amount.prepare (sampleRate, amountRampSeconds);
}

void SustainShaper::reset()
{
    std::fill (envelope.begin(), envelope.end(), 0.0f);
}

void SustainShaper::setAmount (float target)
{
    amount.setTarget (target);
}

void SustainShaper::startAt (float startAmount) noexcept
{
    amount.startAt (startAmount);
}

void SustainShaper::process (juce::AudioBuffer<float>& buffer) GLINTCRAFT_NONBLOCKING
{
    if (amount.isIdle())
        return;

    const auto numChannels = buffer.getNumChannels();
    auto* const* channels = buffer.getArrayOfWritePointers();

    amount.forEachTile (buffer.getNumSamples(), [&] (int start, int length, const float* amounts)
                        { processTile (channels, numChannels, start, length, amounts); });

    discardNonFiniteMemory();
}

void SustainShaper::processTile (float* const* channels, int numChannels, int start, int length, const float* amounts) noexcept
{
    const auto tile = static_cast<size_t> (Tiling::tileSize);

    // The envelopes, a pair of channels per pass (one per lane), with the
    // envelopes and the coefficients in registers; each channel's levels go to
    // its own row of the scratch.
    ChannelLanes::forChannelPairs (numChannels, [&] (auto lanes, int firstChannel)
    {
        constexpr auto numLanes = decltype (lanes)::value;
        const ChannelLanes::TileRows<numLanes> rows (channels, firstChannel, start, tileLevels.data(), tile);

        const EnvelopeFollower::Coefficients coefficients (attackCoeff, releaseCoeff);
        auto env = ChannelLanes::gather<numLanes> (envelope.data() + firstChannel);

        for (int i = 0; i < length; ++i)
        {
            env = EnvelopeFollower::follow (env, ChannelLanes::absolute (ChannelLanes::load<numLanes> (rows.samples, i)), coefficients);
            ChannelLanes::store (rows.scratchRows, i, env);
        }

        ChannelLanes::scatter (envelope.data() + firstChannel, env);
    });

    // The gain law over the whole tile, with the logarithm and the power at vector speed.
    for (size_t ch = 0; ch < static_cast<size_t> (numChannels); ++ch)
    {
        auto* const levels = tileLevels.data() + ch * tile;
        auto* const gains = tileGains.data() + ch * tile;

        math->log10 (levels, length);
        toGainExponents (levels, gains, amounts, length);
        math->exp10 (gains, length);
        applyGains (channels[ch] + start, levels, gains, length);
    }
}

void SustainShaper::discardNonFiniteMemory() noexcept
{
    StageMemory::zeroNonFinite (envelope);
}
