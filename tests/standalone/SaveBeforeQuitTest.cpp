/*
 * Drives SaveBeforeQuit through the four callbacks that QuittingApp supplies: save, ask, log and
 * quit. Save returns an empty string when the settings were written and the problem text when the
 * disk is full; ask keeps the answer callback so that a test can answer later; log and quit record
 * the stderr lines and the exit code. The tests cover the two ways in: quitFromWindow, which may
 * ask the person, and quitWithNobodyToAsk, which may not.
 */
#include "standalone/SaveBeforeQuit.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
// Returned by save while diskFull is set; the shown question and the logged line are compared
// against it.
constexpr auto problem = "Cannot save the settings to /home/p/.config/Glintcraft.settings: No space left on device";

// The app around a SaveBeforeQuit: a settings file that can or cannot be
// written, a person who answers when asked, the lines on stderr, the exit.
struct QuittingApp
{
    // The callbacks capture this, so a QuittingApp must stay where it was built.
    QuittingApp()
    {
        SaveBeforeQuit::Parts parts;
        parts.save = [this]
        {
            ++saves;
            return diskFull ? juce::String (problem) : juce::String();
        };
        parts.ask = [this] (const juce::String& shown, std::function<void (SaveBeforeQuit::Choice)> answer)
        {
            ++questions;
            question = shown;
            pendingAnswer = std::move (answer);
        };
        parts.log = [this] (const juce::String& line) { log.add (line); };
        parts.quit = [this] (int code) { exitCode = code; };
        check.emplace (std::move (parts));
    }

    // pendingAnswer is moved out and cleared before the call, so that a new question asked from
    // inside the answer, as tryAgain does, stores a fresh callback that is then left in place.
    void answer (SaveBeforeQuit::Choice choice)
    {
        ASSERT_TRUE (pendingAnswer != nullptr) << "nobody was asked";
        auto toCall = std::move (pendingAnswer);
        pendingAnswer = nullptr;
        toCall (choice);
    }

    bool diskFull = false;
    int saves = 0, questions = 0;
    juce::String question;
    std::function<void (SaveBeforeQuit::Choice)> pendingAnswer;
    juce::StringArray log;
    std::optional<int> exitCode;
    std::optional<SaveBeforeQuit> check;
};
} // namespace

TEST (SaveBeforeQuit, QuitsAtOnceWhenTheSettingsAreWritten)
{
    // With a successful save, both ways in give one save, no question, exit code 0 and nothing
    // logged.
    for (const auto fromWindow : { true, false })
    {
        QuittingApp app;
        fromWindow ? app.check->quitFromWindow() : app.check->quitWithNobodyToAsk();
        EXPECT_EQ (app.saves, 1);
        EXPECT_EQ (app.questions, 0);
        EXPECT_EQ (app.exitCode, 0);
        EXPECT_TRUE (app.log.isEmpty());
    }
}

// A signal has nobody to ask: the loss is said where a service manager or a
// terminal keeps it, and the exit status tells a script.
TEST (SaveBeforeQuit, ASignalQuitThatCannotSaveSaysSoAndFails)
{
    QuittingApp app;
    app.diskFull = true;
    app.check->quitWithNobodyToAsk();

    EXPECT_EQ (app.questions, 0);
    EXPECT_EQ (app.exitCode, SaveBeforeQuit::exitSettingsNotSaved);
    ASSERT_EQ (app.log.size(), 1);
    EXPECT_TRUE (app.log[0].startsWith (problem)) << app.log[0];
}

TEST (SaveBeforeQuit, TheWindowAsksAndDoesWhatThePersonChooses)
{
    using Choice = SaveBeforeQuit::Choice;

    {
        SCOPED_TRACE ("stay: the app keeps running, and a second press asks again");
        QuittingApp app;
        app.diskFull = true;
        app.check->quitFromWindow();
        EXPECT_EQ (app.question, problem);
        EXPECT_FALSE (app.exitCode.has_value()) << "nothing quits before the answer";

        // The question is still up, so this second press must not ask again.
        app.check->quitFromWindow();
        EXPECT_EQ (app.questions, 1) << "a second press while the question is up";

        app.answer (Choice::stay);
        EXPECT_FALSE (app.exitCode.has_value());
        app.check->quitFromWindow();
        EXPECT_EQ (app.questions, 2);
    }
    {
        SCOPED_TRACE ("try again: asked again while it fails, quits once it is written");
        QuittingApp app;
        app.diskFull = true;
        app.check->quitFromWindow();
        // The retry fails too, so the person is asked a second time.
        app.answer (Choice::tryAgain);
        EXPECT_EQ (app.questions, 2);
        EXPECT_FALSE (app.exitCode.has_value());

        app.diskFull = false;
        app.answer (Choice::tryAgain);
        // Three saves: the first attempt and two retries.
        EXPECT_EQ (app.saves, 3);
        EXPECT_EQ (app.exitCode, 0);
    }
    {
        SCOPED_TRACE ("quit without saving: as asked, with a line on stderr");
        QuittingApp app;
        app.diskFull = true;
        app.check->quitFromWindow();
        app.answer (Choice::quitWithoutSaving);
        EXPECT_EQ (app.exitCode, 0);
        EXPECT_EQ (app.log.size(), 1);
    }
}
