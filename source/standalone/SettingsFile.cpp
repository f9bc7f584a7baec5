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
} // namespace SettingsFile
