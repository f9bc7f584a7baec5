#include "FakeAudioServer.h"
#include "standalone/audio/FirstStartDevices.h"

#include <gtest/gtest.h>

namespace
{
juce::BigInteger channels (const char* bits)
{
    juce::BigInteger set;
    set.parseString (bits, 2);
    return set;
}

// A device manager as the wrapper sets it up, offering only TYPES.
struct Devices
{
    explicit Devices (std::initializer_list<juce::String> types)
    {
        for (const auto& type : types)
        {
            auto server = std::make_unique<FakeAudioServer> (type);
            servers.push_back (server.get());
            manager.addAudioDeviceType (std::move (server));
        }
    }

    FakeAudioServer::Device* device() { return dynamic_cast<FakeAudioServer::Device*> (manager.getCurrentAudioDevice()); }

    juce::AudioDeviceManager manager;
    std::vector<FakeAudioServer*> servers;
};

// A graph of full port names, each list in the server's order.
JackLibrary::Graph graph (juce::StringArray outputs, juce::StringArray inputs, juce::StringArray physicalCapture,
                          juce::StringArray physicalPlayback)
{
    return { std::move (outputs), std::move (inputs), std::move (physicalCapture), std::move (physicalPlayback) };
}

struct Chosen
{
    juce::String input, inputChannels, output, outputChannels;
};

Chosen chosenIn (const JackLibrary::Graph& graph)
{
    const auto setup = FirstStartDevices::jackSetup (graph);
    if (setup == nullptr)
        return { "(none)", {}, "(none)", {} };

    EXPECT_EQ (setup->getStringAttribute ("deviceType"), "JACK");
    return { setup->getStringAttribute ("audioInputDeviceName"), setup->getStringAttribute ("audioDeviceInChans"),
             setup->getStringAttribute ("audioOutputDeviceName"), setup->getStringAttribute ("audioDeviceOutChans") };
}
} // namespace

TEST (FirstStartDevices, JoinsARunningServerWithInput1AloneAndBothOutputs)
{
    juce::PropertySet settings;
    FakeAudioServer jack;

    ASSERT_TRUE (FirstStartDevices::chooseJackWhenRunning (settings, jack.look()));
    const auto saved = settings.getXmlValue ("audioSetup");
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("deviceType"), "JACK");
    EXPECT_EQ (saved->getStringAttribute ("audioInputDeviceName"), "system");
    EXPECT_EQ (saved->getStringAttribute ("audioOutputDeviceName"), "system");

    // The wrapper restores it as any saved setup: a guitar in input 1 is
    // heard in both ears.
    Devices devices { "ALSA", "JACK" };
    devices.manager.initialise (2, 2, saved.get(), true);
    ASSERT_NE (devices.device(), nullptr);
    EXPECT_EQ (devices.device()->getTypeName(), "JACK");
    EXPECT_EQ (devices.device()->openedInputs, channels ("1"));
    EXPECT_EQ (devices.device()->openedOutputs, channels ("11"));
}

TEST (FirstStartDevices, ASavedSetupIsKeptAsSaved)
{
    // A stereo pair chosen in the audio settings, on the default device.
    juce::XmlElement stereo ("DEVICESETUP");
    stereo.setAttribute ("deviceType", "ALSA");
    stereo.setAttribute ("audioInputDeviceName", "system");
    stereo.setAttribute ("audioOutputDeviceName", "system");
    stereo.setAttribute ("audioDeviceInChans", "11");
    stereo.setAttribute ("audioDeviceOutChans", "11");

    juce::PropertySet settings;
    settings.setValue ("audioSetup", &stereo);
    const auto before = settings.getValue ("audioSetup");

    FakeAudioServer jack;
    EXPECT_FALSE (FirstStartDevices::chooseJackWhenRunning (settings, jack.look()));
    EXPECT_EQ (settings.getValue ("audioSetup"), before);

    Devices devices { "ALSA", "JACK" };
    devices.manager.initialise (2, 2, settings.getXmlValue ("audioSetup").get(), true, {}, nullptr);
    ASSERT_NE (devices.device(), nullptr);
    EXPECT_EQ (devices.device()->getTypeName(), "ALSA");
    EXPECT_EQ (devices.device()->openedInputs, channels ("11"));
}

TEST (FirstStartDevices, WithoutAServerNothingIsChosen)
{
    FakeAudioServer stopped;
    stopped.running = false;
    FakeAudioServer empty;
    empty.clients.clear();

    for (auto* jack : { &stopped, &empty })
    {
        juce::PropertySet settings;
        // What the wrapper leaves when it played its default device: an empty value.
        settings.setValue ("audioSetup", static_cast<const juce::XmlElement*> (nullptr));

        EXPECT_FALSE (FirstStartDevices::chooseJackWhenRunning (settings, jack->look()));
        EXPECT_EQ (settings.getXmlValue ("audioSetup"), nullptr);
    }

    // The same empty value with a server running is no saved setup: the app joins.
    juce::PropertySet settings;
    settings.setValue ("audioSetup", static_cast<const juce::XmlElement*> (nullptr));
    FakeAudioServer jack;
    EXPECT_TRUE (FirstStartDevices::chooseJackWhenRunning (settings, jack.look()));
}

