#include "standalone/SettingsFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// A settings file as the wrapper writes it, with a state block and a device setup.
const char* const goodSettings = R"(<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="filterState" val="12.VMjLgrBQJD0P"/>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="ALSA" audioOutputDeviceName="default"/>
  </VALUE>
</PROPERTIES>
)";

// MemoryBlock's own comparison hands memcmp a null pointer for empty blocks.
bool sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    return a.getSize() == b.getSize() && (a.isEmpty() || std::memcmp (a.getData(), b.getData(), a.getSize()) == 0);
}

struct UnreadableFile
{
    const char* what;
    juce::MemoryBlock content;
};

std::vector<UnreadableFile> unreadableFiles()
{
    const juce::String good (goodSettings);
    return {
        { "truncated mid-way", juce::MemoryBlock (good.toRawUTF8(), good.getNumBytesAsUTF8() / 2) },
        { "truncated before its last tag", juce::MemoryBlock (good.toRawUTF8(), (size_t) good.lastIndexOf ("</PROPERTIES>")) },
        { "empty", juce::MemoryBlock() },
        { "not text", juce::MemoryBlock ("\x01\xff\x00\x7f garbage", 12) },
        { "another kind of XML", juce::MemoryBlock ("<SOMETHING/>", 12) },
    };
}

class SettingsFileTest : public ::testing::Test
{
protected:
    SettingsFileTest()
    {
        folder = juce::File::createTempFile ("settings");
        folder.createDirectory();
        options = SettingsFile::wrapperOptions();
        options.folderName = folder.getFullPathName();
    }

    ~SettingsFileTest() override { folder.deleteRecursively(); }

    juce::File settingsFile() const { return folder.getChildFile ("Glintcraft.settings"); }
    juce::File keptFile (const char* name) const { return folder.getChildFile (name); }

    // Unlike File::replaceWithData, leaves an empty file when given no bytes.
    void writeSettingsFile (const juce::MemoryBlock& content) const
    {
        settingsFile().deleteFile();
        juce::FileOutputStream out (settingsFile());
        ASSERT_TRUE (out.openedOk());
        if (! content.isEmpty()) // JUCE would hand memcpy a null pointer
            out.write (content.getData(), content.getSize());
    }

    juce::File folder;
    juce::PropertiesFile::Options options;
};
} // namespace

TEST_F (SettingsFileTest, LivesWhereTheWrapperAlwaysPutItInItsFormat)
{
    const auto defaults = SettingsFile::wrapperOptions();
    EXPECT_EQ (defaults.getDefaultFile(), juce::File ("~/.config/Glintcraft.settings"));
    EXPECT_EQ (defaults.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_FALSE (defaults.commonToAllUsers);
}

TEST_F (SettingsFileTest, AReadableFileLoadsWithoutWarning)
{
    ASSERT_TRUE (settingsFile().replaceWithText (goodSettings));

    juce::String warning;
    const auto settings = SettingsFile::open (options, warning);

    EXPECT_TRUE (warning.isEmpty()) << warning;
    EXPECT_EQ (settings->getValue ("filterState"), "12.VMjLgrBQJD0P");
    EXPECT_NE (settings->getXmlValue ("audioSetup"), nullptr);
    EXPECT_FALSE (keptFile ("Glintcraft.settings.bad").exists());
}

TEST_F (SettingsFileTest, NoFileIsAFirstStartNotAFault)
{
    juce::String warning;
    const auto settings = SettingsFile::open (options, warning);

    EXPECT_TRUE (warning.isEmpty()) << warning;
    EXPECT_TRUE (settings->getAllProperties().size() == 0);
}

TEST_F (SettingsFileTest, AnUnreadableFileIsKeptAsideAndTheAppStartsWithDefaults)
{
    for (const auto& c : unreadableFiles())
    {
        SCOPED_TRACE (c.what);
        writeSettingsFile (c.content);

        juce::String warning;
        const auto settings = SettingsFile::open (options, warning);

        EXPECT_TRUE (settings->getAllProperties().size() == 0);
        EXPECT_TRUE (warning.contains (settingsFile().getFullPathName())) << warning;

        const auto kept = keptFile ("Glintcraft.settings.bad");
        EXPECT_TRUE (warning.contains (kept.getFullPathName())) << warning;
        juce::MemoryBlock keptContent;
        ASSERT_TRUE (kept.loadFileAsData (keptContent)) << "the unreadable file is kept beside";
        EXPECT_TRUE (sameBytes (keptContent, c.content));

        // What the app writes from now on goes to a fresh file, not over the kept one.
        settings->setValue ("filterState", "fresh");
        ASSERT_TRUE (settings->save());
        juce::MemoryBlock keptAfterSave;
        kept.loadFileAsData (keptAfterSave);
        EXPECT_TRUE (sameBytes (keptAfterSave, c.content)) << "written over by a save";

        kept.deleteFile();
    }
}

// The tests run as root, for whom a file's mode never stops a rename, so the
// failure is stood in.
TEST_F (SettingsFileTest, AnUnreadableFileThatCannotBeSetAsideIsNeverWrittenOver)
{
    const auto renameFails = [] (const juce::File&, const juce::File&) { return false; };

    for (const auto& c : unreadableFiles())
    {
        SCOPED_TRACE (c.what);
        writeSettingsFile (c.content);

        juce::String warning;
        {
            const auto settings = SettingsFile::open (options, warning, renameFails);
            EXPECT_TRUE (settings->getAllProperties().size() == 0);

            // What the app writes as it runs, and on closing the file.
            settings->setValue ("filterState", "fresh");
            settings->save();
        }

        EXPECT_TRUE (warning.contains (settingsFile().getFullPathName())) << warning;
        EXPECT_TRUE (warning.contains ("will not be saved")) << warning;
        juce::MemoryBlock after;
        EXPECT_TRUE (settingsFile().loadFileAsData (after));
        EXPECT_TRUE (sameBytes (after, c.content)) << "the unreadable file was written over";
        EXPECT_FALSE (keptFile ("Glintcraft.settings.bad").exists());
    }
}

TEST_F (SettingsFileTest, AnEarlierKeptFileIsNotWrittenOver)
{
    ASSERT_TRUE (keptFile ("Glintcraft.settings.bad").replaceWithText ("first damage"));
    ASSERT_TRUE (settingsFile().replaceWithText ("second damage"));

    juce::String warning;
    SettingsFile::open (options, warning);

    EXPECT_EQ (keptFile ("Glintcraft.settings.bad").loadFileAsString(), "first damage");
    EXPECT_EQ (keptFile ("Glintcraft.settings(2).bad").loadFileAsString(), "second damage");
    EXPECT_TRUE (warning.contains ("Glintcraft.settings(2).bad")) << warning;
}

// A settings folder that cannot be made (a regular file stands where it
// should be, which stops root too): the save fails, and the person is told
// which file is in the way.
TEST_F (SettingsFileTest, SaysWhyASaveFailed)
{
    ASSERT_TRUE (folder.getChildFile ("config").replaceWithText ("a file, not a folder"));
    options.folderName = folder.getChildFile ("config").getChildFile ("glintcraft").getFullPathName();

    juce::String warning;
    auto settings = SettingsFile::open (options, warning);
    settings->setValue ("filterState", "12.VMjLgrBQJD0P");
    EXPECT_FALSE (settings->saveIfNeeded());
    EXPECT_EQ (SettingsFile::whyCannotWrite (*settings), folder.getChildFile ("config").getFullPathName() + " is a file, not a folder");
}
