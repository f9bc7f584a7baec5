#pragma once

#include <juce_core/juce_core.h>
#include <iostream>

// Collects the outcome of the host checks. A failure names the plug-in format,
// the check, where it happened (rate, block size, layout, block index) and the
// seed that reproduces it with --seed.
class CheckLog
{
public:
    CheckLog (juce::String formatNameToUse, juce::int64 seedToUse)
        : formatName (std::move (formatNameToUse)), seed (seedToUse) {}

    juce::int64 getSeed() const noexcept { return seed; }

    void begin (const juce::String& checkName)
    {
        currentCheck = checkName;
        failuresInCheck = 0;
        std::cout << "[ RUN  ] " << formatName << " " << checkName << std::endl;
        startTime = juce::Time::getMillisecondCounterHiRes();
    }

    void end()
    {
        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - startTime) / 1000.0;
        std::cout << (failuresInCheck == 0 ? "[ PASS ] " : "[ FAIL ] ") << formatName << " " << currentCheck
                  << " (" << juce::String (seconds, 2) << " s)" << std::endl;
        (failuresInCheck == 0 ? passedChecks : failedChecks)++;
    }

    // Records a failure; returns false so a check can `return log.fail (...)`.
    bool fail (const juce::String& what, const juce::String& where)
    {
        ++failuresInCheck;
        std::cout << "FAILURE " << formatName << " " << currentCheck << ": " << what
                  << "\n    where: " << where << "\n    seed:  " << seed << std::endl;
        return false;
    }

    bool expect (bool condition, const juce::String& what, const juce::String& where)
    {
        return condition || fail (what, where);
    }

    int getPassedChecks() const noexcept { return passedChecks; }
    int getFailedChecks() const noexcept { return failedChecks; }

private:
    juce::String formatName, currentCheck;
    juce::int64 seed;
    int failuresInCheck = 0, passedChecks = 0, failedChecks = 0;
    double startTime = 0.0;
};
