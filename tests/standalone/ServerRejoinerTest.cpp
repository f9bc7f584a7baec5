/*
 * Checks ServerRejoiner, which is polled through rejoinIfServerBack and reopens the saved JACK
 * setup once the server returns after the device manager has lost it. The App fixture adds a fake
 * ALSA type and a fake JACK type to a real device manager, saves a first-start JACK setup, and
 * initialises from it. Each test therefore begins either playing that setup or, with the server
 * down, playing the ALSA fallback. Each call is one look: a returned server is rejoined only on
 * the look after the first one that sees it, and the manager's saved state must come through
 * unchanged.
 */
#include "FakeAudioServer.h"
#include "standalone/FirstStartDevices.h"
#include "standalone/ServerRejoiner.h"

#include <gtest/gtest.h>

namespace
{
// The app's device manager with a default device type ("ALSA") and a JACK
// server, and a saved setup for the server's "system" client, input 1 alone.
struct App
{
    // With serverRunningAtStart false, initialise's last argument lets the manager fall back to
    // the first type's default device while it keeps the JACK setup as the saved one.
    explicit App (bool serverRunningAtStart = true)
    {
        auto alsaType = std::make_unique<FakeAudioServer> ("ALSA");
        alsaType->clients = { "default" };
        // Raw pointers are taken before the unique_ptrs move into the manager, which owns the
        // types from then on; ALSA gets a "default" client so that a fallback has something to
        // open.
        alsa = alsaType.get();
        auto jackType = std::make_unique<FakeAudioServer> ("JACK");
        jack = jackType.get();
        devices.addAudioDeviceType (std::move (alsaType));
        devices.addAudioDeviceType (std::move (jackType));

        juce::PropertySet settings;
        FakeAudioServer scan;
        // The setup is chosen from a separate running fake, so it names JACK whatever the jack
        // type's running flag is set to next.
        FirstStartDevices::chooseJackWhenRunning (settings, scan);
        saved = settings.getXmlValue ("audioSetup");

        jack->running = serverRunningAtStart;
        devices.initialise (2, 2, saved.get(), true);
    }

    juce::AudioIODevice* device() { return devices.getCurrentAudioDevice(); }
    bool playsTheSavedSetup()
    {
        // dynamic_cast yields null when no fake device is current; parseString in base 2 reads "1"
        // as channel 1 alone and "11" as channels 1 and 2.
        auto* current = dynamic_cast<FakeAudioServer::Device*> (device());
        juce::BigInteger input1, outputs1And2;
        input1.parseString ("1", 2);
        outputs1And2.parseString ("11", 2);
        return current != nullptr && current->isOpen() && current->getTypeName() == "JACK" && current->openedInputs == input1
               && current->openedOutputs == outputs1And2;
    }
    juce::String savedNow() { return devices.createStateXml()->toString(); }

    juce::AudioDeviceManager devices;
    FakeAudioServer* alsa = nullptr;
    FakeAudioServer* jack = nullptr;
    std::unique_ptr<juce::XmlElement> saved;
};
} // namespace

TEST (ServerRejoiner, LeavesADevicePlayingAsSavedAlone)
{
    App app;
    ASSERT_TRUE (app.playsTheSavedSetup());
    ServerRejoiner rejoiner (app.devices, 2, 2);
    // Taken after the rejoiner is built, so only scans made by the looks could change it.
    const auto scans = app.jack->scans;
    auto* device = app.device();

    for (int look = 0; look < 3; ++look)
        EXPECT_FALSE (rejoiner.rejoinIfServerBack());

    EXPECT_EQ (app.device(), device);
    EXPECT_EQ (app.jack->scans, scans) << "no scanning for a server the app is playing through";
}

TEST (ServerRejoiner, WaitsForTheServerAndRejoinsWithTheSavedSetup)
{
    App app;
    ServerRejoiner rejoiner (app.devices, 2, 2);
    const auto savedBefore = app.savedNow();

    // Stopping the fake server closes the open device, as the assertion below requires.
    app.jack->stopServer();
    ASSERT_FALSE (app.device()->isOpen());

    for (int look = 0; look < 3; ++look)
        EXPECT_FALSE (rejoiner.rejoinIfServerBack());
    EXPECT_EQ (app.savedNow(), savedBefore) << "the saved setup outlives the server";

    // A server that has just started gets one look's time to settle.
    app.jack->running = true;
    // The first look that finds the server running only notes it; the second one reopens the
    // device.
    EXPECT_FALSE (rejoiner.rejoinIfServerBack());
    EXPECT_TRUE (rejoiner.rejoinIfServerBack());
    EXPECT_TRUE (app.playsTheSavedSetup());
    EXPECT_EQ (app.savedNow(), savedBefore);
    EXPECT_FALSE (rejoiner.rejoinIfServerBack());
}

