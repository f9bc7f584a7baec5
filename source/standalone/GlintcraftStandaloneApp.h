#pragma once

#include "GlintcraftPluginHolder.h"
#include "GlintcraftStandaloneWindow.h"
#include "QuitSignals.h"
#include "audio/LostDeviceReopener.h"
#include "audio/ServerRejoiner.h"
#include "session/SessionController.h"
#include "SaveBeforeQuit.h"
#include "SettingsSaver.h"
#include "StateChangeWatcher.h"

#include <memory>

// The desktop app: JUCE's standalone wrapper (its holder and window) with the
// settings written within a second of every change instead of only on a
// clean quit (and tried again while they cannot be written, with the person
// told before a quit loses them), an unreadable settings file set aside, quit signals handled
// like the close button, and the window's size guarded. It joins a running
// JACK server at first start, with input 1 alone, and rejoins its server when
// the server comes back.
//
// Started by a session manager (NSM_URL set), it waits for the manager to
// open its state (SessionController): no JACK client, no settings file and
// no window until then. The app then starts on the session's settings, which
// are written only when the manager saves; a manager that never answers
// leaves the app to start as without one.
class GlintcraftStandaloneApp final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    void startWithOwnSettings();
    void start();
    juce::StandalonePluginHolder* holder() const;
    void watchCurrentProcessor();
    void updateSettings();
    bool writeSettings();
    juce::String writeSettingsOrSayWhy();

    bool joinSession (const juce::String& url);
    bool isInSession() const;
    void leaveSession();
    void showWindow (bool shown);

    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<QuitSignals> quitSignals;
    std::unique_ptr<GlintcraftStandaloneWindow> window;
    std::unique_ptr<GlintcraftPluginHolder> windowlessHolder; // when there is no display
    std::unique_ptr<SettingsSaver> saver;
    std::unique_ptr<SaveBeforeQuit> saveBeforeQuit; // outside a session: the window's close button and signals
    bool settingsFailedAtLastWrite = false;
    std::unique_ptr<StateChangeWatcher> watcher;
    std::unique_ptr<ServerRejoiner> rejoiner;
    std::unique_ptr<LostDeviceReopener> lostDevices;

    std::unique_ptr<SessionController> session;
};
