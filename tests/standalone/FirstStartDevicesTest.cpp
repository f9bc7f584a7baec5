#include "FakeAudioServer.h"
#include "standalone/FirstStartDevices.h"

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
} // namespace

TEST (FirstStartDevices, JoinsARunningServerWithInput1AloneAndBothOutputs)
{
    juce::PropertySet settings;
    FakeAudioServer jack;

    ASSERT_TRUE (FirstStartDevices::chooseJackWhenRunning (settings, jack));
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
    EXPECT_FALSE (FirstStartDevices::chooseJackWhenRunning (settings, jack));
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

        EXPECT_FALSE (FirstStartDevices::chooseJackWhenRunning (settings, *jack));
        EXPECT_EQ (settings.getXmlValue ("audioSetup"), nullptr);
    }

    // The same empty value with a server running is no saved setup: the app joins.
    juce::PropertySet settings;
    settings.setValue ("audioSetup", static_cast<const juce::XmlElement*> (nullptr));
    FakeAudioServer jack;
    EXPECT_TRUE (FirstStartDevices::chooseJackWhenRunning (settings, jack));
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
