#include "JackLibrary.h"

#if JUCE_LINUX || JUCE_BSD
 #include <dlfcn.h>
 #include <jack/jack.h>
 #include <link.h>
 #include <sys/stat.h>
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
Function* function (void* handle, const char* name)
{
    return handle != nullptr ? reinterpret_cast<Function*> (dlsym (handle, name)) : nullptr;
}

template <typename Function>
Function* function (const char* name)
{
    return function<Function> (library(), name);
}

using OpenFunction = jack_client_t* (const char*, jack_options_t, jack_status_t*, ...);
using CloseFunction = int (jack_client_t*);
using ErrorFunction = void (const char*);
using SetErrorFunction = void (ErrorFunction*);

// Whether a server answers through the libjack HANDLE, opening and closing
// a client of no ports when one does.
bool serverAnswersThrough (void* handle)
{
    auto* open = function<OpenFunction> (handle, "jack_client_open");
    auto* close = function<CloseFunction> (handle, "jack_client_close");
    if (open == nullptr || close == nullptr)
        return false;

    if (auto* setErrorFunction = function<SetErrorFunction> (handle, "jack_set_error_function"))
        setErrorFunction ([] (const char*) {});

    jack_status_t status {};
    auto* client = open ("Glintcraft-look", JackNoStartServer, &status);
    if (client == nullptr)
        return false;

    close (client);
    return true;
}

juce::File folderOfLibrary (const char* soname)
{
    auto* handle = dlopen (soname, RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr)
        return {};

    char origin[4096] {};
    const auto found = dlinfo (handle, RTLD_DI_ORIGIN, origin) == 0;
    dlclose (handle);
    return found ? juce::File (juce::CharPointer_UTF8 (origin)) : juce::File();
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

juce::File pipeWireLibrary()
{
#if JUCE_LINUX || JUCE_BSD
    // PipeWire keeps its modules in pipewire-0.3 beside libpipewire (or where
    // PIPEWIRE_MODULE_DIR says), and pipewire-jack its libjack in jack/ there,
    // the folder pw-jack puts first in the library path.
    const auto modules = juce::SystemStats::getEnvironmentVariable ("PIPEWIRE_MODULE_DIR", {});
    const auto folder = modules.isNotEmpty() ? juce::File (modules)
                                             : folderOfLibrary ("libpipewire-0.3.so.0").getChildFile ("pipewire-0.3");
    const auto library = folder.getChildFile ("jack").getChildFile ("libjack.so.0");
    if (folder != juce::File() && library.existsAsFile())
        return library;
#endif
    return {};
}

bool isPipeWireRunning()
{
#if JUCE_LINUX || JUCE_BSD
    // Where PipeWire's clients look for it: the remote's name in the runtime folder.
    auto folder = juce::SystemStats::getEnvironmentVariable ("PIPEWIRE_RUNTIME_DIR", {});
    if (folder.isEmpty())
        folder = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});
    const auto remote = juce::SystemStats::getEnvironmentVariable ("PIPEWIRE_REMOTE", "pipewire-0");
    if (folder.isEmpty())
        return false;

    struct stat info {};
    const auto socket = juce::File (folder).getChildFile (remote).getFullPathName();
    return stat (socket.toRawUTF8(), &info) == 0 && S_ISSOCK (info.st_mode);
#else
    return false;
#endif
}

bool loadForThisDesktop (bool askSystemServer)
{
#if JUCE_LINUX || JUCE_BSD
    const auto pipeWires = pipeWireLibrary();
    if (! isPipeWireRunning() || pipeWires == juce::File())
        return false;

    if (askSystemServer)
    {
        // The system's libjack, asked in a namespace of its own: once loaded
        // here, jackd2's copy never unloads, and would stand in the way.
        if (auto* system = dlmopen (LM_ID_NEWLM, "libjack.so.0", RTLD_LAZY | RTLD_LOCAL))
        {
            const auto answered = serverAnswersThrough (system);
            dlclose (system);
            if (answered)
                return false;
        }
    }

    // Loaded by its path, it is the libjack.so.0 the loader gives out from now
    // on (by its soname) to JUCE's JACK type and to library() here.
    return dlopen (pipeWires.getFullPathName().toRawUTF8(), RTLD_LAZY | RTLD_LOCAL) != nullptr;
#else
    juce::ignoreUnused (askSystemServer);
    return false;
#endif
}

void silenceErrorOutput()
{
#if JUCE_LINUX || JUCE_BSD
    if (auto* setErrorFunction = function<SetErrorFunction> ("jack_set_error_function"))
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
    auto* open = function<OpenFunction> ("jack_client_open");
    auto* close = function<CloseFunction> ("jack_client_close");
    auto* getPorts = function<const char** (jack_client_t*, const char*, const char*, unsigned long)> ("jack_get_ports");
    auto* release = function<void (void*)> ("jack_free");
    auto* sampleRate = function<jack_nframes_t (jack_client_t*)> ("jack_get_sample_rate");
    auto* bufferSize = function<jack_nframes_t (jack_client_t*)> ("jack_get_buffer_size");
    auto* version = function<const char*()> ("jack_get_version_string");
    if (open == nullptr || close == nullptr || getPorts == nullptr || release == nullptr || sampleRate == nullptr
        || bufferSize == nullptr)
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
    graph.sampleRate = static_cast<double> (sampleRate (client));
    graph.bufferSize = static_cast<int> (bufferSize (client));
    // PipeWire's libjack says so in its version ("... (using PipeWire 0.3.65)").
    graph.isPipeWire = version != nullptr && juce::String (version()).contains ("PipeWire");

    close (client);
    return graph;
#else
    juce::ignoreUnused (clientName);
    return std::nullopt;
#endif
}
} // namespace JackLibrary
