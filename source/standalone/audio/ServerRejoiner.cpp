#include "ServerRejoiner.h"

#include <condition_variable>
#include <mutex>

namespace
{
constexpr auto serverType = "JACK";

bool hasClient (const juce::StringArray& ports, const juce::String& client)
{
    for (const auto& port : ports)
        if (JackLibrary::clientOf (port) == client)
            return true;
    return false;
}

// Whether GRAPH has the clients SETUP connects to.
bool offers (const JackLibrary::Graph& graph, const juce::XmlElement& setup)
{
    const auto input = setup.getStringAttribute ("audioInputDeviceName");
    const auto output = setup.getStringAttribute ("audioOutputDeviceName");
    return (input.isEmpty() || hasClient (graph.outputs, input)) && (output.isEmpty() || hasClient (graph.inputs, output));
}
} // namespace

// The rejoiner's own thread: takes a look whenever asked, then tells the
// rejoiner on the message thread. Shared with that thread, which may outlive
// the rejoiner while a look hangs.
struct ServerRejoiner::Looker
{
    explicit Looker (Look lookToUse) : look (std::move (lookToUse)) {}

    void run()
    {
        std::unique_lock lock (mutex);
        for (;;)
        {
            wake.wait (lock, [this] { return finished || requested; });
            if (finished)
                return;

            requested = false;
            looking = true;
            lock.unlock();
            auto seen = look();
            lock.lock();
            looking = false;
            if (finished)
                return;

            result = std::move (seen);
            if (onLooked != nullptr)
                onLooked();
        }
    }

    const Look look;
    std::mutex mutex;
    std::condition_variable wake;
    bool requested = false, looking = false, finished = false;
    std::optional<JackLibrary::Graph> result;
    std::function<void()> onLooked;
};

ServerRejoiner::ServerRejoiner (juce::AudioDeviceManager& deviceManager, int numInputChannels, int numOutputChannels, Look lookToUse)
    : devices (deviceManager),
      numInputs (numInputChannels),
      numOutputs (numOutputChannels),
      look (lookToUse),
      looker (std::make_shared<Looker> (std::move (lookToUse))),
      place (placeNow())
{
    looker->onLooked = [this] { triggerAsyncUpdate(); };
    lookThread = std::thread ([shared = looker] { shared->run(); });
    startTimer (intervalMilliseconds);
}

ServerRejoiner::~ServerRejoiner()
{
    stopTimer();

    bool stillLooking = false;
    {
        const std::lock_guard lock (looker->mutex);
        looker->finished = true;
        looker->onLooked = nullptr;
        stillLooking = looker->looking;
    }
    looker->wake.notify_one();

    // A look that hangs on a hung server must not hold up the quit: its
    // thread ends on its own once the look returns.
    if (stillLooking)
        lookThread.detach();
    else
        lookThread.join();

    cancelPendingUpdate();
}

bool ServerRejoiner::rejoinIfServerBack()
{
    if (! shouldLook())
        return false;

    return lookedAt (look());
}

int ServerRejoiner::millisecondsToNextLook() const
{
    return looksWithoutServer >= looksBeforeSlowingDown ? slowIntervalMilliseconds : intervalMilliseconds;
}

void ServerRejoiner::writeSavedSetup (juce::PropertySet& settings)
{
    // The key and the empty value for "none" are the wrapper's own.
    const auto saved = asSaved();
    settings.setValue ("audioSetup", saved.get());
}

void ServerRejoiner::timerCallback()
{
    if (lookPending || ! shouldLook())
        return;

    lookPending = true;
    {
        const std::lock_guard lock (looker->mutex);
        looker->requested = true;
    }
    looker->wake.notify_one();
}

void ServerRejoiner::handleAsyncUpdate()
{
    std::optional<JackLibrary::Graph> seen;
    {
        const std::lock_guard lock (looker->mutex);
        seen = std::exchange (looker->result, std::nullopt);
    }

    lookPending = false;
    lookedAt (seen);

    if (getTimerInterval() != millisecondsToNextLook())
        startTimer (millisecondsToNextLook());
}

bool ServerRejoiner::shouldLook()
{
    const auto saved = asSaved();
    const auto savedText = saved != nullptr ? saved->toString() : juce::String();
    const auto now = placeNow();

    const auto savedNamesServer = saved != nullptr && saved->getStringAttribute ("deviceType") == serverType;
    const auto savedPlace = saved != nullptr ? Place { saved->getStringAttribute ("deviceType"),
                                                       saved->getStringAttribute ("audioInputDeviceName"),
                                                       saved->getStringAttribute ("audioOutputDeviceName") }
                                             : Place {};

    if (now != place)
    {
        // Someone else changed the device: the person, in the settings dialog.
        // A choice that opened the saved setup is served; any other stands,
        // even one that failed to open.
        place = now;
        if (now == savedPlace)
        {
            standingDownFor.reset();
        }
        else
        {
            standingDownFor = savedText;
            stopRejoining();
            return false;
        }
    }

    if (standingDownFor.has_value())
    {
        // Until the saved setup changes to one that names the server again,
        // or the person's own choice plays through it.
        if (! isPlayingThroughServer() && ! (savedNamesServer && savedText != *standingDownFor))
            return false;

        standingDownFor.reset();
    }

    // The person's choice decides: a setup saved for another kind of device
    // is none of this class's business.
    if (! savedNamesServer || (isPlayingThroughServer() && ! triedAtLastLook))
    {
        stopRejoining();
        return false;
    }

    if (setupToRejoin == nullptr)
        setupToRejoin = std::make_unique<juce::XmlElement> (*saved);

    return true;
}

