#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <functional>
#include <memory>

// The app's settings file: the audio device setup and the processor's state
// under "filterState". Name, folder and format are those JUCE's standalone
// wrapper has always used, so files written by earlier versions still load.
namespace SettingsFile
{
juce::PropertiesFile::Options wrapperOptions();

// Moves FILE to TARGET, false when it stays where it was: a rename, unless a
// test stands in one that fails, as on a folder the user may not write in.
using MoveFile = std::function<bool (const juce::File& file, const juce::File& target)>;

// Opens the settings. A file that cannot be read (truncated, corrupt) is kept
// beside it with ".bad" added to its name, never written over, and the app
// starts with defaults; WARNING then says what happened, for stderr. Should
// moving it aside fail, it stays in place and nothing is saved over it.
std::unique_ptr<juce::PropertiesFile> open (const juce::PropertiesFile::Options& options, juce::String& warning,
                                            const MoveFile& moveAside = &juce::File::moveFileTo);

// Why SETTINGS could not be written: a file standing where a folder should
// be, or as the system tells it ("No space left on device", "Read-only file
// system"), found by making its folder and writing the same text into a file
// beside it, which is removed again. For the person, after a save failed.
juce::String whyCannotWrite (juce::PropertiesFile& settings);
} // namespace SettingsFile
