/*
 * Routes every effect through Parts: save reports a problem as text, ask shows it and answers
 * later, and log and quit act. A failed save on a window quit waits for the person's choice, with
 * asking making repeated presses do nothing. A failed save with nobody to ask logs the problem and
 * exits with exitSettingsNotSaved.
 */
#include "SaveBeforeQuit.h"

SaveBeforeQuit::SaveBeforeQuit (Parts partsToUse) : parts (std::move (partsToUse))
{
}

void SaveBeforeQuit::quitFromWindow()
{
    // A second press of the close button while the question is up.
    if (asking)
        return;

    const auto problem = parts.save();
    if (problem.isEmpty())
    {
        parts.quit (0);
        return;
    }

    // Cleared inside the answer before acting, so tryAgain's call is not refused.
    asking = true;
    parts.ask (problem, [this, problem] (Choice choice)
    {
        asking = false;
        switch (choice)
        {
            case Choice::tryAgain:
                // A fresh save: success quits with 0, and a new failure asks again with the new
                // problem.
                quitFromWindow();
                break;
            case Choice::quitWithoutSaving:
                // The person chose to lose the settings, so the exit status stays 0.
                parts.log (problem + "; quit without saving them, as asked");
                parts.quit (0);
                break;
            case Choice::stay:
                break;
        }
    });
}

void SaveBeforeQuit::quitWithNobodyToAsk()
{
    const auto problem = parts.save();
    if (problem.isEmpty())
    {
        parts.quit (0);
        return;
    }

    parts.log (problem + "; quitting without them");
    parts.quit (exitSettingsNotSaved);
}

SaveBeforeQuit::Ask SaveBeforeQuit::askInAlertWindow (juce::Component* window)
{
    return [window] (const juce::String& problem, std::function<void (Choice)> answer)
    {
        const auto options = juce::MessageBoxOptions()
                                 .withIconType (juce::MessageBoxIconType::WarningIcon)
                                 .withTitle ("Settings not saved")
                                 .withMessage (problem + ".\n\nIf you quit now, your sound and settings since the last save are lost.")
                                 .withButton ("Try Again")
                                 .withButton ("Quit Without Saving")
                                 .withButton ("Cancel")
                                 .withAssociatedComponent (window);

        // JUCE numbers the buttons 1, 2 and, for the last one (and Escape), 0.
        juce::AlertWindow::showAsync (options, [answer] (int button)
        {
            // Any other number, 0 from Cancel or Escape, means stay.
            answer (button == 1 ? Choice::tryAgain : button == 2 ? Choice::quitWithoutSaving : Choice::stay);
        });
    };
}
