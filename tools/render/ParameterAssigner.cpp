/*
 * Finds parameters by ID, checks each plain value against that parameter's range and step, and
 * applies the values as normalised ones. check stops at the first bad setting. apply silently
 * skips IDs it cannot find, so errors only surface when check runs first.
 */
#include "ParameterAssigner.h"

#include "ParameterTable.h"

#include <cmath>

ParameterAssigner::ParameterAssigner (juce::AudioProcessor& processorToSet)
    : processor (processorToSet)
{
}

juce::RangedAudioParameter* ParameterAssigner::find (const juce::String& parameterID) const
{
    // A linear scan in host order where the first matching ID wins; parameters that are not
    // RangedAudioParameter are never found.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() == parameterID)
                return ranged;

    return nullptr;
}

juce::String ParameterAssigner::check (const std::vector<ParameterSetting>& settings) const
{
    for (const auto& setting : settings)
    {
        const auto* parameter = find (setting.parameterID);

        if (parameter == nullptr)
            return "unknown parameter ID \"" + setting.parameterID + "\" (--list shows them)";

        const auto& range = parameter->getNormalisableRange();
        const auto valueText = ParameterTable::formatNumber (setting.value);

        if (setting.value < static_cast<double> (range.start) || setting.value > static_cast<double> (range.end))
            return setting.parameterID + " takes " + ParameterTable::describeRange (*parameter) + ", got " + valueText;

        // A choice or a switch would silently snap 0.4 to 0; say so instead.
        if (range.interval > 0.0f)
        {
            // Counts steps from the range start: for 0 to 4 in steps of 1, the value 2.5 gives 2.5
            // steps, which does not equal its rounding, so it is rejected, while 2 gives exactly
            // 2.
            const auto steps = (setting.value - static_cast<double> (range.start)) / static_cast<double> (range.interval);
            if (! juce::exactlyEqual (steps, std::round (steps)))
                return setting.parameterID + " takes " + ParameterTable::describeRange (*parameter) + ", got " + valueText;
        }
    }

    return {};
}

void ParameterAssigner::apply (const std::vector<ParameterSetting>& settings)
{
    for (const auto& setting : settings)
        if (auto* parameter = find (setting.parameterID))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (setting.value)));
}
