#include "GlintcraftStandaloneApp.h"

#include "audio/DevicesAtStart.h"
#include "session/SessionFiles.h"
#include "SettingsFile.h"

#include <iostream>
#include <unistd.h>

namespace
{
// Every change is on disk this long after it happened, at the latest.
constexpr int saveDelayMilliseconds = 1000;

// A session server that has not answered the announce by then is not coming.
constexpr int announceTimeoutMilliseconds = 5000;

void logLine (const juce::String& line)
{
    std::cerr << "Glintcraft: " << line << std::endl;
}

// JACK takes any client name short enough for it without a colon, which
// separates a client's name from its ports'.
bool isUsableJackClientName (const juce::String& name)
{
    return name.isNotEmpty() && name.getNumBytesAsUTF8() < 64 && ! name.containsChar (':');
}

std::unique_ptr<GlintcraftPluginHolder> createHolder (juce::PropertiesFile& settings)
{
    // Live audio's own choices (which libjack, what to join at first start)
    // are made before the holder opens a device.
    const auto firstStartChannels = DevicesAtStart::prepare (settings);

    // Otherwise as JUCE's own standalone app: the processor's buses decide the
    // channels, MIDI inputs are not opened.
    return std::make_unique<GlintcraftPluginHolder> (&settings, false, juce::String {}, &firstStartChannels,
                                                     juce::Array<juce::StandalonePluginHolder::PluginInOuts> {}, false);
}
} // namespace

void GlintcraftStandaloneApp::initialise (const juce::String&)
{
    quitSignals = std::make_unique<QuitSignals> ([this] { systemRequestedQuit(); });

    const auto sessionUrl = juce::SystemStats::getEnvironmentVariable ("NSM_URL", {});
    if (sessionUrl.isEmpty() || ! joinSession (sessionUrl))
        startWithOwnSettings();
}

void GlintcraftStandaloneApp::startWithOwnSettings()
{
    juce::String warning;
    settings = SettingsFile::open (SettingsFile::wrapperOptions(), warning);
    if (warning.isNotEmpty())
        std::cerr << warning << std::endl;

    start();
}

void GlintcraftStandaloneApp::start()
{
    auto newHolder = createHolder (*settings);
    auto* glintcraftHolder = newHolder.get();

    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        windowlessHolder = std::move (newHolder);
    }
    else
    {
        window = std::make_unique<GlintcraftStandaloneWindow> (
            getApplicationName(), juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            std::move (newHolder));
    }

    // In a session the manager decides when the state is written; the app
    // only tells it that there is something to save.
    std::function<void()> onChange;
    if (session != nullptr)
    {
        sessionChanges = std::make_unique<SessionDirtyTracker> ([this] { return sessionState(); },
                                                                [this] (bool dirty) { session->setDirty (dirty); });
        sessionChanges->saved();
        onChange = [this] { sessionChanges->mayHaveChanged(); };
    }
    else
    {
        saver = std::make_unique<SettingsSaver> (saveDelayMilliseconds, [this] { return writeSettings(); });
        onChange = [this] { saver->markChanged(); };

        SaveBeforeQuit::Parts quitting;
        quitting.save = [this] { return writeSettingsOrSayWhy(); };
        quitting.ask = SaveBeforeQuit::askInAlertWindow (window.get());
        quitting.log = logLine;
        quitting.quit = [this] (int exitCode)
        {
            setApplicationReturnValue (exitCode);
            quit();
        };
        saveBeforeQuit = std::make_unique<SaveBeforeQuit> (std::move (quitting));
    }

    watcher = std::make_unique<StateChangeWatcher> (holder()->deviceManager, holder()->getMuteInputValue(), onChange);
    watchCurrentProcessor();

    rejoiner = std::make_unique<ServerRejoiner> (holder()->deviceManager, holder()->getNumInputChannels(),
                                                 holder()->getNumOutputChannels());
    lostDevices = std::make_unique<LostDeviceReopener> (holder()->deviceManager);

    glintcraftHolder->onProcessorGoing = [this] { watcher->stopWatchingProcessor(); };
    glintcraftHolder->onProcessorCreated = [this, onChange]
    {
        watchCurrentProcessor();
        onChange();
    };

    if (session != nullptr)
    {
        // Hidden until the manager asks for it; closing it only hides it.
        if (window != nullptr)
        {
            // On Linux JUCE's window maps itself as it is built (recreating its
            // desktop window brings it to the front) while it takes itself for
            // hidden: showing and hiding it makes the two agree.
            window->setVisible (true);
            window->setVisible (false);
            window->onCloseButton = [this] { showWindowForSession (false); };
        }

        session->setGuiShown (false);
        return;
    }

    if (window != nullptr)
    {
        window->onCloseButton = [this] { saveBeforeQuit->quitFromWindow(); };
        window->setVisible (true);
    }
}

