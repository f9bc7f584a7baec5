/*
 * Talks to a session server over OSC on UDP through liblo. connect checks the URL, resolves the
 * server's host to numeric addresses and opens a socket on a port the system picks, and only then
 * builds the client. The constructor registers a single handler that drops any message not from
 * the server, turns the arguments into strings and passes them to handle. handle runs the four
 * requests through Callbacks and answers each open or save with /reply or /error, and the server's
 * answer to announce goes to announced or refused. Nothing arrives until receive is called, for
 * instance when socketDescriptor is readable.
 */
#include "SessionClient.h"

#include "OscArguments.h"

#include <lo/lo.h>

#include <netdb.h>
#include <sys/socket.h>

namespace
{
// The numeric addresses HOST stands for, IPv4 ones as plain dotted quads.
juce::StringArray addressesOf (const juce::String& host)
{
    juce::StringArray addresses;
    addrinfo hints {};
    // Without a socket type getaddrinfo gives one entry per type for each address; asking for
    // datagrams alone cuts the repeats, and addIfNotAlreadyThere drops any left.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;

    // On failure the list stays empty, which connect reports as a host with no address.
    if (getaddrinfo (host.toRawUTF8(), nullptr, &hints, &found) != 0)
        return addresses;

    for (auto* entry = found; entry != nullptr; entry = entry->ai_next)
    {
        char text[NI_MAXHOST] {};
        // NI_NUMERICHOST gives the address as text without a reverse lookup; entries it cannot
        // write are skipped.
        if (getnameinfo (entry->ai_addr, entry->ai_addrlen, text, sizeof (text), nullptr, 0, NI_NUMERICHOST) == 0)
            addresses.addIfNotAlreadyThere (juce::String (text));
    }

    freeaddrinfo (found);
    return addresses;
}

juce::String withoutIPv4Mapping (const juce::String& address)
{
    return address.startsWithIgnoreCase ("::ffff:") && address.contains (".") ? address.substring (7) : address;
}

// Any 127.x.x.x address, or the IPv6 loopback.
bool isLoopback (const juce::String& address) { return address.startsWith ("127.") || address == "::1"; }
} // namespace

struct SessionClient::Liblo
{
    ~Liblo()
    {
        if (server != nullptr)
            lo_server_free (server);
        if (serverAddress != nullptr)
            lo_address_free (serverAddress);
    }

    // Whether a message came from the session server: its port, and one of
    // the addresses its host name stands for. A server on this machine may
    // answer from any loopback address.
    bool isFromServer (lo_message message) const
    {
        auto* source = lo_message_get_source (message);
        // A message with no known source is never taken as the server's.
        if (source == nullptr)
            return false;

        const auto port = juce::String (lo_address_get_port (source));
        const auto host = withoutIPv4Mapping (lo_address_get_hostname (source));

        // Both ports are compared as text, the server's taken from NSM_URL.
        if (port != serverPort)
            return false;

        for (const auto& address : serverHosts)
            if (host == address || (isLoopback (host) && isLoopback (address)))
                return true;

        return false;
    }

    static juce::String describe (lo_message message)
    {
        auto* source = lo_message_get_source (message);
        return source == nullptr ? juce::String ("an unknown address")
                                 : juce::String (lo_address_get_hostname (source)) + ":" + lo_address_get_port (source);
    }

    lo_server server = nullptr;
    lo_address serverAddress = nullptr;
    juce::String serverPort;
    juce::StringArray serverHosts;
    // Set by the constructor: the handler gets only this Liblo as its data and reaches log and
    // handle through it.
    SessionClient* owner = nullptr;
};

std::unique_ptr<SessionClient> SessionClient::connect (const juce::String& url, Callbacks callbacks, Log log, juce::String& problem)
{
    auto liblo = std::make_unique<Liblo>();
    // Checked first: liblo would print its own complaint about other protocols.
    if (url.startsWith ("osc.udp://"))
        liblo->serverAddress = lo_address_new_from_url (url.toRawUTF8());

    // Rejects a URL that liblo could not parse or that was never tried, one that is not UDP, and
    // one missing its host or port.
    if (liblo->serverAddress == nullptr || lo_address_get_protocol (liblo->serverAddress) != LO_UDP
        || lo_address_get_hostname (liblo->serverAddress) == nullptr || lo_address_get_port (liblo->serverAddress) == nullptr)
    {
        problem = "NSM_URL \"" + url + "\" is not the address of a session server (osc.udp://HOST:PORT/)";
        return nullptr;
    }

    liblo->serverPort = lo_address_get_port (liblo->serverAddress);
    // Resolved once, here: addresses the host takes on later are not matched.
    liblo->serverHosts = addressesOf (lo_address_get_hostname (liblo->serverAddress));

    if (liblo->serverHosts.isEmpty())
    {
        problem = "the session server's host in NSM_URL \"" + url + "\" has no address";
        return nullptr;
    }

    // On a port the system chooses, so that copies of the app never meet;
    // liblo's own error printing is replaced by our log lines.
    liblo->server = lo_server_new_with_proto (nullptr, LO_UDP, [] (int, const char*, const char*) {});

    if (liblo->server == nullptr)
    {
        problem = "cannot open a socket to talk to the session server";
        return nullptr;
    }

    return std::unique_ptr<SessionClient> (new SessionClient (std::move (liblo), std::move (callbacks), std::move (log)));
}

