/*
 * Turns the renderer's arguments into Options or an error message, and supplies the usage text.
 * parse walks the arguments once and stops at the first error. Options that take a value consume
 * the next argument, and other arguments that do not start with a dash are collected as file
 * names. --help and --list end parsing without needing files. Otherwise exactly two file names
 * become input and output, resolved against the current directory.
 */
#include "CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace
{
// The whole text must be a finite number: "0.7x", "", "nan" and "inf" are not.
std::optional<double> parseNumber (const juce::String& text)
{
    // The text is trimmed first, so " 0.5 " passes but "0.5 x" does not.
    const auto utf8 = text.trim().toStdString();
    if (utf8.empty())
        return std::nullopt;

    char* end = nullptr;
    // strtod only sets errno on failure, so it is cleared first. An out-of-range value such as
    // "1e999" then leaves ERANGE and is refused.
    errno = 0;
    const auto value = std::strtod (utf8.c_str(), &end);

    // For "0.7x", strtod stops at the x, so end falls short of the text's end. isfinite refuses
    // "nan" and "inf", which strtod itself accepts.
    if (errno != 0 || end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

juce::String parseSetting (const juce::String& text, std::vector<ParameterSetting>& settings)
{
    const auto separator = text.indexOfChar ('=');
    // A negative result means there is no '=', and 0 means the ID is empty, as in "=3".
    if (separator <= 0)
        return "--set expects ID=VALUE, got \"" + text + "\"";

    const auto id = text.substring (0, separator).trim();
    // Only the ID is trimmed here, because parseNumber trims the value. "gain = 2" therefore gives
    // ID "gain" and value 2.
    const auto valueText = text.substring (separator + 1);
    const auto value = parseNumber (valueText);

    if (! value.has_value())
        return "the value for " + id + " is not a number: \"" + valueText + "\"";

    // Settings keep their command-line order, and a repeated ID is kept each time.
    settings.push_back ({ id, *value });
    return {};
}

juce::String parseBlockSize (const juce::String& text, int& blockSize)
{
    const auto value = parseNumber (text);

    // The floor test refuses fractions, so "256.5" fails while "256.0" is taken as 256.
    if (! value.has_value() || *value < 1.0 || *value > CommandLine::maximumBlockSize || std::floor (*value) != *value)
        return "--block expects a whole number from 1 to " + juce::String (CommandLine::maximumBlockSize) + ", got \"" + text + "\"";

    blockSize = static_cast<int> (*value);
    return {};
}
} // namespace

CommandLine::Parsed CommandLine::parse (const juce::StringArray& arguments)
{
    Parsed result;
    auto& options = result.options;
    juce::StringArray positional;

    // The loop stops as soon as an error is recorded, so the first error is the one reported.
    for (int i = 0; i < arguments.size() && result.ok(); ++i)
    {
        const auto& argument = arguments[i];

        // Options that take a value read the next argument, whatever it looks like.
        const auto nextValue = [&]() -> std::optional<juce::String>
        {
            if (i + 1 >= arguments.size())
            {
                result.error = argument + " needs a value";
                return std::nullopt;
            }
            // The pre-increment consumes the value so the loop skips it. In "--set --quiet",
            // "--quiet" becomes the setting text.
            return arguments[++i];
        };

        // A lone "-" falls through to the file names; any other argument starting with a dash that
        // matches no option is an error.
        if (argument == "--help" || argument == "-h")
            options.showHelp = true;
        else if (argument == "--list")
            options.listParameters = true;
        else if (argument == "--quiet")
            options.quiet = true;
        else if (argument == "--set")
        {
            // When the value is missing, nextValue has already set the error, so nothing else
            // happens.
            if (const auto value = nextValue())
                result.error = parseSetting (*value, options.settings);
        }
        else if (argument == "--block")
        {
            if (const auto value = nextValue())
                result.error = parseBlockSize (*value, options.blockSize);
        }
        else if (argument == "--state")
        {
            if (const auto value = nextValue())
                options.stateToLoad = juce::File::getCurrentWorkingDirectory().getChildFile (*value);
        }
        else if (argument == "--save-state")
        {
            if (const auto value = nextValue())
                options.stateToSave = juce::File::getCurrentWorkingDirectory().getChildFile (*value);
        }
        else if (argument.startsWith ("-") && argument != "-")
            result.error = "unknown option " + argument;
        else
            positional.add (argument);
    }

    // Help and listing need no files, so they return before the count check.
    if (! result.ok() || options.showHelp || options.listParameters)
        return result;

    if (positional.size() != 2)
    {
        // With three file names a, b and c, the message is "too many files: a b c".
        result.error = positional.size() < 2 ? "INPUT and OUTPUT are required" : "too many files: " + positional.joinIntoString (" ");
        return result;
    }

    options.input = juce::File::getCurrentWorkingDirectory().getChildFile (positional[0]);
    options.output = juce::File::getCurrentWorkingDirectory().getChildFile (positional[1]);
    return result;
}

juce::String CommandLine::usage()
{
    return "Usage: glintcraft-render [options] INPUT OUTPUT\n"
           "\n"
           "Runs INPUT (WAV or AIFF, mono or stereo) through Glintcraft and writes OUTPUT\n"
           "as a 32-bit float WAV with the same sample rate and channel count.\n"
           "\n"
           "Options:\n"
           "  --set ID=VALUE      set a parameter to a plain value, as the editor would\n"
           "                      (repeatable, applied in order; see --list)\n"
           "  --state FILE        restore a saved state block before the --set options;\n"
           "                      a file that is no usable state stops the run\n"
           "  --save-state FILE   write the final state block after rendering\n"
           "  --block N           block size handed to the processor (default 512)\n"
           "  --list              print every parameter (ID, name, range, default) and exit\n"
           "  --quiet             no progress display\n"
           "  --help              print this text and exit\n"
           "\n"
           "Exit status: 0 rendered, 1 a file could not be read or written,\n"
           "2 the command line is wrong, 130 interrupted. OUTPUT is only written when\n"
           "the whole render succeeds.\n";
}
