#include "standalone/audio/JackLibrary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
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
