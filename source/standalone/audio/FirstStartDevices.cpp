#include "FirstStartDevices.h"

namespace FirstStartDevices
{
namespace
{
// The wrapper's own key for the saved device setup.
constexpr auto savedSetupKey = "audioSetup";

// As the device manager keeps channel sets in its saved setups: one digit a
// channel, channel 1 last.
constexpr auto input1Only = "1";
constexpr auto outputs1And2 = "11";

// The channel numbers (from 0) that PORTS have among their client's ports in
// ALL, as JUCE's JACK device counts them.
juce::BigInteger channelsOf (const juce::StringArray& ports, const juce::StringArray& all)
{
    juce::BigInteger channels;
    if (ports.isEmpty())
        return channels;

    const auto client = JackLibrary::clientOf (ports[0]);
    int index = 0;
    for (const auto& port : all)
    {
        if (JackLibrary::clientOf (port) != client)
            continue;
        if (ports.contains (port))
            channels.setBit (index);
        ++index;
    }
    return channels;
}

// The first COUNT of PORTS that belong to the client of the first of them.
juce::StringArray firstOfOneClient (const juce::StringArray& ports, int count)
{
    juce::StringArray chosen;
    for (const auto& port : ports)
        if (chosen.size() < count && JackLibrary::clientOf (port) == JackLibrary::clientOf (ports[0]))
            chosen.add (port);
    return chosen;
}

bool hasPortsOf (const juce::StringArray& ports, const juce::String& client)
{
    for (const auto& port : ports)
        if (JackLibrary::clientOf (port) == client)
            return true;
    return false;
}
} // namespace

juce::AudioDeviceManager::AudioDeviceSetup guitarChannels()
{
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.inputChannels.parseString (input1Only, 2);
    setup.outputChannels.parseString (outputs1And2, 2);
    setup.useDefaultInputChannels = false;
    setup.useDefaultOutputChannels = false;
    return setup;
}

std::unique_ptr<juce::XmlElement> jackSetup (const JackLibrary::Graph& graph)
{
    if (graph.physicalPlayback.isEmpty())
        return nullptr;

    const auto playback = firstOfOneClient (graph.physicalPlayback, 2);
    const auto capture = firstOfOneClient (graph.physicalCapture, 1);
    const auto outputClient = JackLibrary::clientOf (playback[0]);

    // Without hardware to listen to, the inputs are the playback client's
    // (its monitors, say), none of them connected: the ports are there for
    // the person to connect.
    const auto inputClient = ! capture.isEmpty()                    ? JackLibrary::clientOf (capture[0])
                             : hasPortsOf (graph.outputs, outputClient) ? outputClient
                                                                        : juce::String();

    auto setup = std::make_unique<juce::XmlElement> ("DEVICESETUP");
    setup->setAttribute ("deviceType", "JACK");
    setup->setAttribute ("audioInputDeviceName", inputClient);
    setup->setAttribute ("audioOutputDeviceName", outputClient);
    setup->setAttribute ("audioDeviceInChans", channelsOf (capture, graph.outputs).toString (2));
    setup->setAttribute ("audioDeviceOutChans", channelsOf (playback, graph.inputs).toString (2));
    if (graph.isPipeWire)
        setup->setAttribute ("audioDeviceBufferSize", pipeWirePeriod);
    return setup;
}

bool chooseJackWhenRunning (juce::PropertySet& settings, const std::optional<JackLibrary::Graph>& graph)
{
    // The wrapper stores an empty value when the device it played was its
    // default rather than a chosen one: that is no saved setup either.
    if (settings.getXmlValue (savedSetupKey) != nullptr || ! graph.has_value())
        return false;

    const auto setup = jackSetup (*graph);
    if (setup == nullptr)
        return false;

    settings.setValue (savedSetupKey, setup.get());
    return true;
}
} // namespace FirstStartDevices
