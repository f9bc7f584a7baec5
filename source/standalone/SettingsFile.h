#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <memory>

// The app's settings file: the audio device setup and the processor's state
// under "filterState". Name, folder and format are those JUCE's standalone
// wrapper has always used, so files written by earlier versions still load.
namespace SettingsFile
{
juce::PropertiesFile::Options wrapperOptions();

// Opens the settings. A file that cannot be read (truncated, corrupt) is kept
// beside it with ".bad" added to its name, never written over, and the app
// starts with defaults; WARNING then says what happened, for stderr.
std::unique_ptr<juce::PropertiesFile> open (const juce::PropertiesFile::Options& options, juce::String& warning);
} // namespace SettingsFile
