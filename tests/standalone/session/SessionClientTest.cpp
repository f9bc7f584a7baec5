/*
 * Tests SessionClient over real UDP sockets against a StandInServer. The fixture connects a client
 * to the server's URL, records every callback in counters and string lists, and announces once so
 * the server learns where the client is. Each test has the server send a request, lets the client
 * handle it, and then reads what the server heard back. exchange does these steps in that order.
 * The server only answers whoever spoke to it last, so the announce in SetUp must come before any
 * send. The loopback and connect tests at the end build their own server and client.
 */
#include "StandInSessionServer.h"
#include "standalone/session/SessionClient.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class SessionClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Joins the three arguments with '|' so one comparison checks their values and their
        // order. The answer is read from openAnswer when the call happens, so a test can change it
        // between exchanges.
        callbacks.open = [this] (const juce::String& path, const juce::String& name, const juce::String& id)
        {
            opened.add (path + "|" + name + "|" + id);
            return openAnswer;
        };
        // Counts the calls and answers with whatever saveAnswer holds when the request arrives.
        callbacks.save = [this]
        {
            ++saves;
            return saveAnswer;
        };
        callbacks.showGui = [this] { ++shows; };
        callbacks.hideGui = [this] { ++hides; };
        callbacks.announced = [this] (const juce::String& name, const juce::String&) { announcedBy = name; };
        callbacks.refused = [this] (const juce::String& message) { refusal = message; };

        juce::String problem;
        // On failure, connect gives null and fills problem. Every log line is kept so that tests
        // can search the log.
        client = SessionClient::connect (server.url(), callbacks, [this] (const juce::String& line) { logLines.add (line); },
                                         problem);
        ASSERT_NE (client, nullptr) << problem;

        // StandInServer::send asserts that someone has already spoken, so this announce is what
        // lets the tests send at all.
        client->announce ("Glintcraft", ":dirty:optional-gui:", "Glintcraft", 4242);
        server.receive();
        ASSERT_EQ (server.heard.size(), 1u);
    }

    // The server sends, the client handles it, the server hears what came back.
    template <typename... Args>
    std::vector<Heard> exchange (const char* path, const char* types, Args... args)
    {
        // Skips entries heard before this exchange so only its own answers come back. An exchange
        // that draws no answer returns an empty vector.
        const auto before = server.heard.size();
        server.send (path, types, args...);
        // The client must handle the request before the server listens, or the answer would not
        // have been sent yet.
        client->receive (500);
        server.receive();
        return { server.heard.begin() + (std::ptrdiff_t) before, server.heard.end() };
    }

    StandInServer server;
    SessionClient::Callbacks callbacks;
    std::unique_ptr<SessionClient> client;
    juce::StringArray opened, logLines;
    SessionClient::Answer openAnswer = SessionClient::Answer::done ("opened");
    SessionClient::Answer saveAnswer = SessionClient::Answer::done ("saved");
    int saves = 0, shows = 0, hides = 0;
    juce::String announcedBy, refusal;
};

TEST_F (SessionClientTest, AnnouncesItselfWithApiOnePointTwoAndItsProcess)
{
    const auto& announce = server.heard.front();
    EXPECT_EQ (announce.path, "/nsm/server/announce");
    // The message carries three strings and then three ints: the name, the capabilities, the
    // executable name, API version 1 and 2, and the process id. The ints show as text because the
    // server's hear turns every non-string argument into a string.
    EXPECT_EQ (announce.types, "sssiii");
    EXPECT_EQ (announce.arguments,
               juce::StringArray ({ "Glintcraft", ":dirty:optional-gui:", "Glintcraft", "1", "2", "4242" }));
}

TEST_F (SessionClientTest, AnswersEachRequestOrSaysWhatFailed)
{
    // A success is a /reply with the request's path and the answer's message. A failure is an
    // /error with the path, the code as text and the message, so errorCreateFailed reads -10 here
    // and errorGeneral reads -1 below.
    auto answers = exchange ("/nsm/client/open", "sss", "/tmp/session/Glintcraft.nABCD", "Glintcraft", "Glintcraft.nABCD");
    EXPECT_EQ (opened, juce::StringArray ({ "/tmp/session/Glintcraft.nABCD|Glintcraft|Glintcraft.nABCD" }));
    ASSERT_EQ (answers.size(), 1u);
    EXPECT_EQ (answers[0].path, "/reply");
    EXPECT_EQ (answers[0].arguments, juce::StringArray ({ "/nsm/client/open", "opened" }));

    openAnswer = { SessionClient::errorCreateFailed, "cannot write in the session folder /x" };
    answers = exchange ("/nsm/client/open", "sss", "/x", "Glintcraft", "Glintcraft.nABCD");
    ASSERT_EQ (answers.size(), 1u);
    EXPECT_EQ (answers[0].path, "/error");
    EXPECT_EQ (answers[0].arguments, juce::StringArray ({ "/nsm/client/open", "-10", "cannot write in the session folder /x" }));

    answers = exchange ("/nsm/client/save", "");
    EXPECT_EQ (saves, 1);
    ASSERT_EQ (answers.size(), 1u);
    EXPECT_EQ (answers[0].arguments, juce::StringArray ({ "/nsm/client/save", "saved" }));

    saveAnswer = { SessionClient::errorGeneral, "cannot write the state" };
    answers = exchange ("/nsm/client/save", "");
    ASSERT_EQ (answers.size(), 1u);
    EXPECT_EQ (answers[0].path, "/error");
    EXPECT_EQ (answers[0].arguments[1], "-1");

    // Show and hide requests draw no answer from the client; only the callback counters move.
    EXPECT_TRUE (exchange ("/nsm/client/show_optional_gui", "").empty());
    EXPECT_TRUE (exchange ("/nsm/client/hide_optional_gui", "").empty());
    EXPECT_EQ (shows, 1);
    EXPECT_EQ (hides, 1);
}