TEST (FirstStartDevices, TheDefaultDeviceOpensInput1AloneAndBothOutputs)
{
    Devices devices { "ALSA" };
    devices.servers.front()->clients = { "default" };
    const auto guitar = FirstStartDevices::guitarChannels();

    // As the wrapper does with no saved setup: the default device, these channels.
    devices.manager.initialise (2, 2, nullptr, true, {}, &guitar);
    ASSERT_NE (devices.device(), nullptr);
    EXPECT_EQ (devices.device()->openedInputs, channels ("1"));
    EXPECT_EQ (devices.device()->openedOutputs, channels ("11"));
    // Not a choice of the person's: the next start looks for a server again.
    EXPECT_EQ (devices.manager.createStateXml(), nullptr);
}

// On jackd a browser and a MIDI bridge were there before the app: JUCE lists
// them first, but the app takes the sound card.
TEST (FirstStartDevices, TakesTheHardwareNotWhateverIsListedFirst)
{
    const auto jackd = graph ({ "Firefox:out_1", "Firefox:out_2", "a2j:midi_out", "system:capture_1", "system:capture_2" },
                              { "a2j:midi_in", "Firefox:in_1", "system:playback_1", "system:playback_2" },
                              { "system:capture_1", "system:capture_2" }, { "system:playback_1", "system:playback_2" });
    const auto chosen = chosenIn (jackd);
    EXPECT_EQ (chosen.input, "system");
    EXPECT_EQ (chosen.inputChannels, "1") << "capture_1 alone";
    EXPECT_EQ (chosen.output, "system");
    EXPECT_EQ (chosen.outputChannels, "11");
}

TEST (FirstStartDevices, CountsTheChannelsAsJuceDoesAmongTheClientsPorts)
{
    // The sound card's client also has a MIDI port, listed first: JUCE's
    // device numbers every port of the client, so capture_1 is channel 2.
    const auto withMidi = graph ({ "system:midi_capture_1", "system:capture_1", "system:capture_2" },
                                 { "system:midi_playback_1", "system:playback_1", "system:playback_2" },
                                 { "system:capture_1", "system:capture_2" }, { "system:playback_1", "system:playback_2" });
    const auto chosen = chosenIn (withMidi);
    EXPECT_EQ (chosen.inputChannels, "10");
    EXPECT_EQ (chosen.outputChannels, "110");
}

// PipeWire: a null sink's playback ports are physical, its monitors are not,
// and a virtual source has no physical capture port: input 1 is left for the
// person to connect, never fed by the browser or a monitor.
TEST (FirstStartDevices, OnAGraphWithoutCaptureHardwareInput1StaysUnconnected)
{
    const auto pipewire = graph ({ "Firefox:output_FL", "Firefox:output_FR", "Null Sink:monitor_FL", "Null Sink:monitor_FR",
                                   "Null Source:capture_FL", "Null Source:capture_FR", "Midi-Bridge:out" },
                                 { "Null Sink:playback_FL", "Null Sink:playback_FR", "Null Source:input_FL", "Null Source:input_FR" },
                                 {}, { "Null Sink:playback_FL", "Null Sink:playback_FR", "Null Source:input_FL", "Null Source:input_FR" });
    const auto chosen = chosenIn (pipewire);
    EXPECT_EQ (chosen.output, "Null Sink");
    EXPECT_EQ (chosen.outputChannels, "11");
    EXPECT_EQ (chosen.input, "Null Sink") << "the ports are there, named after the monitors";
    EXPECT_EQ (chosen.inputChannels, "0") << "and none of them is connected";

    // A playback client that gives out nothing: the app has no inputs to name.
    const auto bare = graph ({ "Firefox:out_1" }, { "card:playback_1", "card:playback_2" }, {}, { "card:playback_1", "card:playback_2" });
    EXPECT_EQ (chosenIn (bare).input, "");
    EXPECT_EQ (chosenIn (bare).output, "card");
}

TEST (FirstStartDevices, AGraphWithCaptureButNoPlaybackHardwareIsNotJoined)
{
    const auto captureOnly = graph ({ "system:capture_1", "system:capture_2", "Firefox:out_1" }, { "Firefox:in_1" },
                                    { "system:capture_1", "system:capture_2" }, {});
    EXPECT_EQ (FirstStartDevices::jackSetup (captureOnly), nullptr);

    juce::PropertySet settings;
    EXPECT_FALSE (FirstStartDevices::chooseJackWhenRunning (settings, captureOnly));
    EXPECT_EQ (settings.getXmlValue ("audioSetup"), nullptr);
}

TEST (FirstStartDevices, BothOutputsGoToOneClient)
{
    // The first two physical playback ports belong to two cards: the app's
    // output is one client, so it takes the first card's port alone.
    const auto twoCards = graph ({ "cardA:capture_1" }, { "cardA:playback_1", "cardB:playback_1", "cardB:playback_2" },
                                 { "cardA:capture_1" }, { "cardA:playback_1", "cardB:playback_1", "cardB:playback_2" });
    const auto chosen = chosenIn (twoCards);
    EXPECT_EQ (chosen.output, "cardA");
    EXPECT_EQ (chosen.outputChannels, "1");
    EXPECT_EQ (chosen.input, "cardA");
}
