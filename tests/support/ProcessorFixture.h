#pragma once

#include "PluginProcessor.h"

// Sets a parameter as the editor or a host would: normalised, with host notification.
inline void setPlainValue (GlintcraftAudioProcessor& processor, const char* parameterID, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (parameterID);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

inline float plainValue (const GlintcraftAudioProcessor& processor, const char* parameterID)
{
    return processor.parameters.getRawParameterValue (parameterID)->load();
}
