#include "SessionFiles.h"

#include "standalone/SettingsFile.h"

namespace SessionFiles
{
std::unique_ptr<juce::PropertiesFile> open (const juce::String& path, juce::String& problem, juce::String& warning)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
    {
        problem = "the session path \"" + path + "\" is not an absolute path";
        return nullptr;
    }

    const juce::File folder (path);

    if (folder.existsAsFile())
    {
        problem = "the session path " + folder.getFullPathName() + " is a file, not a folder";
        return nullptr;
    }

    if (! folder.createDirectory() || ! folder.hasWriteAccess())
    {
        problem = "cannot write in the session folder " + folder.getFullPathName();
        return nullptr;
    }

    auto options = SettingsFile::wrapperOptions();
    options.folderName = folder.getFullPathName();
    // Only an explicit save writes: the session manager decides when.
    options.millisecondsBeforeSaving = -1;

    return SettingsFile::open (options, warning);
}

bool save (juce::PropertiesFile& settings)
{
    settings.getFile().getParentDirectory().createDirectory();
    return settings.save();
}
} // namespace SessionFiles
