#include "SessionController.h"

#include "SessionFiles.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <unistd.h>

namespace
{
const juce::String runsAlone = "the app stopped waiting for the session server and runs on its own settings; "
                               "start it again from the session";
} // namespace

std::unique_ptr<SessionController> SessionController::join (const juce::String& url, bool displayPresent, App appToUse,
                                                            SessionClient::Log logToUse, juce::String& problem,
                                                            SessionAnnounceTiming timingToUse)
{
    std::unique_ptr<SessionController> controller (new SessionController (displayPresent, std::move (appToUse), logToUse, timingToUse));

    SessionClient::Callbacks callbacks;
    auto* self = controller.get();
    callbacks.announced = [self] (const juce::String& serverName, const juce::String& capabilities)
    { self->announced (serverName, capabilities); };
    callbacks.refused = [self] (const juce::String&)
    {
        if (self->state == State::waitingForServer)
            self->giveUp();
    };
    callbacks.open = [self] (const juce::String& path, const juce::String&, const juce::String& clientId)
    { return self->open (path, clientId); };
    callbacks.save = [self] { return self->save(); };
    callbacks.showGui = [self] { self->showRequested (true); };
    callbacks.hideGui = [self] { self->showRequested (false); };

    controller->client = SessionClient::connect (url, std::move (callbacks), std::move (logToUse), problem);
    if (controller->client == nullptr)
        return nullptr;

    juce::LinuxEventLoop::registerFdCallback (controller->client->socketDescriptor(), [self] (int) { self->receive(); });

    controller->announce();
    controller->startTimer (timingToUse.resendMilliseconds);
    return controller;
}

SessionController::SessionController (bool display, App appToUse, SessionClient::Log logToUse, SessionAnnounceTiming timingToUse)
    : hasDisplay (display)
    , app (std::move (appToUse))
    , log (std::move (logToUse))
    , timing (timingToUse)
{
}

SessionController::~SessionController()
{
    stopTimer();
    if (client != nullptr)
        juce::LinuxEventLoop::unregisterFdCallback (client->socketDescriptor());
}

bool SessionController::isUsableJackClientName (const juce::String& name)
{
    return name.isNotEmpty() && name.getNumBytesAsUTF8() < 64 && ! name.containsChar (':');
}

juce::String SessionController::jackClientNameClash (juce::AudioDeviceManager& devices)
{
    auto* type = devices.getCurrentDeviceTypeObject();
    if (devices.getCurrentAudioDevice() != nullptr || type == nullptr || type->getTypeName() != "JACK")
        return {};

    // Any of the server's clients will do: the device opens its own client before it looks at theirs.
    const auto outputs = type->getDeviceNames (false);
    const auto inputs = type->getDeviceNames (true);
    const std::unique_ptr<juce::AudioIODevice> device (type->createDevice (outputs[0], inputs[0]));
    return device != nullptr ? device->getLastError() : juce::String();
}

void SessionController::receive (int timeoutMilliseconds) { client->receive (timeoutMilliseconds); }

void SessionController::announce()
{
    ++announcesSent;
    const auto executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFileName();
    // Without a display there is no window to show or hide.
    client->announce (JucePlugin_Name, hasDisplay ? ":dirty:optional-gui:" : ":dirty:", executable, (int) ::getpid());
}

void SessionController::announceTimerFired()
{
    if (state != State::waitingForServer)
    {
        stopTimer();
        return;
    }

    // UDP may lose the announce or its answer: sent again until the time is up.
    if (announcesSent * timing.resendMilliseconds < timing.giveUpMilliseconds)
    {
        announce();
        return;
    }

    log ("the session server did not answer in " + juce::String (timing.giveUpMilliseconds / 1000) + " s; starting without the session");
    giveUp();
}

void SessionController::giveUp()
{
    stopTimer();
    state = State::withoutSession;
    app.startWithoutSession();
}

