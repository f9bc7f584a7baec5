#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

// Brings the app back into its JACK server's graph when the server returns.
// JUCE's JACK device closes itself for good when its server stops, and a
// setup saved for JACK cannot open while no server runs (the wrapper then
// falls back to the default device for the run but keeps the saved setup).
// Once a second, while the saved setup asks for JACK and the app is not
// playing through it, this looks for the server; when the saved clients are
// there again, it opens the saved setup afresh. It never changes the saved
// setup itself, and does nothing for any other kind of device.
class ServerRejoiner : private juce::Timer
{
public:
    ServerRejoiner (juce::AudioDeviceManager& devices, int numInputChannels, int numOutputChannels);
    ~ServerRejoiner() override;

    // One look, as the timer takes it. A device seen closed is left alone
    // until the next look: JACK's own thread may still be closing it.
    // Returns whether it rejoined.
    bool rejoinIfServerBack();

    static constexpr int intervalMilliseconds = 1000;

private:
    void timerCallback() override { rejoinIfServerBack(); }
    bool isPlayingAsSaved (const juce::String& savedType);

    juce::AudioDeviceManager& devices;
    const int numInputs, numOutputs;
    bool missingAtLastLook = false;

    JUCE_DECLARE_NON_COPYABLE (ServerRejoiner)
};
