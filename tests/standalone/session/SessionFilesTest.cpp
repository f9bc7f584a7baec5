/*
 * Tests SessionFiles, which maps a session path to a folder holding one settings PropertiesFile.
 * open creates the folder, clears what cut-short saves left behind, sets aside an unreadable
 * settings file and reports failures through Opened. save writes the file and then syncs the
 * folder. Each test uses a fresh temporary path that TearDown deletes.
 */
#include "standalone/session/SessionFiles.h"

#include <gtest/gtest.h>

namespace
{
class SessionFilesTest : public ::testing::Test
{
protected:
    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder = juce::File::createTempFile ("session");
    juce::File path = folder.getChildFile ("Glintcraft.nABCD");
};

TEST_F (SessionFilesTest, AFirstOpenStartsEmptyAndOnlyASaveWrites)
{
    auto opened = SessionFiles::open (path.getFullPathName());
    ASSERT_NE (opened.settings, nullptr) << opened.problem;
    auto& settings = *opened.settings;
    EXPECT_TRUE (path.isDirectory());
    EXPECT_EQ (settings.getFile(), path.getChildFile ("Glintcraft.settings"));
    EXPECT_TRUE (settings.getAllProperties().size() == 0);

    settings.setValue ("filterState", "sound");
    // Setting a value does not write the file; only SessionFiles::save does.
    EXPECT_FALSE (settings.getFile().exists());

    ASSERT_TRUE (SessionFiles::save (settings));
    // Cleared so that the PropertiesFile's destructor, which saves if needed, writes nothing
    // outside SessionFiles::save.
    settings.setNeedsToBeSaved (false);
    opened.settings = nullptr;

    auto reopened = SessionFiles::open (path.getFullPathName());
    ASSERT_NE (reopened.settings, nullptr);
    EXPECT_EQ (reopened.settings->getValue ("filterState"), "sound");
}

TEST_F (SessionFilesTest, RefusesAPathItCannotUseAsItsFolder)
{
    folder.createDirectory();
    const auto aFile = folder.getChildFile ("a-file");
    aFile.create();

    // An empty path, a relative path, an existing file and a path under a file: none of them can
    // become the folder.
    for (const auto& badPath : { juce::String(), juce::String ("relative/Glintcraft.nABCD"), aFile.getFullPathName(),
                                 aFile.getChildFile ("Glintcraft.nABCD").getFullPathName() })
    {
        const auto opened = SessionFiles::open (badPath);
        EXPECT_EQ (opened.settings, nullptr) << badPath;
        EXPECT_EQ (opened.failure, SessionFiles::Opened::Failure::cannotUseFolder) << badPath;
        EXPECT_TRUE (opened.problem.isNotEmpty()) << badPath;
    }

    // The relative path must not have created a folder under the working directory.
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("relative").exists());
}

TEST_F (SessionFilesTest, AnUnreadableStateIsSetAsideAndTheOpenFailsThenTheNextStartsEmpty)
{
    path.createDirectory();
    path.getChildFile ("Glintcraft.settings").replaceWithText ("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=");

    const auto opened = SessionFiles::open (path.getFullPathName());
    EXPECT_EQ (opened.settings, nullptr);
    EXPECT_EQ (opened.failure, SessionFiles::Opened::Failure::unreadableState);
    EXPECT_TRUE (opened.problem.contains ("Glintcraft.settings.bad")) << opened.problem;
    EXPECT_TRUE (path.getChildFile ("Glintcraft.settings.bad").existsAsFile());
    // The file is moved, not copied, so the next open finds no settings and starts empty.
    EXPECT_FALSE (path.getChildFile ("Glintcraft.settings").exists());

    const auto again = SessionFiles::open (path.getFullPathName());
    ASSERT_NE (again.settings, nullptr);
    EXPECT_TRUE (again.settings->getAllProperties().size() == 0);
    EXPECT_TRUE (path.getChildFile ("Glintcraft.settings.bad").existsAsFile());
}

TEST_F (SessionFilesTest, AnOpenClearsWhatASaveCutShortLeftBehind)
{
    path.createDirectory();
    // Named as a temporary copy of the settings file, the way a cut-short save leaves it. open
    // removes it and keeps unrelated files.
    const auto leftOver = path.getChildFile ("Glintcraft_temp5a1e0b2c.settings");
    leftOver.replaceWithText ("<?xml version=\"1.0\"?><PROPERTIES><VAL");
    const auto notOurs = path.getChildFile ("notes.txt");
    notOurs.replaceWithText ("the second take was better");

    const auto opened = SessionFiles::open (path.getFullPathName());
    ASSERT_NE (opened.settings, nullptr) << opened.problem;
    EXPECT_FALSE (leftOver.exists());
    EXPECT_TRUE (notOurs.existsAsFile());
}

TEST_F (SessionFilesTest, ASaveSyncsTheFolderOnceTheNewFileIsInPlace)
{
    auto opened = SessionFiles::open (path.getFullPathName());
    ASSERT_NE (opened.settings, nullptr);
    auto& settings = *opened.settings;
    settings.setValue ("filterState", "bass");

    juce::StringArray synced;
    // Records the folder and the content of each file at the moment of the sync.
    const auto recordFolder = [&] (const juce::File& syncedFolder)
    {
        // What the folder names at the sync is what a power cut leaves.
        synced.add (syncedFolder.getFullPathName());
        for (const auto& file : syncedFolder.findChildFiles (juce::File::findFiles, false))
            synced.add (file.getFileName() + "=" + juce::String (file.loadFileAsString().contains ("bass") ? "bass" : "?"));
        return true;
    };

    ASSERT_TRUE (SessionFiles::save (settings, recordFolder));
    // Only the settings file, already holding the new content, is present when the folder is
    // synced; no temporary file remains.
    EXPECT_EQ (synced.joinIntoString ("|"), path.getFullPathName() + "|Glintcraft.settings=bass");

    // A folder that cannot be synced makes the save fail: nothing says the file would outlive a power cut.
    EXPECT_FALSE (SessionFiles::save (settings, [] (const juce::File&) { return false; }));
    EXPECT_TRUE (SessionFiles::syncFolderToDisk (path));
    // syncFolderToDisk fails on a folder that does not exist.
    EXPECT_FALSE (SessionFiles::syncFolderToDisk (path.getChildFile ("no-such-folder")));
    settings.setNeedsToBeSaved (false);
}
} // namespace