void SessionController::announced (const juce::String& serverName, const juce::String& capabilities)
{
    if (state == State::withoutSession)
    {
        log ("the session server answered after " + runsAlone);
        return;
    }

    // An announce sent again may be answered twice; the first answer counts.
    if (state != State::waitingForServer)
        return;

    stopTimer();
    state = State::waitingForOpen;
    serverShowsWindows = capabilities.contains (":optional-gui:");
    log ("joined the session of " + serverName + (serverShowsWindows ? "" : ", which cannot show and hide the window"));
}

SessionClient::Answer SessionController::open (const juce::String& path, const juce::String& clientId)
{
    if (state == State::withoutSession)
        return { SessionClient::errorGeneral, runsAlone };

    if (state == State::open)
    {
        // The same open again (an announce sent twice, answered twice) finds it done.
        if (path == openPath && clientId == openClientId)
            return answerOpened();

        return { SessionClient::errorNotNow, "a session is open already; the app opens another when started anew" };
    }

    if (! isUsableJackClientName (clientId))
        return { SessionClient::errorGeneral, "the client id \"" + clientId + "\" cannot name a JACK client" };

    auto opened = SessionFiles::open (path);
    if (opened.settings == nullptr)
        return { opened.failure == SessionFiles::Opened::Failure::unreadableState ? SessionClient::errorBadProject
                                                                                   : SessionClient::errorCreateFailed,
                 opened.problem };

    // An open that comes before the server's answer was sent after it.
    stopTimer();
    state = State::open;
    openPath = path;
    openClientId = clientId;
    settings = opened.settings.get();
    windowKind = ! hasDisplay ? Window::none : serverShowsWindows ? Window::optional : Window::always;

    juce::AudioIODeviceType::setJackClientName (clientId);
    app.start (std::move (opened.settings));

    changes = std::make_unique<SessionDirtyTracker> ([this] { return stateAsSaved(); },
                                                     [this] (bool dirty) { client->setDirty (dirty); });
    changes->saved();

    // The app started the window as window() says; shown at once if the manager asked for it already.
    if (windowKind == Window::optional && shownAtOpen)
        setShown (true);
    else if (windowKind != Window::none)
        client->setGuiShown (windowKind == Window::always);

    return answerOpened();
}

SessionClient::Answer SessionController::answerOpened()
{
    // The app keeps the session's state either way, and joins JACK under the name once it is free.
    if (app.jackClientNameClash != nullptr)
        if (const auto clash = app.jackClientNameClash(); clash.isNotEmpty())
            return { SessionClient::errorGeneral, clash };

    return SessionClient::Answer::done ("opened " + settings->getFile().getFullPathName());
}

SessionClient::Answer SessionController::save()
{
    if (state == State::withoutSession)
        return { SessionClient::errorGeneral, runsAlone };

    if (state != State::open)
        return { SessionClient::errorGeneral, "nothing to save: no session is open" };

    app.writeState();
    if (! SessionFiles::save (*settings))
        return { SessionClient::errorGeneral, "cannot write " + settings->getFile().getFullPathName() };

    changes->saved();
    return SessionClient::Answer::done ("saved");
}

void SessionController::showRequested (bool shown)
{
    if (! hasDisplay)
    {
        log ("there is no display to show the window on");
        return;
    }

    switch (state)
    {
        case State::waitingForServer:
        case State::waitingForOpen:
            // Nothing to show yet: the window comes as asked at the open, and is hidden until then.
            shownAtOpen = shown;
            client->setGuiShown (false);
            return;

        case State::open:
            setShown (shown);
            return;

        case State::withoutSession:
            log ("ignoring the session server's request to " + juce::String (shown ? "show" : "hide") + " the window: " + runsAlone);
            return;
    }
}

void SessionController::windowClosed() { setShown (false); }

void SessionController::setShown (bool shown)
{
    app.showWindow (shown);
    client->setGuiShown (shown);
}

void SessionController::stateMayHaveChanged()
{
    if (changes != nullptr)
        changes->mayHaveChanged();
}

juce::String SessionController::stateAsSaved()
{
    // Exactly what a save would write, so that a device setup kept as saved
    // while another is playing (after a server restart) is no change.
    app.writeState();
    return settings->getAllProperties().getDescription();
}
