/*
 * Opens and saves a session's settings file in the folder the manager names. open() checks the
 * path and folder, removes leftover temporary files, then reads the file through
 * SettingsFile::open with autosave off, turning a read warning into an unreadableState failure.
 * save() writes the file, then syncs its folder through the given SyncFolder, which tests can
 * replace.
 */
#include "SessionFiles.h"

#include "standalone/SettingsFile.h"

#include <fcntl.h>
#include <unistd.h>

namespace SessionFiles
{
namespace
{
// JUCE's TemporaryFile names the file it writes a save into
// "Glintcraft_temp<hex>.settings", beside the settings file.
void removeCutShortSaves (const juce::File& settingsFile)
{
    // For a default file Glintcraft.settings the pattern is Glintcraft_temp*.settings; only the
    // folder itself is searched, not its subfolders.
    const auto pattern = settingsFile.getFileNameWithoutExtension() + "_temp*" + settingsFile.getFileExtension();
    for (const auto& leftOver : settingsFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, pattern))
        leftOver.deleteFile();
}
} // namespace

Opened open (const juce::String& path)
{
    Opened result;
    // Every early return below is a folder failure; the failure becomes none only once the
    // settings are read.
    result.failure = Opened::Failure::cannotUseFolder;

    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
    {
        result.problem = "the session path \"" + path + "\" is not an absolute path";
        return result;
    }

    const juce::File folder (path);

    if (folder.existsAsFile())
    {
        result.problem = "the session path " + folder.getFullPathName() + " is a file, not a folder";
        return result;
    }

    // createDirectory also succeeds when the folder exists already, so a first open and a later
    // one take the same path here.
    if (! folder.createDirectory() || ! folder.hasWriteAccess())
    {
        result.problem = "cannot write in the session folder " + folder.getFullPathName();
        return result;
    }

    auto options = SettingsFile::wrapperOptions();
    options.folderName = folder.getFullPathName();
    // Only an explicit save writes: the session manager decides when.
    options.millisecondsBeforeSaving = -1;

    removeCutShortSaves (options.getDefaultFile());

    juce::String warning;
    juce::File keptAs;
    auto settings = SettingsFile::open (options, warning,
                                        [&keptAs] (const juce::File& file, const juce::File& target)
                                        {
                                            // Records where the unreadable file goes, so the
                                            // message can say whether it was set aside.
                                            keptAs = target;
                                            return file.moveFileTo (target);
                                        });

    if (warning.isNotEmpty())
    {
        result.failure = Opened::Failure::unreadableState;
        const auto file = options.getDefaultFile().getFullPathName();
        result.problem = keptAs.existsAsFile()
                             ? "cannot read the session's state " + file + "; it is kept as " + keptAs.getFullPathName()
                                   + " and the next open starts afresh"
                             : "cannot read the session's state " + file + " nor set it aside";
        // So that the settings object, destroyed on return, writes no file on its way out.
        settings->setNeedsToBeSaved (false);
        return result;
    }

    result.failure = Opened::Failure::none;
    result.settings = std::move (settings);
    return result;
}

bool syncFolderToDisk (const juce::File& folder)
{
    const auto descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;

    const auto synced = ::fsync (descriptor) == 0;
    ::close (descriptor);
    return synced;
}

bool save (juce::PropertiesFile& settings, const SyncFolder& syncFolder)
{
    const auto folder = settings.getFile().getParentDirectory();
    folder.createDirectory();
    // The folder is synced only after the file was written; && skips it otherwise.
    return settings.save() && syncFolder (folder);
}
} // namespace SessionFiles
