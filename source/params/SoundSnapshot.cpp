/*
 * Equal only when all seven fields are exactlyEqual, so a value one rounding step off counts as a
 * different setting.
 */
#include "SoundSnapshot.h"

#include <juce_core/juce_core.h>

bool SoundSnapshot::operator== (const SoundSnapshot& other) const noexcept
{
    using juce::exactlyEqual;
    return exactlyEqual (stringAge, other.stringAge) && exactlyEqual (instrument, other.instrument)
           && exactlyEqual (presence, other.presence) && exactlyEqual (attack, other.attack)
           && exactlyEqual (harmonic, other.harmonic) && exactlyEqual (sustain, other.sustain)
           && exactlyEqual (wetDry, other.wetDry);
}
