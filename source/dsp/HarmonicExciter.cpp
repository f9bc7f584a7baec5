#include "HarmonicExciter.h"

#include "StageHelpers.h"

namespace
{
// RC = 1 / (2 pi f) of the high-pass corner: 2000 Hz on guitar, 800 Hz on bass.
constexpr double guitarTimeConstant = 7.957747154594768e-05;
constexpr double bassTimeConstant = 1.9894367886486917e-04;
constexpr double amountRampSeconds = 0.02;
constexpr float driveRange = 3.0f;
constexpr float bandLevel = 0.3f;
} // namespace

HarmonicExciter::HarmonicExciter()
{
    amount.setCurrentAndTargetValue (currentAmount);
}

void HarmonicExciter::prepare (double newSampleRate, int numChannels)
{
    sampleRate = newSampleRate;
    previousInput.assign (static_cast<size_t> (numChannels), 0.0f);
    highPassState.assign (static_cast<size_t> (numChannels), 0.0f);
    updateCoefficient();
    amount.reset (sampleRate, amountRampSeconds);
}

void HarmonicExciter::reset()
{
    std::fill (previousInput.begin(), previousInput.end(), 0.0f);
    std::fill (highPassState.begin(), highPassState.end(), 0.0f);
}

void HarmonicExciter::setInstrument (bool shouldBeBass)
{
    // Called on every block; the filter memories carry over so a switch does not click.
    isBass = shouldBeBass;
    updateCoefficient();
}

void HarmonicExciter::setAmount (float target)
{
    amount.setTargetValue (target);
}

void HarmonicExciter::updateCoefficient() noexcept
{
    const auto rc = isBass ? bassTimeConstant : guitarTimeConstant;
    highPassCoeff = static_cast<float> (rc / (rc + 1.0 / sampleRate));
}

void HarmonicExciter::process (juce::AudioBuffer<float>& buffer) GLINTCRAFT_NONBLOCKING
{
    if (StageHelpers::isIdle (amount))
        return;

    auto* const lastInput = previousInput.data();
    auto* const lastHighPass = highPassState.data();

    StageHelpers::forEachSample (buffer, amount, currentAmount, [&] (size_t ch, float x)
    {
        const auto highPass = ((lastHighPass[ch] + x) - lastInput[ch]) * highPassCoeff;
        lastInput[ch] = x;
        lastHighPass[ch] = highPass;

        return x + (std::tanh ((currentAmount * driveRange + 1.0f) * highPass) * currentAmount) * bandLevel;
    });

    discardNonFiniteMemory();
}

void HarmonicExciter::discardNonFiniteMemory() noexcept
{
    StageHelpers::zeroNonFinite (previousInput);
    StageHelpers::zeroNonFinite (highPassState);
}
