#pragma once

#include "ChannelLanes.h"

#include <cmath>

// The envelope followers of the transient and sustain stages, for one channel
// or a pair of them (see ChannelLanes):
//   env = coeff * env + (1 - coeff) * |x|,  coeff = attack if |x| > env, else release
// with 1 - coeff formed once, so each step waits only on one multiply and one add.
namespace EnvelopeFollower
{
// exp(-1 / (rate * seconds)): the product is formed in double precision, the
// division and the exponential in single precision, as the engine has always done.
inline float coefficient (double sampleRate, double seconds) noexcept
{
    return std::exp (-1.0f / static_cast<float> (sampleRate * seconds));
}

struct Coefficients
{
    Coefficients (float attackCoefficient, float releaseCoefficient) noexcept
        : attack (attackCoefficient), attackInput (1.0f - attackCoefficient), release (releaseCoefficient),
          releaseInput (1.0f - releaseCoefficient)
    {
    }

    float attack, attackInput, release, releaseInput;
};

// One channel: a branch, which the processor predicts well (an envelope mostly
// keeps rising or falling for many samples), so only the path taken is waited on.
inline float follow (float env, float rectified, const Coefficients& k) noexcept
{
    if (rectified > env)
        return k.attack * env + k.attackInput * rectified;

    return k.release * env + k.releaseInput * rectified;
}

// A pair: both candidates for both lanes, then each lane picks its own.
inline ChannelLanes::Pair follow (ChannelLanes::Pair env, ChannelLanes::Pair rectified, const Coefficients& k) noexcept
{
    const auto attacked = k.attack * env + k.attackInput * rectified;
    const auto released = k.release * env + k.releaseInput * rectified;
    return rectified > env ? attacked : released;
}
} // namespace EnvelopeFollower
