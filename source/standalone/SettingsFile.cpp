#include "SettingsFile.h"

namespace SettingsFile
{
juce::PropertiesFile::Options wrapperOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = JucePlugin_Name;
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
    options.folderName = "~/.config";
#endif
    return options;
}

std::unique_ptr<juce::PropertiesFile> open (const juce::PropertiesFile::Options& options, juce::String& warning,
                                            const MoveFile& moveAside)
{
    auto settings = std::make_unique<juce::PropertiesFile> (options);

    if (settings->isValidFile())
        return settings;

    const auto file = settings->getFile();
    // "Glintcraft.settings.bad", or "Glintcraft.settings(2).bad" when an earlier one is kept.
    const auto keptAs = file.getSiblingFile (file.getFileName() + ".bad").getNonexistentSibling (true);

    if (! moveAside (file, keptAs))
    {
        // Saving would write over the file we could not read: leave it alone.
        warning = "Glintcraft: cannot read the settings file " + file.getFullPathName()
                  + " nor set it aside; starting with default settings, which will not be saved";
        auto untouched = options;
        untouched.doNotSave = true;
        return std::make_unique<juce::PropertiesFile> (untouched);
    }

    warning = "Glintcraft: cannot read the settings file " + file.getFullPathName()
              + "; starting with default settings. The unreadable file is kept as " + keptAs.getFullPathName();
    return std::make_unique<juce::PropertiesFile> (options);
}

juce::String whyCannotWrite (juce::PropertiesFile& settings)
{
    const auto file = settings.getFile();

    // A file where a folder on the way should be: the system would only say
    // "File exists" or "Not a directory".
    for (auto folder = file.getParentDirectory(); ! folder.isDirectory() && folder != folder.getParentDirectory();
         folder = folder.getParentDirectory())
        if (folder.existsAsFile())
            return folder.getFullPathName() + " is a file, not a folder";

    if (const auto made = file.getParentDirectory().createDirectory(); made.failed())
        return made.getErrorMessage();

    // The settings as they would be written, into a file of their own: a disk
    // with room for a few bytes but not for the whole file says so too.
    const auto text = settings.createXml ("PROPERTIES")->toString();
    juce::TemporaryFile trial (file, juce::TemporaryFile::useHiddenFile);
    juce::FileOutputStream out (trial.getFile());
    if (out.failedToOpen())
        return out.getStatus().getErrorMessage();

    const auto wrote = out.writeText (text, false, false, nullptr);
    out.flush();
    if (out.getStatus().failed())
        return out.getStatus().getErrorMessage();
    if (! wrote || trial.getFile().getSize() < (juce::int64) text.getNumBytesAsUTF8())
        return "the disk is full";

    return "the file could not be replaced";
}
} // namespace SettingsFile