TEST (ServerRejoiner, LeavesADeviceJustClosedForOneLook)
{
    // JACK's own thread closes the device; the first look only notes the
    // server, even one that is back at once.
    App app;
    ServerRejoiner rejoiner (app.devices, 2, 2);
    app.jack->stopServer();
    app.jack->running = true;

    // The rejoiner never saw the server away, yet it still waits one look before reopening.
    EXPECT_FALSE (rejoiner.rejoinIfServerBack());
    EXPECT_TRUE (rejoiner.rejoinIfServerBack());
    EXPECT_TRUE (app.playsTheSavedSetup());
}

TEST (ServerRejoiner, TriesAgainWhenNotAllChannelsConnect)
{
    App app;
    ServerRejoiner rejoiner (app.devices, 2, 2);
    const auto savedBefore = app.savedNow();
    app.jack->stopServer();

    app.jack->running = true;
    app.jack->connectionsToRefuse = 1;
    EXPECT_FALSE (rejoiner.rejoinIfServerBack());
    // The second look opens the device, but with one connection refused it reports failure.
    EXPECT_FALSE (rejoiner.rejoinIfServerBack()) << "output 1 did not connect";
    EXPECT_FALSE (app.playsTheSavedSetup());

    // A failed attempt needs no further settle look before it is retried.
    EXPECT_TRUE (rejoiner.rejoinIfServerBack()) << "the very next look tries again";
    EXPECT_TRUE (app.playsTheSavedSetup());
    EXPECT_EQ (app.savedNow(), savedBefore) << "the half-connected attempt is not what stays saved";
}

TEST (ServerRejoiner, TakesTheServerBackFromTheDefaultDevice)
{
    // Started while the server was away: the wrapper fell back to the default
    // device for the run and kept the saved setup.
    App app (false);
    ASSERT_NE (app.device(), nullptr);
    EXPECT_EQ (app.device()->getTypeName(), "ALSA");
    EXPECT_EQ (app.devices.createStateXml()->getStringAttribute ("deviceType"), "JACK");

    ServerRejoiner rejoiner (app.devices, 2, 2);
    EXPECT_FALSE (rejoiner.rejoinIfServerBack());
    EXPECT_FALSE (rejoiner.rejoinIfServerBack());
    EXPECT_EQ (app.device()->getTypeName(), "ALSA");

    app.jack->running = true;
    EXPECT_FALSE (rejoiner.rejoinIfServerBack());
    EXPECT_TRUE (rejoiner.rejoinIfServerBack());
    EXPECT_TRUE (app.playsTheSavedSetup());
}

TEST (ServerRejoiner, OtherDevicesAreNotItsBusiness)
{
    App app;
    // The person chose the default device: that is the saved setup now.
    juce::XmlElement chosen ("DEVICESETUP");
    chosen.setAttribute ("deviceType", "ALSA");
    chosen.setAttribute ("audioInputDeviceName", "default");
    chosen.setAttribute ("audioOutputDeviceName", "default");
    app.devices.closeAudioDevice();
    // initialise with no fallback and an ALSA setup makes that setup the explicit, saved choice.
    app.devices.initialise (2, 2, &chosen, false);
    ASSERT_EQ (app.device()->getTypeName(), "ALSA");

    ServerRejoiner rejoiner (app.devices, 2, 2);
    // Losing the ALSA server is not a loss of JACK, so the looks must not scan JACK.
    app.alsa->stopServer();
    const auto scans = app.jack->scans;

    for (int look = 0; look < 3; ++look)
        EXPECT_FALSE (rejoiner.rejoinIfServerBack());
    EXPECT_EQ (app.jack->scans, scans);
    EXPECT_EQ (app.device()->getTypeName(), "ALSA");
}