SessionClient::SessionClient (std::unique_ptr<Liblo> libloToUse, Callbacks callbacksToUse, Log logToUse)
    : liblo (std::move (libloToUse))
    , callbacks (std::move (callbacksToUse))
    , log (std::move (logToUse))
{
    // Must be in place before any message is handled, and messages are handled only inside
    // receive, which the new client is the first to call.
    liblo->owner = this;

    // Every message comes through one handler, which checks the sender before anything else.
    lo_server_add_method (
        liblo->server, nullptr, nullptr,
        [] (const char* path, const char* types, lo_arg** argv, int argc, lo_message message, void* data) -> int
        {
            auto& self = *static_cast<Liblo*> (data);

            if (! self.isFromServer (message))
            {
                self.owner->log ("ignoring " + juce::String (path) + " from " + Liblo::describe (message)
                                 + ", which is not the session server");
                return 0;
            }

            // One string per argument, in argv's order; arguments that are neither strings nor
            // 32-bit integers give empty strings, so handle checks the type tags before it reads
            // any of them.
            juce::StringArray strings;
            for (int i = 0; i < argc; ++i)
                strings.add (types[i] == LO_STRING  ? juce::String::fromUTF8 (oscStringArgument (argv[i]))
                             : types[i] == LO_INT32 ? juce::String (oscInt32Argument (argv[i]))
                                                    : juce::String());

            self.owner->handle (path, types, strings);
            return 0;
        },
        liblo.get());
}

SessionClient::~SessionClient() = default;

int SessionClient::socketDescriptor() const { return lo_server_get_socket_fd (liblo->server); }

void SessionClient::receive (int timeoutMilliseconds)
{
    auto timeout = timeoutMilliseconds;
    // Waits up to the timeout for the first message, then handles whatever else is queued with no
    // wait: three queued messages return at once, one after another, and the fourth try finds none
    // and ends the loop.
    while (lo_server_recv_noblock (liblo->server, timeout) > 0)
        timeout = 0;
}

void SessionClient::announce (const juce::String& applicationName, const juce::String& capabilities, const juce::String& executableName,
                              int processId)
{
    // API 1.2, the version whose messages this client speaks.
    lo_send_from (liblo->serverAddress, liblo->server, LO_TT_IMMEDIATE, "/nsm/server/announce", "sssiii", applicationName.toRawUTF8(),
                  capabilities.toRawUTF8(), executableName.toRawUTF8(), 1, 2, processId);
}

void SessionClient::setDirty (bool dirty)
{
    // Once per run of changes; every save says it is clean.
    if (dirty && toldDirty)
        return;

    toldDirty = dirty;
    send (dirty ? "/nsm/client/is_dirty" : "/nsm/client/is_clean");
}

void SessionClient::setGuiShown (bool shown)
{
    send (shown ? "/nsm/client/gui_is_shown" : "/nsm/client/gui_is_hidden");
}

void SessionClient::send (const char* path) { lo_send_from (liblo->serverAddress, liblo->server, LO_TT_IMMEDIATE, path, ""); }

void SessionClient::reply (const juce::String& path, const Answer& answer)
{
    // A failure goes out as /error with the path, its code and its message; a success as /reply
    // with the path and the message.
    if (answer.failed())
    {
        log (path + " failed: " + answer.message);
        lo_send_from (liblo->serverAddress, liblo->server, LO_TT_IMMEDIATE, "/error", "sis", path.toRawUTF8(), answer.errorCode,
                      answer.message.toRawUTF8());
        return;
    }

    lo_send_from (liblo->serverAddress, liblo->server, LO_TT_IMMEDIATE, "/reply", "ss", path.toRawUTF8(), answer.message.toRawUTF8());
}

void SessionClient::handle (const juce::String& path, const juce::String& types, const juce::StringArray& strings)
{
    // The requests this client serves, and the arguments each must come with.
    struct Request
    {
        const char* path;
        const char* types;
    };
    // The type tags must match exactly: /nsm/client/open with "ss" gets an errorGeneral reply
    // naming both strings.
    static constexpr Request requests[] = { { "/nsm/client/open", "sss" },
                                            { "/nsm/client/save", "" },
                                            { "/nsm/client/show_optional_gui", "" },
                                            { "/nsm/client/hide_optional_gui", "" } };

    for (const auto& request : requests)
    {
        if (path != request.path)
            continue;

        if (types != request.types)
        {
            reply (path, { errorGeneral, path + " takes the arguments \"" + request.types + "\", not \"" + types + "\"" });
            return;
        }

        // strings[0] to strings[2] exist here because the types were "sss"; showing and hiding the
        // window send no reply.
        if (path == "/nsm/client/open")
            reply (path, callbacks.open (strings[0], strings[1], strings[2]));
        else if (path == "/nsm/client/save")
            reply (path, callbacks.save());
        else if (path == "/nsm/client/show_optional_gui")
            callbacks.showGui();
        else
            callbacks.hideGui();

        return;
    }

    // strings[1] of the reply is not used; announced gets the third and fourth strings.
    if (path == "/reply" && types == "ssss" && strings[0] == "/nsm/server/announce")
    {
        if (callbacks.announced != nullptr)
            callbacks.announced (strings[2], strings[3]);
        return;
    }

    if (path == "/error" && types == "sis" && strings[0] == "/nsm/server/announce")
    {
        // The error code goes only to the log; refused gets the message alone.
        log ("the session server refused to take the app in (" + strings[1] + "): " + strings[2]);
        if (callbacks.refused != nullptr)
            callbacks.refused (strings[2]);
        return;
    }

    // Told once the whole session is loaded: nothing to do here.
    if (path == "/nsm/client/session_is_loaded")
        return;

    // Anything else from the server, including a known path with other types, is logged and
    // dropped.
    log ("ignoring " + path + " (\"" + types + "\") from the session server");
}
