#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

// The app's side of a session manager's protocol (NSM: OSC messages over UDP,
// through liblo). It listens on a socket of its own, announces itself from
// it, and takes messages only from the session server named by NSM_URL: a
// message from any other address, to a path it does not know or with the
// wrong arguments is logged and answered with nothing or an error, never
// acted on. What the server asks for is handed to its callbacks
// (SessionController's), on whichever thread calls receive(): the app's
// message thread.
class SessionClient
{
public:
    // The protocol's error codes this app sends.
    static constexpr int errorGeneral = -1;
    static constexpr int errorNotNow = -8;
    static constexpr int errorBadProject = -9;
    static constexpr int errorCreateFailed = -10;

    // What the app answers a request with: success, or an error code and a message saying what failed.
    struct Answer
    {
        int errorCode = 0;
        juce::String message;

        bool failed() const { return errorCode != 0; }
        static Answer done (const juce::String& message) { return { 0, message }; }
    };

    struct Callbacks
    {
        // The server took the announce.
        std::function<void (const juce::String& serverName, const juce::String& serverCapabilities)> announced;
        // The server refused the announce.
        std::function<void (const juce::String& message)> refused;
        std::function<Answer (const juce::String& path, const juce::String& displayName, const juce::String& clientId)> open;
        std::function<Answer()> save;
        std::function<void()> showGui, hideGui;
    };

    using Log = std::function<void (const juce::String&)>;

    // A client for the server at URL (NSM_URL, "osc.udp://host:port/"), or null
    // with PROBLEM saying why: a URL that names no UDP server, no socket.
    static std::unique_ptr<SessionClient> connect (const juce::String& url, Callbacks callbacks, Log log, juce::String& problem);
    ~SessionClient();

    SessionClient (const SessionClient&) = delete;
    SessionClient& operator= (const SessionClient&) = delete;

    void announce (const juce::String& applicationName, const juce::String& capabilities, const juce::String& executableName,
                   int processId);

    // Dirty goes to the server once until the next clean; clean every time,
    // as a save ends with it.
    void setDirty (bool dirty);
    void setGuiShown (bool shown);

    // Handles whatever has arrived on the socket, waiting up to TIMEOUT for
    // the first message: the app calls it when its event loop sees the socket
    // readable, tests call it directly.
    void receive (int timeoutMilliseconds = 0);

    // The socket that receive() reads, for the event loop to watch.
    int socketDescriptor() const;

private:
    struct Liblo;
    SessionClient (std::unique_ptr<Liblo> liblo, Callbacks callbacks, Log log);

    void handle (const juce::String& path, const juce::String& types, const juce::StringArray& strings);
    void reply (const juce::String& path, const Answer& answer);
    void send (const char* path);

    std::unique_ptr<Liblo> liblo;
    Callbacks callbacks;
    Log log;
    bool toldDirty = false;
};
