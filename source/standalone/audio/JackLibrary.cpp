#include "JackLibrary.h"

#if JUCE_LINUX || JUCE_BSD
 #include <dlfcn.h>
 #include <jack/jack.h>
#endif

namespace JackLibrary
{
namespace
{
#if JUCE_LINUX || JUCE_BSD
// The name JUCE's JACK devices load; the handle stays open, as theirs does.
void* library()
{
    static void* const handle = dlopen ("libjack.so.0", RTLD_LAZY);
    return handle;
}

template <typename Function>
Function* function (const char* name)
{
    auto* handle = library();
    return handle != nullptr ? reinterpret_cast<Function*> (dlsym (handle, name)) : nullptr;
}

juce::StringArray portList (const char** ports)
{
    juce::StringArray names;
    for (auto** port = ports; port != nullptr && *port != nullptr; ++port)
        names.add (juce::CharPointer_UTF8 (*port));
    return names;
}
#endif
} // namespace

void silenceErrorOutput()
{
#if JUCE_LINUX || JUCE_BSD
    using ErrorFunction = void (const char*);
    if (auto* setErrorFunction = function<void (ErrorFunction*)> ("jack_set_error_function"))
        setErrorFunction ([] (const char*) {});
#endif
}

bool isAvailable()
{
#if JUCE_LINUX || JUCE_BSD
    return library() != nullptr;
#else
    return false;
#endif
}

juce::String clientOf (const juce::String& portName)
{
    return portName.upToFirstOccurrenceOf (":", false, false);
}

std::optional<Graph> look (const char* clientName)
{
#if JUCE_LINUX || JUCE_BSD
    auto* open = function<jack_client_t* (const char*, jack_options_t, jack_status_t*, ...)> ("jack_client_open");
    auto* close = function<int (jack_client_t*)> ("jack_client_close");
    auto* getPorts = function<const char** (jack_client_t*, const char*, const char*, unsigned long)> ("jack_get_ports");
    auto* release = function<void (void*)> ("jack_free");
    if (open == nullptr || close == nullptr || getPorts == nullptr || release == nullptr)
        return std::nullopt;

    jack_status_t status {};
    auto* client = open (clientName, JackNoStartServer, &status);
    if (client == nullptr)
        return std::nullopt;

    const auto ports = [&] (const char* type, unsigned long flags)
    {
        auto** names = getPorts (client, nullptr, type, flags);
        auto list = portList (names);
        if (names != nullptr)
            release (static_cast<void*> (names));
        return list;
    };

    Graph graph;
    graph.outputs = ports (nullptr, JackPortIsOutput);
    graph.inputs = ports (nullptr, JackPortIsInput);
    graph.physicalCapture = ports (JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput | JackPortIsPhysical);
    graph.physicalPlayback = ports (JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput | JackPortIsPhysical);

    close (client);
    return graph;
#else
    juce::ignoreUnused (clientName);
    return std::nullopt;
#endif
}
} // namespace JackLibrary
