#pragma once

#include "SessionClient.h"
#include "SessionDirtyTracker.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace juce
{
class AudioDeviceManager;
}

// How often the announce goes out until the server answers, and how long the app waits for that.
struct SessionAnnounceTiming
{
    int resendMilliseconds = 1000;
    int giveUpMilliseconds = 5000;
};

// The app's life under a session manager (NSM_URL set), from the announce to
// the last save, on the message thread. The app only does what it is told
// through App.
//
// It announces the app, again each second until the server answers, and
// gives up after five: the app then starts on its own settings, and an answer
// or request that comes later is logged and changes nothing. At the open it
// opens the session's folder, gives the JACK client the name the manager
// chose and has the app start on the session's settings; from then on it
// saves when asked, tells the server whenever the state differs from what a
// save would write, and shows and hides the window as asked.
//
// The window is the manager's to show only when the server says it can
// (":optional-gui:" in its answer): then it starts hidden and its close
// button hides it. Under a server that cannot, it starts shown and its close
// button quits, as without a session. Without a display the app announces no
// window and says nothing about one.
class SessionController : private juce::Timer
{
public:
    enum class Window
    {
        none, // no display
        optional, // shown and hidden by the manager; the close button hides it
        always // shown from the start; the close button quits
    };

    // What the app does for the session.
    struct App
    {
        // Starts the app on the session's SETTINGS (its window, if any, as window() says).
        std::function<void (std::unique_ptr<juce::PropertiesFile> settings)> start;
        // Starts the app on its own settings: the server refused the app or never answered.
        std::function<void()> startWithoutSession;
        std::function<void (bool shown)> showWindow;
        // Writes into the session's settings everything a save keeps.
        std::function<void()> writeState;
        // Why the JACK client could not take the name the manager gave it; empty when it did or never tried.
        std::function<juce::String()> jackClientNameClash;
    };

    // Announces the app to the server at URL; null, with PROBLEM saying why,
    // when URL names no server (the app then starts without one).
    static std::unique_ptr<SessionController> join (const juce::String& url, bool hasDisplay, App app, SessionClient::Log log,
                                                    juce::String& problem, SessionAnnounceTiming timing = {});
    ~SessionController() override;

    // Whether the manager has opened the app's state: the app runs on the session's settings.
    bool isOpen() const noexcept { return state == State::open; }
    Window window() const noexcept { return windowKind; }

    // The app tells of anything that may have changed the state.
    void stateMayHaveChanged();
    // The person closed the window (Window::optional).
    void windowClosed();

    // Handles what has arrived from the server, waiting up to TIMEOUT for the
    // first message: the event loop calls it when the socket is readable, tests directly.
    void receive (int timeoutMilliseconds = 0);

    // The announce timer's work, once a second until the server answers: for the tests.
    void announceTimerFired();

    // JACK takes any client name short enough for it without a colon, which
    // separates a client's name from its ports'.
    static bool isUsableJackClientName (const juce::String& name);

    // Why DEVICES, set up for JACK, has no device open, when the reason is
    // that another JACK client has the name this app's client must take
    // (JUCE's JACK device, asked once more, says so); empty otherwise.
    static juce::String jackClientNameClash (juce::AudioDeviceManager& devices);

private:
    enum class State
    {
        waitingForServer,
        waitingForOpen,
        open,
        withoutSession
    };

    SessionController (bool hasDisplay, App app, SessionClient::Log log, SessionAnnounceTiming timing);

    void timerCallback() override { announceTimerFired(); }
    void announce();
    void giveUp();
    void announced (const juce::String& serverName, const juce::String& capabilities);
    SessionClient::Answer open (const juce::String& path, const juce::String& clientId);
    SessionClient::Answer answerOpened();
    SessionClient::Answer save();
    void showRequested (bool shown);
    void setShown (bool shown);
    juce::String stateAsSaved();

    const bool hasDisplay;
    App app;
    SessionClient::Log log;
    const SessionAnnounceTiming timing;
    std::unique_ptr<SessionClient> client;

    State state = State::waitingForServer;
    int announcesSent = 0;
    bool serverShowsWindows = false;
    bool shownAtOpen = false; // asked for before the open
    Window windowKind = Window::none;
    juce::String openPath, openClientId;
    juce::PropertiesFile* settings = nullptr; // the app's, once open
    std::unique_ptr<SessionDirtyTracker> changes;

    JUCE_DECLARE_NON_COPYABLE (SessionController)
};
