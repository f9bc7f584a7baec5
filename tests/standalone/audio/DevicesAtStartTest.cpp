/*
 * Checks DevicesAtStart::prepare, which runs before any device opens. It loads a libjack once and
 * looks at the JACK graph only when no audio setup is saved. For a running server it then saves a
 * JACK setup, with a buffer size of 128 asked on PipeWire's graph and 0 on a JACK server's. A look
 * that hangs is given up after a timeout, leaving nothing saved and returning input 1 alone for
 * the default device. Machine builds the Libjack from two counting lambdas.
 */
#include "FakeAudioServer.h"
#include "standalone/audio/DevicesAtStart.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace
{
// A libjack standing in for the machine's: counts what the start asks of it.
struct Machine
{
    // The first lambda is the load: it records whether the system server was asked for and answers
    // with the PipeWire flag. The second is the look, which reports the fake server's graph.
    DevicesAtStart::Libjack libjack()
    {
        return { [this] (bool askSystemServer)
                 {
                     ++loads;
                     // The OR keeps a true from any earlier call.
                     askedSystemServer = askedSystemServer || askSystemServer;
                     return pipeWire;
                 },
                 [this]
                 {
                     ++looks;
                     auto graph = server.look();
                     // An absent graph stays absent; a found graph is marked as PipeWire's or not,
                     // following the flag.
                     if (graph.has_value())
                         graph->isPipeWire = pipeWire;
                     return graph;
                 } };
    }

    FakeAudioServer server;
    bool pipeWire = false;
    // These are atomic because the hang test shows a look can still be running on another thread
    // when prepare returns.
    std::atomic<int> loads { 0 }, looks { 0 };
    std::atomic<bool> askedSystemServer { false };
};

juce::String savedType (juce::PropertySet& settings)
{
    const auto saved = settings.getXmlValue ("audioSetup");
    return saved != nullptr ? saved->getStringAttribute ("deviceType") : juce::String ("(nothing saved)");
}
} // namespace

// Which setups make the start look at a JACK graph: only none at all. A
// setup saved for JACK has the libjack that reaches a running server loaded;
// one saved for another type opens no JACK client.
TEST (DevicesAtStart, LooksAtTheGraphOnlyWhenNothingIsSaved)
{
    struct Case
    {
        const char* saved; // XML, or nothing saved
        bool looks, asksSystemServer;
    };
    // With nothing saved, prepare looks and asks for the system server; with a JACK setup it asks
    // for the system server but does not look; with an ALSA setup it does neither.
    const Case cases[] = {
        { nullptr, true, true },
        { "<DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"system\"/>", false, true },
        { "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"default\"/>", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.saved != nullptr ? c.saved : "nothing saved");
        Machine machine;
        juce::PropertySet settings;
        if (c.saved != nullptr)
            settings.setValue ("audioSetup", juce::parseXML (c.saved).get());
        // The raw value is compared, so any rewrite of a saved setup shows.
        const auto before = settings.getValue ("audioSetup");

        DevicesAtStart::prepare (settings, machine.libjack());

        EXPECT_EQ (machine.loads.load(), 1) << "the libjack is chosen once, before any device opens";
        EXPECT_EQ (machine.looks.load() > 0, c.looks);
        EXPECT_EQ (machine.askedSystemServer.load(), c.asksSystemServer);
        if (c.saved != nullptr)
            EXPECT_EQ (settings.getValue ("audioSetup"), before) << "a saved setup stands as saved";
        else
            EXPECT_EQ (savedType (settings), "JACK");
    }
}

TEST (DevicesAtStart, InPipeWiresGraphAsksForAShortPeriodAndOnAJackServerForNone)
{
    for (const auto pipeWire : { true, false })
    {
        Machine machine;
        machine.pipeWire = pipeWire;
        juce::PropertySet settings;
        DevicesAtStart::prepare (settings, machine.libjack());

        const auto saved = settings.getXmlValue ("audioSetup");
        ASSERT_NE (saved, nullptr);
        EXPECT_EQ (saved->getIntAttribute ("audioDeviceBufferSize"), pipeWire ? 128 : 0)
            << (pipeWire ? "PipeWire's graph" : "a JACK server's");
    }
}

// A wedged server answers nobody: the start goes on without it after the
// timeout, with nothing saved, so the default device opens.
TEST (DevicesAtStart, AHungServerHoldsTheStartUpOnlyUntilTheTimeout)
{
    struct Hang
    {
        std::mutex mutex;
        std::condition_variable released;
        bool over = false;
    };
    // Shared, so that the hung look, still waiting on its own thread after prepare returns, keeps
    // the mutex and the flag alive.
    auto hang = std::make_shared<Hang>();

    DevicesAtStart::Libjack libjack { [] (bool) { return false; },
                                      [hang]
                                      {
                                          std::unique_lock lock (hang->mutex);
                                          hang->released.wait (lock, [&] { return hang->over; });
                                          return std::optional<JackLibrary::Graph> (JackLibrary::Graph {});
                                      } };

    juce::PropertySet settings;
    const auto started = std::chrono::steady_clock::now();
    // The third argument is the timeout; the five-second bound only checks that the start did not
    // wait for the release below.
    const auto channels = DevicesAtStart::prepare (settings, libjack, 200);
    const auto waited = std::chrono::steady_clock::now() - started;

    {
        const std::lock_guard lock (hang->mutex);
        hang->over = true;
    }
    // The hung look is released only after prepare has returned, so its thread can finish.
    hang->released.notify_all();

    EXPECT_LT (waited, std::chrono::seconds (5)) << "the start waited for the hung server";
    EXPECT_EQ (savedType (settings), "(nothing saved)");
    EXPECT_EQ (channels.inputChannels.toString (2), "1") << "input 1 alone, on the default device";
}
