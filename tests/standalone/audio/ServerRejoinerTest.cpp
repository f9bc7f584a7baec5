#include "FakeAudioServer.h"
#include "standalone/audio/FirstStartDevices.h"
#include "standalone/audio/ServerRejoiner.h"

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace juce::detail
{
// JUCE's own step of the Linux message loop (its plug-in wrappers use it);
// the tests have no other way to let timers fire.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace
{
// Runs the message loop until DONE or MILLISECONDS have passed; returns DONE.
template <typename Condition>
bool runMessageLoopUntil (Condition&& done, int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    while (! done() && juce::Time::getMillisecondCounter() < end)
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    return done();
}

// The app's device manager with a default device type ("ALSA") and a JACK
// server, and a saved setup for the server's "system" client, input 1 alone.
struct App
{
    explicit App (bool serverRunningAtStart = true)
    {
        auto alsaType = std::make_unique<FakeAudioServer> ("ALSA");
        alsaType->clients = { "default" };
        alsa = alsaType.get();
        auto jackType = std::make_unique<FakeAudioServer> ("JACK");
        jack = jackType.get();
        devices.addAudioDeviceType (std::move (alsaType));
        devices.addAudioDeviceType (std::move (jackType));

        juce::PropertySet settings;
        FakeAudioServer scan;
        FirstStartDevices::chooseJackWhenRunning (settings, scan.look());
        saved = settings.getXmlValue ("audioSetup");

        jack->running = serverRunningAtStart;
        devices.initialise (2, 2, saved.get(), true);
    }

    juce::AudioIODevice* device() { return devices.getCurrentAudioDevice(); }
    bool playsTheSavedSetup()
    {
        auto* current = dynamic_cast<FakeAudioServer::Device*> (device());
        juce::BigInteger input1, outputs1And2;
        input1.parseString ("1", 2);
        outputs1And2.parseString ("11", 2);
        return current != nullptr && current->isOpen() && current->getTypeName() == "JACK" && current->openedInputs == input1
               && current->openedOutputs == outputs1And2;
    }
    juce::String savedNow() { return devices.createStateXml()->toString(); }

    // What the rejoiner writes into the settings.
    juce::String savedBy (ServerRejoiner& rejoiner)
    {
        juce::PropertySet settings;
        rejoiner.writeSavedSetup (settings);
        return settings.getXmlValue ("audioSetup")->toString();
    }

    ServerRejoiner::Look look()
    {
        return [server = jack] { return server->look(); };
    }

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
    ServerRejoiner rejoiner (app.devices, 2, 2, app.look());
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
    ServerRejoiner rejoiner (app.devices, 2, 2, app.look());
    const auto savedBefore = app.savedNow();

    app.jack->stopServer();
    ASSERT_FALSE (app.device()->isOpen());

    for (int look = 0; look < 3; ++look)
        EXPECT_FALSE (rejoiner.rejoinIfServerBack());
    EXPECT_EQ (app.savedNow(), savedBefore) << "the saved setup outlives the server";

    // A server that has just started gets one look's time to settle.
    app.jack->running = true;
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
    ServerRejoiner rejoiner (app.devices, 2, 2, app.look());
    app.jack->stopServer();
    app.jack->running = true;

    EXPECT_FALSE (rejoiner.rejoinIfServerBack());
    EXPECT_TRUE (rejoiner.rejoinIfServerBack());
    EXPECT_TRUE (app.playsTheSavedSetup());
}

TEST (ServerRejoiner, TriesAgainWhenNotAllChannelsConnect)
{
    App app;
    ServerRejoiner rejoiner (app.devices, 2, 2, app.look());
    const auto savedBefore = app.savedNow();
    app.jack->stopServer();

    app.jack->running = true;
    app.jack->connectionsToRefuse = 1;
    EXPECT_FALSE (rejoiner.rejoinIfServerBack());
    EXPECT_FALSE (rejoiner.rejoinIfServerBack()) << "output 1 did not connect";
    EXPECT_FALSE (app.playsTheSavedSetup());

    EXPECT_TRUE (rejoiner.rejoinIfServerBack()) << "the very next look tries again";
    EXPECT_TRUE (app.playsTheSavedSetup());
    EXPECT_EQ (app.savedNow(), savedBefore) << "the half-connected attempt is not what stays saved";
    EXPECT_EQ (app.savedBy (rejoiner), savedBefore);
}

TEST (ServerRejoiner, TakesTheServerBackFromTheDefaultDevice)
{
    // Started while the server was away: the wrapper fell back to the default
    // device for the run and kept the saved setup.
    App app (false);
    ASSERT_NE (app.device(), nullptr);
    EXPECT_EQ (app.device()->getTypeName(), "ALSA");
    EXPECT_EQ (app.devices.createStateXml()->getStringAttribute ("deviceType"), "JACK");

    ServerRejoiner rejoiner (app.devices, 2, 2, app.look());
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
    app.devices.initialise (2, 2, &chosen, false);
    ASSERT_EQ (app.device()->getTypeName(), "ALSA");

    ServerRejoiner rejoiner (app.devices, 2, 2, app.look());
    app.alsa->stopServer();
    const auto scans = app.jack->scans;

    for (int look = 0; look < 3; ++look)
        EXPECT_FALSE (rejoiner.rejoinIfServerBack());
    EXPECT_EQ (app.jack->scans, scans);
    EXPECT_EQ (app.device()->getTypeName(), "ALSA");
}

TEST (ServerRejoiner, AServerGoneBetweenTwoLooksNeedsTwoLooksAgain)
{
    // Up, down, up: the look before it went away does not count.
    App app;
    ServerRejoiner rejoiner (app.devices, 2, 2, app.look());
    app.jack->stopServer();

    app.jack->running = true;
    EXPECT_FALSE (rejoiner.rejoinIfServerBack());
    app.jack->running = false;
    EXPECT_FALSE (rejoiner.rejoinIfServerBack());
    app.jack->running = true;
    EXPECT_FALSE (rejoiner.rejoinIfServerBack()) << "one look at a server that has just started again";
    EXPECT_TRUE (rejoiner.rejoinIfServerBack());
    EXPECT_TRUE (app.playsTheSavedSetup());
}

TEST (ServerRejoiner, ThePersonsChoiceOfAnotherTypeStandsEvenWhenItFails)
{
    App app;
    ServerRejoiner rejoiner (app.devices, 2, 2, app.look());
    const auto savedBefore = app.savedNow();
    app.jack->stopServer();

    // In the settings dialog the person picks ALSA, whose card JACK holds.
    app.alsa->running = false;
    app.devices.setCurrentAudioDeviceType ("ALSA", true);
    ASSERT_EQ (app.devices.getCurrentAudioDeviceType(), "ALSA");
    ASSERT_EQ (app.savedNow(), savedBefore) << "a failed open leaves the saved setup as it was";

    app.jack->running = true;
    for (int look = 0; look < 4; ++look)
        EXPECT_FALSE (rejoiner.rejoinIfServerBack());
    EXPECT_EQ (app.devices.getCurrentAudioDeviceType(), "ALSA") << "the dialog is not flipped back";

    // The person picks JACK again: it plays, and the rejoiner serves it again.
    app.devices.setCurrentAudioDeviceType ("JACK", true);
    ASSERT_TRUE (app.playsTheSavedSetup());
    app.jack->stopServer();
    app.jack->running = true;
    EXPECT_FALSE (rejoiner.rejoinIfServerBack());
    EXPECT_TRUE (rejoiner.rejoinIfServerBack());
    EXPECT_TRUE (app.playsTheSavedSetup());
}

TEST (ServerRejoiner, ThePersonsChoiceOfAnotherDeviceStandsEvenWhenItFails)
{
    App app;
    ServerRejoiner rejoiner (app.devices, 2, 2, app.look());

    // Another JACK client, which is not there (or will not open).
    auto setup = app.devices.getAudioDeviceSetup();
    setup.outputDeviceName = "a client that has gone";
    EXPECT_NE (app.devices.setAudioDeviceSetup (setup, true), juce::String());

    for (int look = 0; look < 4; ++look)
        EXPECT_FALSE (rejoiner.rejoinIfServerBack());
    EXPECT_EQ (app.device(), nullptr);
}

TEST (ServerRejoiner, MoreConnectionsThanSavedCountAsRejoined)
{
    // A patchbay (or session manager) also connects input 2 whenever the app appears.
    App app;
    ServerRejoiner rejoiner (app.devices, 2, 2, app.look());
    const auto savedBefore = app.savedNow();
    app.jack->stopServer();
    app.jack->running = true;
    app.jack->patchbayConnectsInput2 = true;

    EXPECT_FALSE (rejoiner.rejoinIfServerBack());
    EXPECT_TRUE (rejoiner.rejoinIfServerBack());
    auto* device = app.device();
    ASSERT_TRUE (device != nullptr && device->isOpen());
    EXPECT_EQ (device->getActiveInputChannels().toString (2), "11");

    const auto scans = app.jack->scans;
    for (int look = 0; look < 3; ++look)
        EXPECT_FALSE (rejoiner.rejoinIfServerBack());
    EXPECT_EQ (app.device(), device) << "no closing and opening again";
    EXPECT_EQ (app.jack->scans, scans);
    EXPECT_EQ (app.savedBy (rejoiner), savedBefore) << "the saved setup stays input 1 alone";
}

TEST (ServerRejoiner, TheThirdPartialTryIsKeptAndTheSavedSetupStaysOnDisk)
{
    App app;
    ServerRejoiner rejoiner (app.devices, 2, 2, app.look());
    const auto savedBefore = app.savedNow();
    app.jack->stopServer();
    app.jack->running = true;
    app.jack->connectionsToRefuse = 1000; // output 1 never connects

    const juce::TemporaryFile file (".settings");
    juce::PropertiesFile settings (file.getFile(), {});

    EXPECT_FALSE (rejoiner.rejoinIfServerBack()) << "the first look only notes the server";
    const auto opensBefore = app.jack->opens;
    bool rejoined = false;
    for (int look = 0; look < 10 && ! rejoined; ++look)
    {
        // Each try is judged at the next look, and closed for another if short.
        rejoined = rejoiner.rejoinIfServerBack();
        rejoiner.writeSavedSetup (settings);
        ASSERT_TRUE (settings.save());
    }
    EXPECT_TRUE (rejoined);
    EXPECT_EQ (app.jack->opens - opensBefore, ServerRejoiner::partialTriesKept) << "the third partial try is kept";
    ASSERT_TRUE (app.device() != nullptr && app.device()->isOpen());
    EXPECT_EQ (app.device()->getActiveOutputChannels().toString (2), "10");
    EXPECT_NE (app.savedNow(), savedBefore) << "the device manager took the partial channels";

    const auto scans = app.jack->scans;
    EXPECT_FALSE (rejoiner.rejoinIfServerBack());
    EXPECT_EQ (app.jack->scans, scans) << "kept: no more tries";

    rejoiner.writeSavedSetup (settings);
    ASSERT_TRUE (settings.save());
    juce::PropertiesFile reread (file.getFile(), {});
    const auto onDisk = reread.getXmlValue ("audioSetup");
    ASSERT_NE (onDisk, nullptr);
    EXPECT_EQ (onDisk->toString(), savedBefore) << "the saved setup stays as saved on disk";

    // The server goes again and comes back whole: the saved setup is what rejoins.
    app.jack->stopServer();
    app.jack->running = true;
    app.jack->connectionsToRefuse = 0;
    EXPECT_FALSE (rejoiner.rejoinIfServerBack());
    EXPECT_TRUE (rejoiner.rejoinIfServerBack());
    EXPECT_TRUE (app.playsTheSavedSetup());
}

TEST (ServerRejoiner, BacksOffAfterThirtyLooksWithoutTheServer)
{
    App app;
    ServerRejoiner rejoiner (app.devices, 2, 2, app.look());
    app.jack->stopServer();

    for (int look = 0; look < ServerRejoiner::looksBeforeSlowingDown; ++look)
    {
        EXPECT_EQ (rejoiner.millisecondsToNextLook(), ServerRejoiner::intervalMilliseconds) << "look " << look;
        EXPECT_FALSE (rejoiner.rejoinIfServerBack());
    }
    EXPECT_EQ (rejoiner.millisecondsToNextLook(), ServerRejoiner::slowIntervalMilliseconds);
    EXPECT_EQ (ServerRejoiner::slowIntervalMilliseconds, 5000);
    EXPECT_EQ (ServerRejoiner::intervalMilliseconds * ServerRejoiner::looksBeforeSlowingDown, 30000);

    // A server without the saved client is no better than none.
    app.jack->clients = { "another application" };
    app.jack->running = true;
    EXPECT_FALSE (rejoiner.rejoinIfServerBack());
    EXPECT_EQ (rejoiner.millisecondsToNextLook(), ServerRejoiner::slowIntervalMilliseconds);

    app.jack->clients = { "system" };
    EXPECT_FALSE (rejoiner.rejoinIfServerBack());
    EXPECT_EQ (rejoiner.millisecondsToNextLook(), ServerRejoiner::intervalMilliseconds);
    EXPECT_TRUE (rejoiner.rejoinIfServerBack());
}

TEST (ServerRejoiner, ItsTimerLooksByItself)
{
    App app;
    ServerRejoiner rejoiner (app.devices, 2, 2, app.look());
    app.jack->stopServer();
    app.jack->running = true;

    // Two looks a second apart, on the message loop alone.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return app.playsTheSavedSetup(); }, 4000));
}

TEST (ServerRejoiner, ALookThatHangsLeavesTheWindowAnswering)
{
    App app;
    // A server that takes 3 s to answer; the look shares nothing with the test
    // that it could outlive.
    auto hanging = std::make_shared<std::atomic<int>> (0);
    ServerRejoiner rejoiner (app.devices, 2, 2, [hanging]
    {
        ++*hanging;
        std::this_thread::sleep_for (std::chrono::seconds (3));
        return std::optional<JackLibrary::Graph>();
    });
    app.jack->stopServer();

    // The first look starts after a second; for the next 1.5 s the message
    // thread answers as always.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return hanging->load() > 0; }, 3000));
    double slowest = 0.0;
    const auto end = juce::Time::getMillisecondCounterHiRes() + 1500.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        auto answered = std::make_shared<bool> (false);
        const auto asked = juce::Time::getMillisecondCounterHiRes();
        juce::MessageManager::callAsync ([answered] { *answered = true; });
        runMessageLoopUntil ([&] { return *answered; }, 5000);
        slowest = juce::jmax (slowest, juce::Time::getMillisecondCounterHiRes() - asked);
        runMessageLoopUntil ([] { return false; }, 20);
    }

    EXPECT_LT (slowest, 100.0) << "the message thread waited " << slowest << " ms";
    EXPECT_EQ (hanging->load(), 1) << "one look at a time";
}

TEST (ServerRejoiner, QuittingWhileALookHangsDoesNotWaitForIt)
{
    App app;
    app.jack->stopServer();

    // A server that answers nobody until the test lets it, ten seconds on at
    // the latest: a quit that waited for it would take that long.
    struct Hang
    {
        std::mutex mutex;
        std::condition_variable released;
        bool over = false;
        std::atomic<bool> looking { false };

        void release()
        {
            {
                const std::lock_guard lock (mutex);
                over = true;
            }
            released.notify_all();
        }
    };
    auto hang = std::make_shared<Hang>();
    auto rejoiner = std::make_unique<ServerRejoiner> (app.devices, 2, 2, [hang]
    {
        hang->looking = true;
        std::unique_lock lock (hang->mutex);
        hang->released.wait_for (lock, std::chrono::seconds (10), [&] { return hang->over; });
        return std::optional<JackLibrary::Graph>();
    });

    ASSERT_TRUE (runMessageLoopUntil ([&] { return hang->looking.load(); }, 3000));

    const auto quitting = juce::Time::getMillisecondCounterHiRes();
    rejoiner = nullptr;
    const auto quitTook = juce::Time::getMillisecondCounterHiRes() - quitting;
    hang->release();

    EXPECT_LT (quitTook, 2000.0) << "the quit waited " << quitTook << " ms for the hung look";
}

// The device manager's JACK type scans the graph with a client of its own,
// on the message thread: it does so at a rejoin only when the saved clients
// are not among those it knows.
TEST (ServerRejoiner, ScansForTheSavedClientsOnlyWhenTheTypeDoesNotKnowThem)
{
    for (const auto typeScannedWhileAway : { false, true })
    {
        SCOPED_TRACE (typeScannedWhileAway ? "the type scanned while the server was away" : "the type knows the clients");
        App app;
        ServerRejoiner rejoiner (app.devices, 2, 2, app.look());
        app.jack->stopServer();
        if (typeScannedWhileAway)
            app.jack->scanForDevices();
        app.jack->running = true;

        const auto before = app.jack->scans;
        EXPECT_FALSE (rejoiner.rejoinIfServerBack());
        EXPECT_TRUE (rejoiner.rejoinIfServerBack());
        EXPECT_TRUE (app.playsTheSavedSetup());
        EXPECT_EQ (app.jack->scans - before, typeScannedWhileAway ? 3 : 2) << "two looks, and a scan only where needed";
    }
}
