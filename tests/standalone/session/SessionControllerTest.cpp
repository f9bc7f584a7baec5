/*
 * Tests SessionController, which announces to the session server, waits for its answer, opens the
 * session's settings, starts the app and keeps the server told of dirty and window state. The
 * fixture gives it an App made of lambdas that record starts, window changes and state writes, and
 * joins a StandInServer at 127.0.0.1. exchange sends one request and collects the paths heard
 * back. Tests call join, then answerAnnounce, then open, the order the controller needs before it
 * acts on other requests. TearDown removes the temporary session folder.
 */
#include "StandInSessionServer.h"
#include "standalone/session/SessionController.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// withWindows offers optional-gui, which lets the controller leave the window to the server;
// withoutWindows does not offer it.
const juce::String withWindows = ":server-control:broadcast:optional-gui:";
const juce::String withoutWindows = ":server-control:";

// The app as the controller sees it: what it was told to do, and a state
// that a save writes (the sound and the setup saved) beside one it does not
// (the device setup playing now).
class SessionControllerTest : public ::testing::Test
{
protected:
    void TearDown() override { folder.deleteRecursively(); }

    // With hasDisplay false, the controller announces without optional-gui and keeps no window.
    void join (bool hasDisplay = true)
    {
        SessionController::App app;
        // The app takes ownership of the session's settings. The fixture keeps them so that
        // writeState can write them and tests can read the saved file.
        app.start = [this] (std::unique_ptr<juce::PropertiesFile> sessionSettings)
        {
            settings = std::move (sessionSettings);
            ++starts;
        };
        app.startWithoutSession = [this] { ++startsWithoutSession; };
        app.showWindow = [this] (bool shown) { windowShown.add (shown ? "shown" : "hidden"); };
        // Writes only sound and savedSetup, so any other change is not one a save would write. It
        // uses settings, so it works only after start has run.
        app.writeState = [this]
        {
            settings->setValue ("filterState", sound);
            settings->setValue ("audioSetup", savedSetup);
        };
        // An empty clash means the JACK name is free; any text becomes the open's error message.
        app.jackClientNameClash = [this] { return clash; };

        juce::String problem;
        controller = SessionController::join (server.url ("127.0.0.1"), hasDisplay, std::move (app),
                                              [this] (const juce::String& line) { logLines.add (line); }, problem);
        ASSERT_NE (controller, nullptr) << problem;
        // Hears the first announce, which gives the server an address to answer.
        server.receive();
    }

    // The server sends, the app handles it, the server hears what came back.
    template <typename... Args>
    juce::StringArray exchange (const char* path, const char* types, Args... args)
    {
        const auto before = server.heard.size();
        server.send (path, types, args...);
        controller->receive (500);
        server.receive (100);
        return server.paths (before);
    }

    void answerAnnounce (const juce::String& capabilities)
    {
        // send passes its arguments through C varargs to liblo, so strings must go as raw UTF-8
        // pointers, not as juce::String.
        exchange ("/reply", "ssss", "/nsm/server/announce", "welcome", "Stand-in", capabilities.toRawUTF8());
    }

    juce::StringArray open (const juce::String& clientId = "Glintcraft.nABCD")
    {
        return exchange ("/nsm/client/open", "sss", sessionPath().toRawUTF8(), "Glintcraft", clientId.toRawUTF8());
    }

    juce::String sessionPath() const { return folder.getChildFile ("Glintcraft.nABCD").getFullPathName(); }

    const Heard& lastHeard() const { return server.heard.back(); }

    // createTempFile gives an unused name without creating the file, so the open creates the
    // folder under that name.
    juce::File folder = juce::File::createTempFile ("session");
    StandInServer server;
    std::unique_ptr<SessionController> controller;
    std::unique_ptr<juce::PropertiesFile> settings;
    int starts = 0, startsWithoutSession = 0;
    juce::StringArray windowShown, logLines;
    juce::String sound = "guitar", savedSetup = "<JACK/>", playingSetup = "<JACK/>", clash;
};

TEST_F (SessionControllerTest, SendsTheAnnounceEachSecondUntilTheServerAnswers)
{
    join();
    // join sends one announce and each timer firing sends one more, so there are three.
    controller->announceTimerFired();
    controller->announceTimerFired();
    server.receive();
    EXPECT_EQ (server.paths(), juce::StringArray ({ "/nsm/server/announce", "/nsm/server/announce", "/nsm/server/announce" }));

    answerAnnounce (withWindows);
    // Two announces answered twice: the second answer changes nothing.
    answerAnnounce (withWindows);
    // Once the announce is answered, the timer sends nothing, so the count stays at three.
    controller->announceTimerFired();
    server.receive();
    EXPECT_EQ (server.paths().size(), 3);
    EXPECT_EQ (startsWithoutSession, 0);

    // The open reports clean and the hidden window before its /reply, and starts the app once.
    EXPECT_EQ (open(), juce::StringArray ({ "/nsm/client/is_clean", "/nsm/client/gui_is_hidden", "/reply" }));
    EXPECT_EQ (starts, 1);
    // The same open again, as a server answering both announces would send it, finds it done.
    EXPECT_EQ (open(), juce::StringArray ({ "/reply" }));
    EXPECT_EQ (starts, 1);
}

