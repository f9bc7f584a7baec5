#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

// Brings the app back into its JACK server's graph when the server returns.
// JUCE's JACK device closes itself for good when its server stops, and a
// setup saved for JACK cannot open while no server runs (the wrapper then
// falls back to the default device for the run but keeps the saved setup).
// Once a second, while the saved setup asks for JACK and the app is not
// playing through it, this looks for the server. When two looks in a row find
// the saved clients (a server that has just started gets a second to settle,
// and a device JACK's own thread is still closing is left alone until then),
// it opens the saved setup afresh; if not all of the saved channels could be
// connected, it closes it and tries again at the next look, with the setup as
// saved before the attempt. It never chooses a setup of its own, and does
// nothing for any other kind of device.
class ServerRejoiner : private juce::Timer
{
public:
    ServerRejoiner (juce::AudioDeviceManager& devices, int numInputChannels, int numOutputChannels);
    ~ServerRejoiner() override;

    // One look, as the timer takes it. Returns whether it rejoined.
    bool rejoinIfServerBack();

    static constexpr int intervalMilliseconds = 1000;

private:
    void timerCallback() override { rejoinIfServerBack(); }
    bool isPlayingThroughServer();
    bool serverOffers (const juce::XmlElement& setup);
    bool hasChannelsOf (const juce::XmlElement& setup);

    juce::AudioDeviceManager& devices;
    const int numInputs, numOutputs;
    std::unique_ptr<juce::XmlElement> setupToRejoin;
    bool serverSeenAtLastLook = false;

    JUCE_DECLARE_NON_COPYABLE (ServerRejoiner)
};
