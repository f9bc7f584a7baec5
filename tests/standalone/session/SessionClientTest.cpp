#include "standalone/session/OscArguments.h"
#include "standalone/session/SessionClient.h"

#include <gtest/gtest.h>
#include <lo/lo.h>

#include <memory>
#include <vector>

namespace
{
struct Heard
{
    juce::String path, types;
    juce::StringArray arguments;
};

// A stand-in session server on a socket of its own, hearing everything sent to it.
class StandInServer
{
public:
    StandInServer()
    {
        server = lo_server_new_with_proto (nullptr, LO_UDP, nullptr);
        lo_server_add_method (server, nullptr, nullptr, &StandInServer::hear, this);
    }

    ~StandInServer()
    {
        if (lastSource != nullptr)
            lo_address_free (lastSource);
        lo_server_free (server);
    }

    juce::String url() const
    {
        auto* text = lo_server_get_url (server);
        juce::String result (text);
        std::free (text);
        return result;
    }

    void receive (int milliseconds = 200)
    {
        auto timeout = milliseconds;
        while (lo_server_recv_noblock (server, timeout) > 0)
            timeout = 20;
    }

    // Sends to whoever spoke last, from the server's own socket.
    template <typename... Args>
    void send (const char* path, const char* types, Args... args)
    {
        ASSERT_NE (lastSource, nullptr);
        lo_send_from (lastSource, server, LO_TT_IMMEDIATE, path, types, args...);
    }

    lo_address lastSource = nullptr;
    lo_server server = nullptr;
    std::vector<Heard> heard;

private:
    static int hear (const char* path, const char* types, lo_arg** argv, int argc, lo_message message, void* data)
    {
        auto& self = *static_cast<StandInServer*> (data);
        Heard entry { path, types, {} };
        for (int i = 0; i < argc; ++i)
            entry.arguments.add (types[i] == LO_STRING ? juce::String (oscStringArgument (argv[i]))
                                                       : juce::String (oscInt32Argument (argv[i])));
        self.heard.push_back (entry);

        auto* source = lo_message_get_source (message);
        if (self.lastSource != nullptr)
            lo_address_free (self.lastSource);
        self.lastSource = lo_address_new (lo_address_get_hostname (source), lo_address_get_port (source));
        return 0;
    }
};

class SessionClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        callbacks.open = [this] (const juce::String& path, const juce::String& name, const juce::String& id)
        {
            opened.add (path + "|" + name + "|" + id);
            return openAnswer;
        };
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
        client = SessionClient::connect (server.url(), callbacks, [this] (const juce::String& line) { logLines.add (line); },
                                         problem);
        ASSERT_NE (client, nullptr) << problem;

        client->announce ("Glintcraft", ":dirty:optional-gui:", "Glintcraft", 4242);
        server.receive();
        ASSERT_EQ (server.heard.size(), 1u);
    }

    // The server sends, the client handles it, the server hears what came back.
    template <typename... Args>
    std::vector<Heard> exchange (const char* path, const char* types, Args... args)
    {
        const auto before = server.heard.size();
        server.send (path, types, args...);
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
    EXPECT_EQ (announce.types, "sssiii");
    EXPECT_EQ (announce.arguments,
               juce::StringArray ({ "Glintcraft", ":dirty:optional-gui:", "Glintcraft", "1", "2", "4242" }));
}

TEST_F (SessionClientTest, AnswersEachRequestOrSaysWhatFailed)
{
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

    EXPECT_TRUE (exchange ("/nsm/client/show_optional_gui", "").empty());
    EXPECT_TRUE (exchange ("/nsm/client/hide_optional_gui", "").empty());
    EXPECT_EQ (shows, 1);
    EXPECT_EQ (hides, 1);
}

TEST_F (SessionClientTest, RefusesRequestsWithTheWrongArgumentsWithoutActingOnThem)
{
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
    auto* stranger = lo_server_new_with_proto (nullptr, LO_UDP, nullptr);
    lo_send_from (server.lastSource, stranger, LO_TT_IMMEDIATE, "/nsm/client/open", "sss", "/tmp/elsewhere", "x", "x");
    lo_send_from (server.lastSource, stranger, LO_TT_IMMEDIATE, "/nsm/client/save", "");
    client->receive (500);
    client->receive (100);
    const auto strangerHeard = lo_server_recv_noblock (stranger, 200);
    lo_server_free (stranger);

    EXPECT_TRUE (opened.isEmpty());
    EXPECT_EQ (saves, 0);
    EXPECT_EQ (strangerHeard, 0);
    EXPECT_TRUE (logLines.joinIntoString ("\n").contains ("not the session server"));
}

TEST_F (SessionClientTest, TellsDirtyOnceAndCleanAtEverySave)
{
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
    exchange ("/reply", "ssss", "/nsm/server/announce", "welcome", "Stand-in", ":server-control:");
    EXPECT_EQ (announcedBy, "Stand-in");

    exchange ("/error", "sis", "/nsm/server/announce", -2, "incompatible API");
    EXPECT_EQ (refusal, "incompatible API");
}

TEST (SessionClientConnect, NeedsTheAddressOfAUdpServer)
{
    for (const auto* url : { "", "session", "osc.tcp://localhost:4242/", "osc.udp://no-such-host.invalid:4242/" })
    {
        juce::String problem;
        EXPECT_EQ (SessionClient::connect (url, {}, [] (const juce::String&) {}, problem), nullptr) << url;
        EXPECT_TRUE (problem.isNotEmpty()) << url;
    }
}
} // namespace
