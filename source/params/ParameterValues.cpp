/*
 * Looks up each parameter's live plain value once, by ID, when the processor is built. Later reads
 * then go through the stored pointers.
 */
#include "ParameterValues.h"

#include "ParameterIDs.h"

// Nine of the ten IDs are fetched here. The A/B switch is not among them.
ParameterValues::ParameterValues (juce::AudioProcessorValueTreeState& parameters)
    : stringAge (parameters.getRawParameterValue (ParameterIDs::stringAge)),
      instrument (parameters.getRawParameterValue (ParameterIDs::instrument)),
      presenceAmount (parameters.getRawParameterValue (ParameterIDs::presenceAmount)),
      attackRestore (parameters.getRawParameterValue (ParameterIDs::attackRestore)),
      harmonicExcite (parameters.getRawParameterValue (ParameterIDs::harmonicExcite)),
      sustainShape (parameters.getRawParameterValue (ParameterIDs::sustainShape)),
      wetDryMix (parameters.getRawParameterValue (ParameterIDs::wetDryMix)),
      monitorMode (parameters.getRawParameterValue (ParameterIDs::monitorMode)),
      bypass (parameters.getRawParameterValue (ParameterIDs::bypass))
{
}