TEST_F (SessionControllerTest, GivesUpAfterFiveSecondsAndOnlyLogsWhatComesLater)
{
    join();
    // After four firings it still waits. The fifth gives up without announcing, so there are five
    // announces in all.
    for (int second = 1; second <= 4; ++second)
        controller->announceTimerFired();
    EXPECT_EQ (startsWithoutSession, 0);

    controller->announceTimerFired();
    server.receive();
    EXPECT_EQ (startsWithoutSession, 1);
    EXPECT_EQ (server.paths().size(), 5) << "one announce at the start and one each second after";
    EXPECT_TRUE (logLines.joinIntoString ("\n").contains ("did not answer in 5 s"));

    logLines.clear();
    // A late answer is logged and draws nothing from the controller.
    EXPECT_TRUE (exchange ("/reply", "ssss", "/nsm/server/announce", "welcome", "Stand-in", withWindows.toRawUTF8()).isEmpty());
    EXPECT_TRUE (logLines.joinIntoString ("\n").contains ("answered after the app stopped waiting")) << logLines.joinIntoString ("\n");

    // After giving up, an open is refused, a show gets no answer and the window is never touched.
    EXPECT_EQ (open(), juce::StringArray ({ "/error" }));
    EXPECT_TRUE (exchange ("/nsm/client/show_optional_gui", "").isEmpty());
    EXPECT_EQ (starts, 0);
    EXPECT_EQ (startsWithoutSession, 1);
    EXPECT_TRUE (windowShown.isEmpty());
}

TEST_F (SessionControllerTest, ARefusedAnnounceStartsTheAppWithoutTheSession)
{
    join();
    // A refused announce starts the app without a session at once, and later timer firings do not
    // start it again.
    exchange ("/error", "sis", "/nsm/server/announce", -2, "incompatible API");
    EXPECT_EQ (startsWithoutSession, 1);
    controller->announceTimerFired();
    EXPECT_EQ (startsWithoutSession, 1);
}