void GlintcraftStandaloneApp::shutdown()
{
    if (session != nullptr)
    {
        // The manager saved what it wanted saved: quitting writes nothing.
        lostDevices = nullptr;
        rejoiner = nullptr;
        watcher = nullptr;
        sessionChanges = nullptr;
        window = nullptr;
        windowlessHolder = nullptr;
        if (settings != nullptr)
            settings->setNeedsToBeSaved (false);
        settings = nullptr;
        leaveSession();
        quitSignals = nullptr;
        return;
    }

    if (settings == nullptr)
    {
        // Quit while still waiting for a session server: nothing was started.
        quitSignals = nullptr;
        return;
    }

    // The holder writes the device manager's setup as it stops audio: after a
    // rejoin that is the channels the try connected, not the person's.
    juce::PropertySet deviceSetup;
    if (rejoiner != nullptr)
        rejoiner->writeSavedSetup (deviceSetup);
    lostDevices = nullptr;
    rejoiner = nullptr;
    watcher = nullptr;
    saver = nullptr;
    saveBeforeQuit = nullptr;

    // Whichever way the app was asked to quit, the state goes into the settings;
    // the window adds its position, the holder the device setup as it stops audio.
    if (auto* current = holder())
        current->savePluginState();

    window = nullptr;
    windowlessHolder = nullptr;
    if (deviceSetup.containsKey ("audioSetup"))
        settings->setValue ("audioSetup", deviceSetup.getValue ("audioSetup"));
    settings->saveIfNeeded();
    quitSignals = nullptr;
}

