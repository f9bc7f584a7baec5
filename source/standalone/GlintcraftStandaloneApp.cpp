#include "GlintcraftStandaloneApp.h"

#include "FirstStartDevices.h"
#include "JackLibrary.h"
#include "SettingsFile.h"

#include <iostream>

namespace
{
// Every change is on disk this long after it happened, at the latest.
constexpr int saveDelayMilliseconds = 1000;

std::unique_ptr<GlintcraftPluginHolder> createHolder (juce::PropertiesFile& settings)
{
    // Without a saved device setup the app joins a running JACK server at its
    // hardware, or else opens the default device; either way with input 1
    // alone and two outputs (the wrapper uses these channels only when
    // nothing is saved). Without libjack, or without a server, there is
    // nothing to join.
    JackLibrary::silenceErrorOutput();
    FirstStartDevices::chooseJackWhenRunning (settings, JackLibrary::look());

    const auto firstStartChannels = FirstStartDevices::guitarChannels();

    // Otherwise as JUCE's own standalone app: the processor's buses decide the
    // channels, MIDI inputs are not opened.
    return std::make_unique<GlintcraftPluginHolder> (&settings, false, juce::String {}, &firstStartChannels,
                                                     juce::Array<juce::StandalonePluginHolder::PluginInOuts> {}, false);
}
} // namespace

void GlintcraftStandaloneApp::initialise (const juce::String&)
{
    juce::String warning;
    settings = SettingsFile::open (SettingsFile::wrapperOptions(), warning);
    if (warning.isNotEmpty())
        std::cerr << warning << std::endl;

    quitSignals = std::make_unique<QuitSignals> ([this] { systemRequestedQuit(); });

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

    saver = std::make_unique<SettingsSaver> (saveDelayMilliseconds, [this] { writeSettings(); });
    watcher = std::make_unique<StateChangeWatcher> (holder()->deviceManager, holder()->getMuteInputValue(),
                                                    [this] { saver->markChanged(); });
    watchCurrentProcessor();

    rejoiner = std::make_unique<ServerRejoiner> (holder()->deviceManager, holder()->getNumInputChannels(),
                                                 holder()->getNumOutputChannels());

    glintcraftHolder->onProcessorGoing = [this] { watcher->stopWatchingProcessor(); };
    glintcraftHolder->onProcessorCreated = [this]
    {
        watchCurrentProcessor();
        saver->markChanged();
    };

    if (window != nullptr)
        window->setVisible (true);
}

void GlintcraftStandaloneApp::shutdown()
{
    // The holder writes the device manager's setup as it stops audio: after a
    // rejoin that is the channels the try connected, not the person's.
    juce::PropertySet deviceSetup;
    if (rejoiner != nullptr)
        rejoiner->writeSavedSetup (deviceSetup);
    rejoiner = nullptr;
    watcher = nullptr;
    saver = nullptr;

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

void GlintcraftStandaloneApp::writeSettings()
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

    // Through a temporary file renamed over the old one (JUCE's XmlElement::writeTo),
    // so a reader or a crash never meets half a file.
    settings->saveIfNeeded();
}

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new GlintcraftStandaloneApp();
}
