#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// Where the app keeps its state in a session: the folder the session manager
// names, holding Glintcraft.settings in the format of the app's own settings
// file (the device setup, and the sound under "filterState"). Nothing is
// written until the manager asks for a save; each save goes to a temporary
// file renamed over the old one (JUCE's XmlElement::writeTo), so a crash
// mid-save leaves the last save whole.
namespace SessionFiles
{
// Opens the state kept in the folder PATH, creating the folder on a first
// open (the settings then start empty, as at a first start). Null, with
// PROBLEM saying why, when PATH is not an absolute path or is not a folder
// the app can write in. PATH is only ever used as a file name. A settings
// file that cannot be read is set aside as SettingsFile::open does; WARNING
// then says so.
std::unique_ptr<juce::PropertiesFile> open (const juce::String& path, juce::String& problem, juce::String& warning);

// Writes SETTINGS (even when unchanged, so that a save always leaves the
// file behind). False when it could not be written.
bool save (juce::PropertiesFile& settings);
} // namespace SessionFiles