bool ServerRejoiner::lookedAt (const std::optional<JackLibrary::Graph>& graph)
{
    if (! shouldLook())
        return false;

    // The try at the last look opened with fewer connections than saved: a
    // second later they are all there (PipeWire makes them after jack_connect
    // has returned), or the device is closed for another try.
    if (std::exchange (triedAtLastLook, false) && isPlayingThroughServer())
    {
        if (hasChannelsOf (*setupToRejoin) || ++partialTries >= partialTriesKept)
        {
            noteWhatWeLeft();
            stopRejoining();
            return true;
        }

        devices.closeAudioDevice();
        noteWhatWeLeft();
    }

    if (! graph.has_value() || ! offers (*graph, *setupToRejoin))
    {
        serverSeenAtLastLook = false;
        ++looksWithoutServer;
        return false;
    }

    looksWithoutServer = 0;
    if (! std::exchange (serverSeenAtLastLook, true))
        return false;

    return rejoin();
}

bool ServerRejoiner::rejoin()
{
    // The device manager's own JACK type opens only the clients it found in
    // a scan of its own, itself a client of the server's opened on this
    // thread: it scans again only when the clients saved are not among those
    // it knows (a server back with the same clients, as after a restart,
    // needs none).
    const auto input = setupToRejoin->getStringAttribute ("audioInputDeviceName");
    const auto output = setupToRejoin->getStringAttribute ("audioOutputDeviceName");
    for (auto* type : devices.getAvailableDeviceTypes())
        if (type->getTypeName() == serverType
            && ((input.isNotEmpty() && ! type->getDeviceNames (true).contains (input))
                || (output.isNotEmpty() && ! type->getDeviceNames (false).contains (output))))
            type->scanForDevices();

    if (setupAsSaved == nullptr)
        setupAsSaved = std::make_unique<juce::XmlElement> (*setupToRejoin);

    devices.closeAudioDevice();
    const auto error = devices.initialise (numInputs, numOutputs, setupToRejoin.get(), false);

    // On JACK the connections made are the active channels, and the device
    // manager takes whatever opened as the saved setup (setupAsSaved keeps
    // the one to write). More connections than saved are the person's (a
    // patchbay's). Fewer may still be on their way (PipeWire), or come from a
    // server that has just started and did not take them all: the next look
    // decides, closing the device for another try, and the third such try is
    // kept as it is.
    noteWhatWeLeft();
    if (error.isEmpty() && isPlayingThroughServer())
    {
        if (hasChannelsOf (*setupToRejoin))
        {
            stopRejoining();
            return true;
        }

        triedAtLastLook = true;
        return false;
    }

    devices.closeAudioDevice();
    noteWhatWeLeft();
    return false;
}

void ServerRejoiner::stopRejoining()
{
    setupToRejoin.reset();
    serverSeenAtLastLook = false;
    triedAtLastLook = false;
    looksWithoutServer = 0;
    partialTries = 0;
}

void ServerRejoiner::noteWhatWeLeft()
{
    place = placeNow();
    const auto saved = devices.createStateXml();
    savedAfterOurTry = saved != nullptr ? saved->toString() : juce::String();
}

std::unique_ptr<juce::XmlElement> ServerRejoiner::asSaved()
{
    auto current = devices.createStateXml();
    if (setupAsSaved != nullptr && current != nullptr && current->toString() == savedAfterOurTry)
        return std::make_unique<juce::XmlElement> (*setupAsSaved);

    // The person saved another setup since (or the rejoiner never tried).
    setupAsSaved.reset();
    return current;
}

bool ServerRejoiner::isPlayingThroughServer()
{
    auto* device = devices.getCurrentAudioDevice();
    return device != nullptr && device->isOpen() && device->getTypeName() == serverType;
}

bool ServerRejoiner::hasChannelsOf (const juce::XmlElement& setup)
{
    auto* device = devices.getCurrentAudioDevice();

    for (const auto isInput : { true, false })
    {
        const auto attribute = isInput ? "audioDeviceInChans" : "audioDeviceOutChans";
        if (! setup.hasAttribute (attribute))
            continue;

        juce::BigInteger wanted;
        wanted.parseString (setup.getStringAttribute (attribute), 2);
        const auto active = isInput ? device->getActiveInputChannels() : device->getActiveOutputChannels();
        for (auto bit = wanted.findNextSetBit (0); bit >= 0; bit = wanted.findNextSetBit (bit + 1))
            if (! active[bit])
                return false;
    }

    return true;
}

ServerRejoiner::Place ServerRejoiner::placeNow()
{
    const auto setup = devices.getAudioDeviceSetup();
    return { devices.getCurrentAudioDeviceType(), setup.inputDeviceName, setup.outputDeviceName };
}
