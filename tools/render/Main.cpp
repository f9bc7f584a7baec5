#include "CommandLine.h"
#include "ParameterTable.h"
#include "PluginProcessor.h"
#include "RenderJob.h"

#include <iostream>
#include <unistd.h>

// glintcraft-render: restores a recorded file with the plug-in's own processor,
// without a host, for batches and servers.
int main (int argc, char* argv[])
{
    // The parameter state runs timers, which need a message manager to exist.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    const auto parsed = CommandLine::parse (juce::StringArray (argv + 1, argc - 1));

    if (! parsed.ok())
    {
        std::cerr << "glintcraft-render: " << parsed.error << "\n"
                  << "Try 'glintcraft-render --help'." << std::endl;
        return exitUsageError;
    }

    const auto& options = parsed.options;

    if (options.showHelp)
    {
        std::cout << CommandLine::usage();
        return exitSuccess;
    }

    if (options.listParameters)
    {
        GlintcraftAudioProcessor processor;
        std::cout << ParameterTable::list (processor);
        return exitSuccess;
    }

    const auto showProgress = ! options.quiet && isatty (STDERR_FILENO) != 0;
    return RenderJob (options, std::cout, std::cerr, showProgress).run();
}
