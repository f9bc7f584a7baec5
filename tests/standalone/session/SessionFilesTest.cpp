#include "standalone/session/SessionFiles.h"

#include <gtest/gtest.h>

namespace
{
class SessionFilesTest : public ::testing::Test
{
protected:
    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder = juce::File::createTempFile ("session");
};

TEST_F (SessionFilesTest, AFirstOpenStartsEmptyAndOnlyASaveWrites)
{
    const auto path = folder.getChildFile ("Glintcraft.nABCD");
    juce::String problem, warning;

    auto settings = SessionFiles::open (path.getFullPathName(), problem, warning);
    ASSERT_NE (settings, nullptr) << problem;
    EXPECT_TRUE (path.isDirectory());
    EXPECT_EQ (settings->getFile(), path.getChildFile ("Glintcraft.settings"));
    EXPECT_TRUE (settings->getAllProperties().size() == 0);

    settings->setValue ("filterState", "sound");
    EXPECT_FALSE (settings->getFile().exists());

    ASSERT_TRUE (SessionFiles::save (*settings));
    settings->setNeedsToBeSaved (false);
    settings = nullptr;

    auto reopened = SessionFiles::open (path.getFullPathName(), problem, warning);
    ASSERT_NE (reopened, nullptr);
    EXPECT_EQ (reopened->getValue ("filterState"), "sound");
    EXPECT_TRUE (warning.isEmpty());
}

TEST_F (SessionFilesTest, RefusesAPathItCannotUseAsItsFolder)
{
    folder.createDirectory();
    const auto aFile = folder.getChildFile ("a-file");
    aFile.create();

    for (const auto& path : { juce::String(), juce::String ("relative/Glintcraft.nABCD"), aFile.getFullPathName(),
                              aFile.getChildFile ("Glintcraft.nABCD").getFullPathName() })
    {
        juce::String problem, warning;
        EXPECT_EQ (SessionFiles::open (path, problem, warning), nullptr) << path;
        EXPECT_TRUE (problem.isNotEmpty()) << path;
    }

    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("relative").exists());
}

TEST_F (SessionFilesTest, SetsAnUnreadableStateAsideAndStartsEmpty)
{
    const auto path = folder.getChildFile ("Glintcraft.nABCD");
    path.createDirectory();
    path.getChildFile ("Glintcraft.settings").replaceWithText ("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=");

    juce::String problem, warning;
    auto settings = SessionFiles::open (path.getFullPathName(), problem, warning);
    ASSERT_NE (settings, nullptr);
    EXPECT_TRUE (warning.contains ("Glintcraft.settings.bad"));
    EXPECT_TRUE (path.getChildFile ("Glintcraft.settings.bad").existsAsFile());
    EXPECT_TRUE (settings->getAllProperties().size() == 0);
}
} // namespace
