#include "standalone/audio/JackLibrary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Without a server, libjack writes five lines to stderr at every try to reach
// one: the app looks for its server once a second while it is away.
TEST (JackLibrary, LookingForAnAbsentServerPrintsNothing)
{
    if (! JackLibrary::isAvailable())
        GTEST_SKIP() << "no libjack on this machine";

    const auto* previousServer = std::getenv ("JACK_DEFAULT_SERVER");
    const std::string restore = previousServer != nullptr ? previousServer : "";
    setenv ("JACK_DEFAULT_SERVER", ("glintcraft-absent-" + std::to_string (getpid())).c_str(), 1);
    setenv ("JACK_NO_START_SERVER", "1", 1);

    const juce::TemporaryFile captured (".stderr");
    std::fflush (stderr);
    const auto savedStderr = dup (STDERR_FILENO);
    const auto file = open (captured.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE (file, 0);
    dup2 (file, STDERR_FILENO);

    JackLibrary::silenceErrorOutput();
    const auto graph = JackLibrary::look();

    std::fflush (stderr);
    dup2 (savedStderr, STDERR_FILENO);
    close (savedStderr);
    close (file);
    if (previousServer != nullptr)
        setenv ("JACK_DEFAULT_SERVER", restore.c_str(), 1);
    else
        unsetenv ("JACK_DEFAULT_SERVER");

    EXPECT_FALSE (graph.has_value());
    EXPECT_EQ (captured.getFile().loadFileAsString(), juce::String()) << "libjack complained";
}

namespace
{
// Sets NAME to VALUE (unsets it when VALUE is null) for the scope's life.
struct ScopedEnvironment
{
    ScopedEnvironment (const char* nameToSet, const char* value) : name (nameToSet)
    {
        if (const auto* old = std::getenv (name))
            previous = old;
        if (value != nullptr)
            setenv (name, value, 1);
        else
            unsetenv (name);
    }

    ~ScopedEnvironment()
    {
        if (previous.has_value())
            setenv (name, previous->c_str(), 1);
        else
            unsetenv (name);
    }

    const char* name;
    std::optional<std::string> previous;
};
} // namespace

// PipeWire's clients find it by the socket in their runtime folder: the
// app takes PipeWire for running only where that socket is, never for a
// plain file (a stale lock, say) or an empty folder.
TEST (JackLibrary, TakesPipeWireForRunningWhereItsSocketIs)
{
    const juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    ASSERT_TRUE (folder.createDirectory());

    const ScopedEnvironment noRuntime ("PIPEWIRE_RUNTIME_DIR", nullptr);
    const ScopedEnvironment remote ("PIPEWIRE_REMOTE", nullptr);
    const ScopedEnvironment runtime ("XDG_RUNTIME_DIR", folder.getFullPathName().toRawUTF8());
    EXPECT_FALSE (JackLibrary::isPipeWireRunning()) << "an empty folder";

    ASSERT_TRUE (folder.getChildFile ("pipewire-0").replaceWithText ("not a socket"));
    EXPECT_FALSE (JackLibrary::isPipeWireRunning()) << "a plain file";
    folder.getChildFile ("pipewire-0").deleteFile();

    const auto socketPath = folder.getChildFile ("pipewire-0").getFullPathName();
    const auto listening = socket (AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy (address.sun_path, socketPath.toRawUTF8(), sizeof (address.sun_path) - 1);
    ASSERT_EQ (bind (listening, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
    EXPECT_TRUE (JackLibrary::isPipeWireRunning()) << "PipeWire's socket";

    const ScopedEnvironment otherRemote ("PIPEWIRE_REMOTE", "pipewire-1");
    EXPECT_FALSE (JackLibrary::isPipeWireRunning()) << "another remote named";

    close (listening);
    folder.deleteRecursively();
}

// Where PipeWire's modules are (PIPEWIRE_MODULE_DIR, as PipeWire itself
// reads it), its libjack is in jack/ beside them.
TEST (JackLibrary, FindsPipeWiresLibjackBesideItsModules)
{
    const juce::TemporaryFile folderName;
    const auto modules = folderName.getFile();
    ASSERT_TRUE (modules.getChildFile ("jack").createDirectory());
    const ScopedEnvironment moduleFolder ("PIPEWIRE_MODULE_DIR", modules.getFullPathName().toRawUTF8());

    EXPECT_EQ (JackLibrary::pipeWireLibrary(), juce::File()) << "no libjack there";

    const auto library = modules.getChildFile ("jack").getChildFile ("libjack.so.0");
    ASSERT_TRUE (library.replaceWithText ("a library"));
    EXPECT_EQ (JackLibrary::pipeWireLibrary(), library);

    modules.deleteRecursively();
}
