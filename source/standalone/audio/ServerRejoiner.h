#pragma once

#include "JackLibrary.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

// Brings the app back into its JACK server's graph when the server returns.
// JUCE's JACK device closes itself for good when its server stops, and a
// setup saved for JACK cannot open while no server runs (the wrapper then
// falls back to the default device for the run but keeps the saved setup).
//
// While the saved setup asks for JACK and the app is not playing through it,
// this looks at the graph once a second, and once every five seconds after
// thirty looks in a row without the saved clients. The look (a client of its
// own, opened and closed) runs on a thread of its own, so a slow or hung
// server never holds up the window; what it saw is acted on on the message
// thread, where the device manager lives: the device's open (a client of
// the server's) happens there, with the JACK type's scan (another) when the
// type does not know the saved clients, and only once two looks in a row
// have found the server answering. When two looks in a row find the saved clients (a server that has
// just started gets a second to settle, and a device JACK's own thread is
// still closing is left alone until then), it opens the saved setup afresh.
// A device with more connections than saved (a patchbay that also connects
// input 2) has rejoined. One with fewer is given until the next look, since
// PipeWire makes the connections after jack_connect returns; still short
// then, it is closed and tried again, and the third such try is kept as it
// is. Whatever a try opens,
// the setup written to the settings stays the one saved before (see
// writeSavedSetup): the device manager would take the channels a try
// connected as the person's choice.
//
// It serves the person: a device type or device chosen in the settings
// dialog stands, even one that fails to open; the rejoiner then stands down
// until the saved setup changes to one that names JACK. It never chooses a
// setup of its own, and does nothing for any other kind of device.
class ServerRejoiner : private juce::Timer, private juce::AsyncUpdater
{
public:
    // What a look at the server sees: the graph, or nothing when no server
    // answers. Called on the rejoiner's own thread.
    using Look = std::function<std::optional<JackLibrary::Graph>()>;

    ServerRejoiner (juce::AudioDeviceManager& devices, int numInputChannels, int numOutputChannels,
                    Look look = [] { return JackLibrary::look(); });
    ~ServerRejoiner() override;

    // One look, taken at once on the calling (message) thread rather than on
    // the rejoiner's own: for the tests. Returns whether it rejoined.
    bool rejoinIfServerBack();

    // How long until the timer's next look.
    int millisecondsToNextLook() const;

    // Writes the device setup the person saved into SETTINGS, where the
    // wrapper keeps it ("audioSetup"): the device manager's, unless a rejoin
    // has left it holding the channels a try happened to connect.
    void writeSavedSetup (juce::PropertySet& settings);

    static constexpr int intervalMilliseconds = 1000;
    static constexpr int slowIntervalMilliseconds = 5000;
    static constexpr int looksBeforeSlowingDown = 30;
    static constexpr int partialTriesKept = 3;

private:
    struct Looker;
    struct Place
    {
        juce::String type, input, output;
        bool operator== (const Place& other) const { return type == other.type && input == other.input && output == other.output; }
        bool operator!= (const Place& other) const { return ! operator== (other); }
    };

    void timerCallback() override;
    void handleAsyncUpdate() override;

    bool shouldLook();
    bool lookedAt (const std::optional<JackLibrary::Graph>& graph);
    bool rejoin();
    void stopRejoining();
    void noteWhatWeLeft();
    std::unique_ptr<juce::XmlElement> asSaved();

    bool isPlayingThroughServer();
    bool hasChannelsOf (const juce::XmlElement& setup);
    Place placeNow();

    juce::AudioDeviceManager& devices;
    const int numInputs, numOutputs;
    Look look;
    std::shared_ptr<Looker> looker;
    std::thread lookThread;
    bool lookPending = false;

    std::unique_ptr<juce::XmlElement> setupToRejoin;
    bool serverSeenAtLastLook = false;
    bool triedAtLastLook = false; // and it opened with fewer connections than saved
    int looksWithoutServer = 0;
    int partialTries = 0;

    // Where the app plays as the rejoiner last left it (or found it): any
    // other device or type was chosen by the person.
    Place place;
    std::optional<juce::String> standingDownFor; // the saved setup when the person chose

    // The setup as saved before the rejoiner's last try, and the saved setup
    // that try left in the device manager: while the latter is unchanged,
    // the former is what the settings keep.
    std::unique_ptr<juce::XmlElement> setupAsSaved;
    juce::String savedAfterOurTry;

    JUCE_DECLARE_NON_COPYABLE (ServerRejoiner)
};