TEST_F (SessionClientTest, RefusesRequestsWithTheWrongArgumentsWithoutActingOnThem)
{
    // The last argument is an int where a string is expected. The error message names the expected
    // types, sss, and the open callback never runs.
    auto answers = exchange ("/nsm/client/open", "ssi", "/tmp/session/x", "Glintcraft", 7);
    ASSERT_EQ (answers.size(), 1u);
    EXPECT_EQ (answers[0].path, "/error");
    EXPECT_EQ (answers[0].arguments[0], "/nsm/client/open");
    EXPECT_TRUE (answers[0].arguments[2].contains ("sss"));

    answers = exchange ("/nsm/client/save", "s", "now");
    ASSERT_EQ (answers.size(), 1u);
    EXPECT_EQ (answers[0].path, "/error");

    EXPECT_TRUE (opened.isEmpty());
    EXPECT_EQ (saves, 0);

    // An unknown request is logged and left unanswered.
    EXPECT_TRUE (exchange ("/nsm/client/format_disk", "").empty());
    EXPECT_TRUE (logLines.joinIntoString ("\n").contains ("/nsm/client/format_disk"));
}

TEST_F (SessionClientTest, IgnoresEveryoneButTheSessionServer)
{
    // A second socket on a free port, one the client has never heard from.
    auto* stranger = lo_server_new_with_proto (nullptr, LO_UDP, nullptr);
    // lastSource is the client, since it announced. Sending from the stranger's socket makes the
    // requests come from an address other than the server's.
    lo_send_from (server.lastSource, stranger, LO_TT_IMMEDIATE, "/nsm/client/open", "sss", "/tmp/elsewhere", "x", "x");
    lo_send_from (server.lastSource, stranger, LO_TT_IMMEDIATE, "/nsm/client/save", "");
    client->receive (500);
    client->receive (100);
    // Returns the number of bytes received, or 0 when nothing arrives, so 0 means the client
    // answered neither request.
    const auto strangerHeard = lo_server_recv_noblock (stranger, 200);
    lo_server_free (stranger);

    EXPECT_TRUE (opened.isEmpty());
    EXPECT_EQ (saves, 0);
    EXPECT_EQ (strangerHeard, 0);
    EXPECT_TRUE (logLines.joinIntoString ("\n").contains ("not the session server"));
}

TEST_F (SessionClientTest, TellsDirtyOnceAndCleanAtEverySave)
{
    // Trace: the first true sends is_dirty, the second true sends nothing, each false sends
    // is_clean, and the last true sends is_dirty again.
    for (auto dirty : { true, true, false, false, true })
        client->setDirty (dirty);
    client->setGuiShown (true);
    server.receive();

    juce::StringArray paths;
    for (auto it = server.heard.begin() + 1; it != server.heard.end(); ++it)
        paths.add (it->path);

    EXPECT_EQ (paths, juce::StringArray ({ "/nsm/client/is_dirty", "/nsm/client/is_clean", "/nsm/client/is_clean",
                                           "/nsm/client/is_dirty", "/nsm/client/gui_is_shown" }));
}

TEST_F (SessionClientTest, HearsTheServersAnswerToItsAnnounce)
{
    // The server's name, the third argument of the reply, reaches announced; the error's message
    // reaches refused.
    exchange ("/reply", "ssss", "/nsm/server/announce", "welcome", "Stand-in", ":server-control:");
    EXPECT_EQ (announcedBy, "Stand-in");

    exchange ("/error", "sis", "/nsm/server/announce", -2, "incompatible API");
    EXPECT_EQ (refusal, "incompatible API");
}

// On a stock Debian machine /etc/hosts gives the machine's own name 127.0.1.1:
// a manager whose NSM_URL names the host is reached there, and answers from
// 127.0.0.1, where the kernel sends replies on loopback from.
TEST (SessionClientLoopback, TakesTheServerAtAnyLoopbackAddressItsUrlNames)
{
    for (const auto* host : { "127.0.0.1", "127.0.1.1", "127.1.2.3" })
    {
        StandInServer server;
        int opens = 0;
        SessionClient::Callbacks callbacks;
        callbacks.open = [&opens] (const juce::String&, const juce::String&, const juce::String&)
        {
            ++opens;
            return SessionClient::Answer::done ("opened");
        };

        juce::String problem;
        auto client = SessionClient::connect (server.url (host), callbacks, [] (const juce::String&) {}, problem);
        ASSERT_NE (client, nullptr) << host << ": " << problem;
        client->announce ("Glintcraft", ":dirty:", "Glintcraft", 4242);
        server.receive();
        ASSERT_EQ (server.heard.size(), 1u) << host;

        server.send ("/nsm/client/open", "sss", "/tmp/session/Glintcraft.nABCD", "Glintcraft", "Glintcraft.nABCD");
        client->receive (500);
        server.receive();
        EXPECT_EQ (opens, 1) << host;
        EXPECT_EQ (server.paths (1), juce::StringArray ({ "/reply" })) << host;
    }
}

TEST (SessionClientConnect, NeedsTheAddressOfAUdpServer)
{
    // These are no URL, no scheme, a TCP scheme, and a host under .invalid, which never resolves.
    // Each must give null and a reason.
    for (const auto* url : { "", "session", "osc.tcp://localhost:4242/", "osc.udp://no-such-host.invalid:4242/" })
    {
        juce::String problem;
        EXPECT_EQ (SessionClient::connect (url, {}, [] (const juce::String&) {}, problem), nullptr) << url;
        EXPECT_TRUE (problem.isNotEmpty()) << url;
    }
}
} // namespace
