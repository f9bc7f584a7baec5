/*
 * prepare turns the sample rate and the fixed amounts into envelope, high-pass and shelf
 * coefficients and sizes the per-channel state and dry copies. process then rewrites the block in
 * place in five passes: transient, exciter, presence, sustain and mix, each reading what the
 * previous pass left. ChannelState carries over from block to block, so channels must keep their
 * order between calls.
 */
#include "BareEngineLoop.h"

#include <algorithm>
#include <cmath>

// Must precede process, which may then take at most numChannels channels and maximumBlockSize
// samples, the sizes of states and dry.
void BareEngineLoop::prepare (double sampleRate, int numChannels, int maximumBlockSize, Amounts amountsToUse)
{
    amounts = amountsToUse;
    // This also zeroes every envelope and filter state.
    states.assign (static_cast<size_t> (numChannels), {});
    dry.assign (static_cast<size_t> (numChannels), std::vector<float> (static_cast<size_t> (maximumBlockSize)));

    const auto rate = static_cast<float> (sampleRate);
    // Each coefficient is exp(-1/(rate·τ)); at 48 kHz the 0.5 ms attack spans 24 samples, so
    // exp(-1/24) ≈ 0.959.
    transientAttack = std::exp (-1.0f / (rate * 0.0005f));
    transientRelease = std::exp (-1.0f / (rate * 0.02f));
    sustainAttack = std::exp (-1.0f / (rate * 0.005f));
    sustainRelease = std::exp (-1.0f / (rate * 0.05f));

    // One-pole high-pass at 2 kHz (guitar).
    const auto rc = 1.0f / (2.0f * 3.14159265f * 2000.0f);
    // At 48 kHz: rc ≈ 7.96e-5 s and 1/rate ≈ 2.08e-5 s, so the coefficient is about 0.79.
    highPassCoeff = rc / (rc + 1.0f / rate);

    // High shelf at 5 kHz, Q 0.707, up to +6 dB (the usual cookbook design).
    const auto a = std::sqrt (std::pow (10.0f, amounts.presence * 6.0f / 20.0f));
    const auto omega = 2.0f * 3.14159265f * 5000.0f / rate;
    const auto beta = std::sin (omega) * std::sqrt (a) / 0.707f;
    const auto cosOmega = std::cos (omega);
    const auto a0 = (a + 1.0f) - (a - 1.0f) * cosOmega + beta;
    b0 = a * ((a + 1.0f) + (a - 1.0f) * cosOmega + beta) / a0;
    b1 = -2.0f * a * ((a - 1.0f) + (a + 1.0f) * cosOmega) / a0;
    b2 = a * ((a + 1.0f) + (a - 1.0f) * cosOmega - beta) / a0;
    a1 = 2.0f * ((a - 1.0f) - (a + 1.0f) * cosOmega) / a0;
    a2 = ((a + 1.0f) - (a - 1.0f) * cosOmega - beta) / a0;
}

void BareEngineLoop::process (float* const* channels, int numChannels, int numSamples)
{
    // One plain pass per stage, like the engine. A single fused pass is slower on
    // out-of-order cores: each sample's chain then runs through three libm calls
    // in a row, and the calls of neighbouring samples can no longer overlap.
    for (int ch = 0; ch < numChannels; ++ch)
        std::copy (channels[ch], channels[ch] + numSamples, dry[static_cast<size_t> (ch)].begin());

    // Transient: gain 1 + 8 * amount * rise of a fast envelope.
    for (int i = 0; i < numSamples; ++i)
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& s = states[static_cast<size_t> (ch)];
            const auto x = channels[ch][i];
            const auto r = std::abs (x);
            const auto coeff = r > s.transientEnvelope ? transientAttack : transientRelease;
            s.transientEnvelope = coeff * s.transientEnvelope + (1.0f - coeff) * r;
            // Only upward steps count: with attack 0.5 and a rise of 0.05, the gain is 1 +
            // 0.05·0.5·8 = 1.2.
            const auto rise = std::max (s.transientEnvelope - s.previousTransientEnvelope, 0.0f);
            s.previousTransientEnvelope = s.transientEnvelope;
            channels[ch][i] = x + rise * amounts.attack * 8.0f * x;
        }

    // Exciter: one-pole high-pass, saturated and added.
    for (int i = 0; i < numSamples; ++i)
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& s = states[static_cast<size_t> (ch)];
            const auto x = channels[ch][i];
            s.highPass = (s.highPass + x - s.previousInput) * highPassCoeff;
            s.previousInput = x;
            // Drive runs from 1 to 4 and the added share from 0 to 0.3 as the harmonic amount
            // rises; at 0 nothing is added.
            channels[ch][i] = x + tanhf ((amounts.harmonic * 3.0f + 1.0f) * s.highPass) * amounts.harmonic * 0.3f;
        }

    // Presence: transposed direct form II biquad.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& s = states[static_cast<size_t> (ch)];
        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = channels[ch][i];
            const auto y = b0 * x + s.biquadState1;
            s.biquadState1 = b1 * x - a1 * y + s.biquadState2;
            s.biquadState2 = b2 * x - a2 * y;
            channels[ch][i] = y;
        }
    }

    // Sustain: upward compression below -30 dBFS.
    for (int i = 0; i < numSamples; ++i)
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& s = states[static_cast<size_t> (ch)];
            const auto x = channels[ch][i];
            const auto r = std::abs (x);
            const auto coeff = r > s.sustainEnvelope ? sustainAttack : sustainRelease;
            s.sustainEnvelope = coeff * s.sustainEnvelope + (1.0f - coeff) * r;
            // A zero envelope reads as -100 dB instead of reaching log10f.
            const auto levelDb = s.sustainEnvelope > 0.0f ? std::max (20.0f * log10f (s.sustainEnvelope), -100.0f) : -100.0f;
            if (levelDb < -30.0f)
            {
                const auto below = -30.0f - levelDb;
                // The lift in dB is below·(1 − 1/(1 + 0.2·sustain)): sustain 0.5 and a -50 dB
                // envelope give below = 20, a lift of about 1.82 dB, a factor near 1.23.
                channels[ch][i] = x * powf (10.0f, (below - below / (1.0f + 0.2f * amounts.sustain)) * 0.05f);
            }
        }

    // Mix.
    for (int i = 0; i < numSamples; ++i)
        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch][i] = dry[static_cast<size_t> (ch)][static_cast<size_t> (i)] * (1.0f - amounts.wet) + channels[ch][i] * amounts.wet;
}
