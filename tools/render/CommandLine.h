#pragma once

#include <juce_core/juce_core.h>
#include <optional>
#include <vector>

// One "--set ID=VALUE": the ID as typed and the value as a plain number. Whether
// the ID exists and the value fits its range is for the processor to say.
struct ParameterSetting
{
    juce::String parameterID;
    double value = 0.0;
};

// Everything the command line asks for.
struct RenderOptions
{
    juce::File input, output;
    std::vector<ParameterSetting> settings;
    std::optional<juce::File> stateToLoad, stateToSave;
    int blockSize = 512;
    bool listParameters = false;
    bool showHelp = false;
    bool quiet = false;
};

// Turns the arguments into RenderOptions, or says which argument is wrong.
class CommandLine
{
public:
    struct Parsed
    {
        RenderOptions options;
        juce::String error;     // empty when the arguments made sense

        bool ok() const noexcept { return error.isEmpty(); }
    };

    static Parsed parse (const juce::StringArray& arguments);
    static juce::String usage();

    // The largest block we hand the processor: a few seconds of audio at any rate.
    static constexpr int maximumBlockSize = 1 << 20;
};
