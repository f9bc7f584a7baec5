#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

// The audio setup of an app that has none saved yet. A guitar or bass is one
// cable: input 1 alone feeds both sides of the processor, and outputs 1 and 2
// carry the result, so it is heard in both ears. Where a JACK server (or
// PipeWire's JACK) is running, the app joins its graph; elsewhere it opens
// the default device, as JUCE's wrapper always did. A setup the person has
// saved is never touched, so a stereo pair chosen in the audio settings stays
// a stereo pair.
namespace FirstStartDevices
{
// Input 1, outputs 1 and 2, on whatever device the wrapper opens by default.
juce::AudioDeviceManager::AudioDeviceSetup guitarChannels();

// The device setup that joins the server JACK (an AudioIODeviceType of the
// name "JACK") offers: its default capture and playback clients with the
// guitar's channels. Empty when no server answers the scan.
std::unique_ptr<juce::XmlElement> jackSetup (juce::AudioIODeviceType& jack);

// Writes jackSetup into SETTINGS under "audioSetup", where the wrapper reads
// its saved setup, unless the settings already hold one or no server runs.
// The device manager then restores it like any saved setup, and keeps it.
// Returns whether it did.
bool chooseJackWhenRunning (juce::PropertySet& settings, juce::AudioIODeviceType& jack);
} // namespace FirstStartDevices
