#include "GlintcraftStandaloneApp.h"

#include "audio/DevicesAtStart.h"
#include "SettingsFile.h"

#include <iostream>

namespace
{
// Every change is on disk this long after it happened, at the latest.
constexpr int saveDelayMilliseconds = 1000;

void logLine (const juce::String& line)
{
    std::cerr << "Glintcraft: " << line << std::endl;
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
    if (isInSession())
    {
        onChange = [this] { session->stateMayHaveChanged(); };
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

    if (window == nullptr)
        return;

    window->setVisible (true);

    if (isInSession())
    {
        if (session->window() == SessionController::Window::optional)
        {
            // Hidden until the manager asks for it; closing it only hides it. On
            // Linux JUCE's window maps itself as it is built (recreating its
            // desktop window brings it to the front) while it takes itself for
            // hidden: showing and hiding it makes the two agree.
            window->setVisible (false);
            window->onCloseButton = [this] { session->windowClosed(); };
        }
        return;
    }

    window->onCloseButton = [this] { saveBeforeQuit->quitFromWindow(); };
}

void GlintcraftStandaloneApp::shutdown()
{
    if (isInSession())
    {
        // The manager saved what it wanted saved: quitting writes nothing.
        lostDevices = nullptr;
        rejoiner = nullptr;
        watcher = nullptr;
        window = nullptr;
        windowlessHolder = nullptr;
        leaveSession();
        settings->setNeedsToBeSaved (false);
        settings = nullptr;
        quitSignals = nullptr;
        return;
    }

    // A server that answers after the app stopped waiting is heard (and
    // ignored) until here.
    leaveSession();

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
    SessionController::App app;
    app.start = [this] (std::unique_ptr<juce::PropertiesFile> sessionSettings)
    {
        settings = std::move (sessionSettings);
        start();
    };
    app.startWithoutSession = [this] { startWithOwnSettings(); };
    app.showWindow = [this] (bool shown) { showWindow (shown); };
    app.writeState = [this] { updateSettings(); };
    app.jackClientNameClash = [this] { return SessionController::jackClientNameClash (holder()->deviceManager); };

    const auto hasDisplay = ! juce::Desktop::getInstance().getDisplays().displays.isEmpty();
    juce::String problem;
    session = SessionController::join (url, hasDisplay, std::move (app), logLine, problem);
    if (session == nullptr)
    {
        logLine (problem + "; starting without the session");
        return false;
    }

    return true;
}

bool GlintcraftStandaloneApp::isInSession() const { return session != nullptr && session->isOpen(); }

void GlintcraftStandaloneApp::leaveSession() { session = nullptr; }

void GlintcraftStandaloneApp::showWindow (bool shown)
{
    if (window == nullptr)
        return;

    window->setVisible (shown);
    if (shown)
        window->toFront (true);
}

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new GlintcraftStandaloneApp();
}
