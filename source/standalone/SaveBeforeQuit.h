#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Nobody loses their sound to a settings file that cannot be written without
// being told first. Before the app quits the settings are written once more;
// should that fail, a quit from the window asks the person, naming the file
// and the reason, whether to try again (after freeing the disk, say), to quit
// without saving or to stay; a quit with nobody to ask (a signal) says so on
// stderr and ends with a non-zero exit status. Message thread only.
class SaveBeforeQuit
{
public:
    enum class Choice
    {
        tryAgain,
        quitWithoutSaving,
        stay
    };

    // Shows PROBLEM and hands the person's choice to ANSWER, later.
    using Ask = std::function<void (const juce::String& problem, std::function<void (Choice)> answer)>;

    struct Parts
    {
        std::function<juce::String()> save; // writes the settings: empty when they are on disk, else what went wrong
        Ask ask;
        std::function<void (const juce::String& line)> log;
        std::function<void (int exitCode)> quit;
    };

    static constexpr int exitSettingsNotSaved = 1;

    explicit SaveBeforeQuit (Parts parts);

    void quitFromWindow();
    void quitWithNobodyToAsk();

    // A warning box over the app's window.
    static Ask askInAlertWindow (juce::Component* window);

private:
    Parts parts;
    bool asking = false;
};
