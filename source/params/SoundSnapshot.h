#pragma once

// One A/B setting: the plain values of the seven parameters that make up a
// sound (not the monitor mode, the bypass or the A/B switch itself). Plain
// floats only, so that SnapshotStore can exchange it whole without a lock.
struct SoundSnapshot
{
    float stringAge = 0.5f;
    float instrument = 0.0f;
    float presence = 0.5f;
    float attack = 0.5f;
    float harmonic = 0.5f;
    float sustain = 0.5f;
    float wetDry = 100.0f;

    // Field by field: +0 and -0 are equal, a NaN equals nothing.
    bool operator== (const SoundSnapshot& other) const noexcept;
    bool operator!= (const SoundSnapshot& other) const noexcept { return ! operator== (other); }
};

// Both A/B settings, stored and exchanged as one record.
struct SoundSnapshots
{
    SoundSnapshot a, b;
};
