#pragma once

#include "standalone/session/OscArguments.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <lo/lo.h>

#include <vector>

struct Heard
{
    juce::String path, types;
    juce::StringArray arguments;
};

// A stand-in session server on a socket of its own, hearing everything sent to
// it and answering whoever spoke last.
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

    // Its address as liblo gives it (through the machine's name), or through HOST.
    juce::String url (const juce::String& host = {}) const
    {
        if (host.isNotEmpty())
            return "osc.udp://" + host + ":" + juce::String (lo_server_get_port (server)) + "/";

        auto* text = lo_server_get_url (server);
        juce::String result (text);
        std::free (text);
        return result;
    }

    // The paths of everything heard from message FIRST on.
    juce::StringArray paths (size_t first = 0) const
    {
        juce::StringArray result;
        for (auto i = first; i < heard.size(); ++i)
            result.add (heard[i].path);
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
