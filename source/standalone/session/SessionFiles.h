#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

// Where the app keeps its state in a session: the folder the session manager
// names, holding Glintcraft.settings in the format of the app's own settings
// file (the device setup, and the sound under "filterState"). Nothing is
// written until the manager asks for a save; each save goes to a temporary
// file renamed over the old one (JUCE's XmlElement::writeTo, which syncs the
// temporary file), then the folder is synced so that the rename itself
// survives a power cut: after one, the folder holds the last save whole.
namespace SessionFiles
{
struct Opened
{
    enum class Failure
    {
        none,
        cannotUseFolder, // not an absolute path, a file, or a folder the app cannot write in
        unreadableState // the state is there but cannot be read: it is set aside
    };

    std::unique_ptr<juce::PropertiesFile> settings; // null when the open failed
    Failure failure = Failure::none;
    juce::String problem; // what failed, for the session manager to show
};

// Opens the state kept in the folder PATH, creating the folder on a first
// open (the settings then start empty, as at a first start). PATH is only
// ever used as a file name. Temporary files a save left behind when it was
// cut short are removed first. A state file that cannot be read is set aside
// as SettingsFile::open does (kept beside it with ".bad" added) and the open
// fails; the next open starts empty.
Opened open (const juce::String& path);

// Flushes what the folder holds (its names) to the disk: false when it could not.
using SyncFolder = std::function<bool (const juce::File& folder)>;
bool syncFolderToDisk (const juce::File& folder);

// Writes SETTINGS (even when unchanged, so that a save always leaves the
// file behind), then syncs its folder. False when either failed.
bool save (juce::PropertiesFile& settings, const SyncFolder& syncFolder = &syncFolderToDisk);
} // namespace SessionFiles
