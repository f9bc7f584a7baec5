#pragma once

#include "JackLibrary.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>
#include <optional>

// The audio setup of an app that has none saved yet. A guitar or bass is one
// cable: input 1 alone feeds both sides of the processor, and outputs 1 and 2
// carry the result, so it is heard in both ears. Where a JACK server (or
// PipeWire's JACK) is running, the app joins its graph at the player's
// hardware; elsewhere it opens the default device, as JUCE's wrapper always
// did. A setup the person has saved is never touched, so a stereo pair chosen
// in the audio settings stays a stereo pair.
namespace FirstStartDevices
{
// The period the app asks of PipeWire's graph while it plays there, at the
// graph's own rate: 2.7 ms at 48 kHz, short enough for a player not to hear
// it, long enough for a desktop's graph to run without dropouts.
constexpr int pipeWirePeriod = 128;

// Input 1, outputs 1 and 2, on whatever device the wrapper opens by default.
juce::AudioDeviceManager::AudioDeviceSetup guitarChannels();

// The device setup (for the device type "JACK") that joins GRAPH at its
// hardware. JUCE's JACK device is named after clients: its inputs come from
// one client's output ports, its outputs go to another's (or the same one's)
// input ports, channel N to the client's Nth port. The input is the client of
// the graph's first physical audio capture port, with that port alone
// connected; the output the client of the first physical audio playback port,
// with its first two physical playback ports connected. Never another
// application, a monitor or a MIDI port: in a graph without a physical
// capture port, the app's inputs are there but connected to nothing (they
// take the playback client's ports' names, or there are none when that
// client gives out no signal). In PipeWire's graph it asks for
// pipeWirePeriod frames (JUCE's JACK device asks PipeWire for the buffer
// size chosen); a JACK server's period is left as it is. Empty when the
// graph has no physical playback port.
std::unique_ptr<juce::XmlElement> jackSetup (const JackLibrary::Graph& graph);

// Writes jackSetup into SETTINGS under "audioSetup", where the wrapper reads
// its saved setup, unless the settings already hold one or GRAPH is empty
// (no server answered). The device manager then restores it like any saved
// setup, and keeps it. Returns whether it did.
bool chooseJackWhenRunning (juce::PropertySet& settings, const std::optional<JackLibrary::Graph>& graph);
} // namespace FirstStartDevices
