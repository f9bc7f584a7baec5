#pragma once

#include "CommandLine.h"

#include <ostream>

// What the program's exit status means to a batch script.
enum ExitCode
{
    exitSuccess = 0,
    exitFileError = 1,      // a file could not be read or written
    exitUsageError = 2,     // the command line asks for something impossible
    exitInterrupted = 130   // stopped by Ctrl-C or a termination request, as shells report it
};

// One render from INPUT to OUTPUT with everything the options ask for. Checks
// all it can before writing anything, and writes OUTPUT under a temporary name
// that replaces the target only when the render is complete, so a failure never
// leaves a partial file behind.
class RenderJob
{
public:
    RenderJob (const RenderOptions& optionsToRun, std::ostream& standardOut, std::ostream& standardError,
               bool showProgress);

    ExitCode run();

private:
    ExitCode fail (ExitCode code, const juce::String& message);
    bool sameFile (const juce::File& a, const juce::File& b) const;

    const RenderOptions& options;
    std::ostream& out;
    std::ostream& err;
    const bool progressWanted;
};