TEST_F (SessionControllerTest, TheWindowIsTheManagersOnlyWhenTheServerCanShowIt)
{
    struct Case
    {
        const char* what;
        bool hasDisplay;
        juce::String serverCapabilities;
        const char* announced;
        SessionController::Window window;
        juce::StringArray heardAtOpen;
    };
    // With a display and an optional-gui server the window is optional and hidden at open. With a
    // server lacking optional-gui it is always shown. With no display the announce drops
    // optional-gui, the window is none and no window message is sent at open.
    const Case cases[] = {
        { "a server that shows windows", true, withWindows, ":dirty:optional-gui:", SessionController::Window::optional,
          { "/nsm/client/is_clean", "/nsm/client/gui_is_hidden", "/reply" } },
        { "a server that cannot", true, withoutWindows, ":dirty:optional-gui:", SessionController::Window::always,
          { "/nsm/client/is_clean", "/nsm/client/gui_is_shown", "/reply" } },
        { "no display", false, withWindows, ":dirty:", SessionController::Window::none, { "/nsm/client/is_clean", "/reply" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Cleared so that front() is this case's announce. The server still keeps the address it
        // last heard from.
        server.heard.clear();
        join (c.hasDisplay);
        EXPECT_EQ (server.heard.front().arguments[1], c.announced);

        answerAnnounce (c.serverCapabilities);
        EXPECT_EQ (open(), c.heardAtOpen);
        EXPECT_EQ (controller->window(), c.window);
        EXPECT_TRUE (windowShown.isEmpty()) << "the app starts its window as window() says";

        // Dropped before the next join, so each case gets a fresh controller, fresh settings and a
        // fresh folder.
        controller = nullptr;
        settings = nullptr;
        folder.deleteRecursively();
    }
}

TEST_F (SessionControllerTest, TheManagerShowsAndHidesTheWindowAndAClosedWindowIsHidden)
{
    join();
    answerAnnounce (withWindows);
    open();

    EXPECT_EQ (exchange ("/nsm/client/show_optional_gui", ""), juce::StringArray ({ "/nsm/client/gui_is_shown" }));
    // Closing the window sends gui_is_hidden without being asked, so it is heard during the next
    // exchange, before the show's answer.
    controller->windowClosed();
    EXPECT_EQ (exchange ("/nsm/client/show_optional_gui", ""),
               juce::StringArray ({ "/nsm/client/gui_is_hidden", "/nsm/client/gui_is_shown" }));
    EXPECT_EQ (exchange ("/nsm/client/hide_optional_gui", ""), juce::StringArray ({ "/nsm/client/gui_is_hidden" }));
    EXPECT_EQ (windowShown, juce::StringArray ({ "shown", "hidden", "shown", "hidden" }));
}

TEST_F (SessionControllerTest, AShowRequestBeforeTheOpenIsAnsweredAndKeptForTheOpen)
{
    join();
    answerAnnounce (withWindows);
    // Before the open, the show is answered with the state as it stands, hidden, and is
    // remembered, so the open then shows the window.
    EXPECT_EQ (exchange ("/nsm/client/show_optional_gui", ""), juce::StringArray ({ "/nsm/client/gui_is_hidden" }));
    EXPECT_TRUE (windowShown.isEmpty());

    EXPECT_EQ (open(), juce::StringArray ({ "/nsm/client/is_clean", "/nsm/client/gui_is_shown", "/reply" }));
    EXPECT_EQ (windowShown, juce::StringArray ({ "shown" }));
}

TEST_F (SessionControllerTest, AnUnreadableStateFailsTheOpenAsABadProjectAndIsKeptAside)
{
    join();
    answerAnnounce (withWindows);
    const juce::File path (sessionPath());
    path.createDirectory();
    // Truncated XML that cannot be parsed.
    path.getChildFile ("Glintcraft.settings").replaceWithText ("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=");

    EXPECT_EQ (open(), juce::StringArray ({ "/error" }));
    EXPECT_EQ (lastHeard().arguments[0], "/nsm/client/open");
    EXPECT_EQ (lastHeard().arguments[1], juce::String (SessionClient::errorBadProject));
    // The message names the place the unreadable file was moved to. With that file out of the way,
    // the next open starts afresh.
    EXPECT_TRUE (lastHeard().arguments[2].contains ("Glintcraft.settings.bad")) << lastHeard().arguments[2];
    EXPECT_EQ (starts, 0);
    EXPECT_TRUE (path.getChildFile ("Glintcraft.settings.bad").existsAsFile());

    // Opened again, the app starts afresh; what was set aside stays.
    EXPECT_TRUE (open().contains ("/reply"));
    EXPECT_EQ (starts, 1);
    EXPECT_TRUE (path.getChildFile ("Glintcraft.settings.bad").existsAsFile());
}

TEST_F (SessionControllerTest, IsDirtyOnlyWhenASaveWouldWriteSomethingElse)
{
    join();
    answerAnnounce (withWindows);
    open();
    const auto before = server.heard.size();

    // A server back at another rate: the device plays another setup, the saved one stands.
    playingSetup = "<JACK rate=\"44100\"/>";
    // Only the playing setup changed, and writeState does not write it, so no message is sent.
    controller->stateMayHaveChanged();
    server.receive (100);
    EXPECT_TRUE (server.paths (before).isEmpty());

    sound = "bass";
    controller->stateMayHaveChanged();
    server.receive (100);
    // A change to the sound is reported once, as is_dirty.
    EXPECT_EQ (server.paths (before), juce::StringArray ({ "/nsm/client/is_dirty" }));

    // The save writes through writeState, reports clean, and then answers.
    EXPECT_EQ (exchange ("/nsm/client/save", ""), juce::StringArray ({ "/nsm/client/is_clean", "/reply" }));
    ASSERT_TRUE (settings->getFile().existsAsFile());
    EXPECT_TRUE (settings->getFile().loadFileAsString().contains ("bass"));
}

TEST_F (SessionControllerTest, AJackNameTakenByAnotherClientFailsTheOpenNamingIt)
{
    join();
    answerAnnounce (withWindows);
    clash = "another JACK client is already named \"Glintcraft.nABCD\"";
    EXPECT_TRUE (open().contains ("/error"));
    // The clash text becomes the error's message unchanged.
    EXPECT_EQ (lastHeard().arguments[2], clash);

    // Asked again, the open says the same while the name is taken, and done once it is free.
    EXPECT_EQ (open(), juce::StringArray ({ "/error" }));
    clash.clear();
    // Once the name is free, the open succeeds and starts the app once; the failed opens started
    // nothing.
    EXPECT_EQ (open(), juce::StringArray ({ "/reply" }));
    EXPECT_EQ (starts, 1);
}

TEST_F (SessionControllerTest, RequestsBeforeTheOpenAreRefused)
{
    join();
    answerAnnounce (withWindows);
    // A save before the open is refused with /error.
    EXPECT_EQ (exchange ("/nsm/client/save", ""), juce::StringArray ({ "/error" }));
    // The client id holds a colon, which JACK uses between client and port names. The open fails
    // with a message that names JACK.
    EXPECT_EQ (open ("a:b"), juce::StringArray ({ "/error" }));
    EXPECT_TRUE (lastHeard().arguments[2].contains ("JACK"));
    EXPECT_EQ (starts, 0);
}
} // namespace