void GlintcraftStandaloneApp::systemRequestedQuit()
{
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        // A dialog is open: let it close, then ask again.
        juce::Timer::callAfterDelay (100, []
        {
            if (auto* app = JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
        return;
    }

    if (saveBeforeQuit != nullptr)
        saveBeforeQuit->quitWithNobodyToAsk();
    else
        quit();
}

juce::StandalonePluginHolder* GlintcraftStandaloneApp::holder() const
{
    if (window != nullptr)
        return window->pluginHolder.get();

    return windowlessHolder.get();
}

void GlintcraftStandaloneApp::watchCurrentProcessor()
{
    if (auto* processor = dynamic_cast<GlintcraftAudioProcessor*> (holder()->processor.get()))
        watcher->watch (*processor);
}

void GlintcraftStandaloneApp::updateSettings()
{
    auto* current = holder();
    current->savePluginState();
    current->saveAudioDeviceState();
    if (rejoiner != nullptr)
        rejoiner->writeSavedSetup (*settings);

    if (window != nullptr)
    {
        settings->setValue ("windowX", window->getX());
        settings->setValue ("windowY", window->getY());
    }
}

bool GlintcraftStandaloneApp::writeSettings()
{
    updateSettings();

    // Through a temporary file renamed over the old one (JUCE's XmlElement::writeTo),
    // so a reader or a crash never meets half a file.
    const auto written = settings->saveIfNeeded();

    // Said once when saving starts failing; the saver keeps trying.
    if (! written && ! settingsFailedAtLastWrite)
        logLine ("cannot save the settings to " + settings->getFile().getFullPathName() + ": "
                 + SettingsFile::whyCannotWrite (*settings) + "; trying again every second");
    settingsFailedAtLastWrite = ! written;
    return written;
}

juce::String GlintcraftStandaloneApp::writeSettingsOrSayWhy()
{
    if (writeSettings())
        return {};

    return "Cannot save the settings to " + settings->getFile().getFullPathName() + ": "
           + SettingsFile::whyCannotWrite (*settings);
}

bool GlintcraftStandaloneApp::joinSession (const juce::String& url)
{
    SessionClient::Callbacks callbacks;
    callbacks.announced = [this] (const juce::String&, const juce::String&)
    {
        if (announceTimeout != nullptr)
            announceTimeout->stopTimer();
    };
    // Not from within the client's own call: it is deleted on the way out.
    callbacks.refused = [this] (const juce::String&) { startWithoutSessionSoon(); };
    callbacks.open = [this] (const juce::String& path, const juce::String&, const juce::String& clientId)
    { return openSession (path, clientId); };
    callbacks.save = [this] { return saveSession(); };
    callbacks.showGui = [this] { showWindowForSession (true); };
    callbacks.hideGui = [this] { showWindowForSession (false); };

    juce::String problem;
    session = SessionClient::connect (url, std::move (callbacks), logLine, problem);
    if (session == nullptr)
    {
        logLine (problem + "; starting without the session");
        return false;
    }

    juce::LinuxEventLoop::registerFdCallback (session->socketDescriptor(), [this] (int)
    {
        if (session != nullptr)
            session->receive();
    });

    announceTimeout = std::make_unique<juce::TimedCallback> ([this]
    {
        announceTimeout->stopTimer();
        logLine ("the session server did not answer in " + juce::String (announceTimeoutMilliseconds / 1000)
                 + " s; starting without the session");
        startWithoutSessionSoon();
    });
    announceTimeout->startTimer (announceTimeoutMilliseconds);

    const auto executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFileName();
    // Without a display there is no window to show or hide.
    const auto hasDisplay = ! juce::Desktop::getInstance().getDisplays().displays.isEmpty();
    session->announce (JucePlugin_Name, hasDisplay ? ":dirty:optional-gui:" : ":dirty:", executable, (int) ::getpid());
    return true;
}

void GlintcraftStandaloneApp::startWithoutSessionSoon()
{
    // Not from within the client's or the timer's own call: leaving deletes them.
    juce::MessageManager::callAsync (
        [this]
        {
            if (settings != nullptr)
                return;

            leaveSession();
            startWithOwnSettings();
        });
}

void GlintcraftStandaloneApp::leaveSession()
{
    announceTimeout = nullptr;
    if (session == nullptr)
        return;

    juce::LinuxEventLoop::unregisterFdCallback (session->socketDescriptor());
    session = nullptr;
}

SessionClient::Answer GlintcraftStandaloneApp::openSession (const juce::String& path, const juce::String& clientId)
{
    if (settings != nullptr)
        return { SessionClient::errorNotNow, "a session is open already; the app opens another when started anew" };

    if (! isUsableJackClientName (clientId))
        return { SessionClient::errorGeneral, "the client id \"" + clientId + "\" cannot name a JACK client" };

    juce::String problem, warning;
    auto sessionSettings = SessionFiles::open (path, problem, warning);
    if (sessionSettings == nullptr)
        return { SessionClient::errorCreateFailed, problem };
    if (warning.isNotEmpty())
        std::cerr << warning << std::endl;

    announceTimeout = nullptr;
    settings = std::move (sessionSettings);
    juce::AudioIODeviceType::setJackClientName (clientId);
    start();

    return SessionClient::Answer::done ("opened " + settings->getFile().getFullPathName());
}

SessionClient::Answer GlintcraftStandaloneApp::saveSession()
{
    if (settings == nullptr)
        return { SessionClient::errorGeneral, "nothing to save: no session is open" };

    updateSettings();
    if (! SessionFiles::save (*settings))
        return { SessionClient::errorGeneral, "cannot write " + settings->getFile().getFullPathName() };

    sessionChanges->saved();
    return SessionClient::Answer::done ("saved");
}

void GlintcraftStandaloneApp::showWindowForSession (bool shown)
{
    if (window == nullptr)
    {
        logLine ("there is no display to show the window on");
        return;
    }

    window->setVisible (shown);
    if (shown)
        window->toFront (true);

    session->setGuiShown (shown);
}

juce::String GlintcraftStandaloneApp::sessionState()
{
    // What a save writes: the sound, the device setup and the input mute.
    auto* current = holder();
    juce::MemoryBlock sound;
    current->processor->getStateInformation (sound);
    const auto devices = current->deviceManager.createStateXml();

    return sound.toBase64Encoding() + (devices != nullptr ? devices->toString() : juce::String())
           + juce::String ((int) (bool) current->getMuteInputValue().getValue());
}

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new GlintcraftStandaloneApp();
}
