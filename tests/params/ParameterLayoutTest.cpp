/*
 * Checks the processor's parameters against a table of expected IDs, names, ranges, defaults, step
 * counts, meta flags and labels, in the order the host sees them. The first test walks
 * getParameters() by index, so each table row is paired with the parameter at that index. The
 * second test reaches the choice and switch parameters through the value tree by ID, checks their
 * items and types, and checks that a plain wet/dry value of 40 maps to the normalised value 0.4.
 */
#include "params/ParameterIDs.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

namespace
{
// One row per parameter, compared with the parameter at the row's own index.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    float minimum, maximum, defaultValue;
    // Zero marks a continuous float; any other count is compared with getNumSteps(), for example 2
    // for a two-item choice or a switch.
    int numSteps; // 0: continuous
    bool isMeta;
    const char* label;
};

// Adding, removing or reordering a parameter in the processor needs the same change here, or the
// size check or the per-index checks fail.
const ExpectedParameter expectedParameters[] = {
    { ParameterIDs::stringAge, "String Age", 0.0f, 1.0f, 0.5f, 0, true, "" },
    { ParameterIDs::instrument, "Instrument", 0.0f, 1.0f, 0.0f, 2, false, "" },
    { ParameterIDs::presenceAmount, "Spark", 0.0f, 1.0f, 0.5f, 0, false, "" },
    { ParameterIDs::attackRestore, "Bite", 0.0f, 1.0f, 0.5f, 0, false, "" },
    { ParameterIDs::harmonicExcite, "Shimmer", 0.0f, 1.0f, 0.5f, 0, false, "" },
    { ParameterIDs::sustainShape, "Bloom", 0.0f, 1.0f, 0.5f, 0, false, "" },
    { ParameterIDs::wetDryMix, "Wet/Dry Mix", 0.0f, 100.0f, 100.0f, 0, false, "%" },
    { ParameterIDs::monitorMode, "Monitor Mode", 0.0f, 1.0f, 0.0f, 2, false, "" },
    { ParameterIDs::abCompare, "A/B Compare", 0.0f, 1.0f, 0.0f, 2, true, "" },
    { ParameterIDs::bypass, "Bypass", 0.0f, 1.0f, 0.0f, 2, false, "" },
};
} // namespace

TEST (ParameterLayout, HostSeesTheTenParametersInOrderWithTheirRangesAndDefaults)
{
    GlintcraftAudioProcessor processor;
    const auto& hostParameters = processor.getParameters();
    // ASSERT rather than EXPECT, so that indexing the table below never runs past its end when the
    // counts differ.
    ASSERT_EQ (hostParameters.size(), static_cast<int> (std::size (expectedParameters)));

    for (int index = 0; index < hostParameters.size(); ++index)
    {
        const auto& expected = expectedParameters[index];
        SCOPED_TRACE (expected.id);

        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (hostParameters[index]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), expected.id);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_EQ (parameter->getLabel(), expected.label);
        EXPECT_EQ (parameter->isMetaParameter(), expected.isMeta);
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isOrientationInverted());
        EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);

        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, expected.minimum);
        EXPECT_FLOAT_EQ (range.end, expected.maximum);
        // Both the plain value at construction and the declared default are compared, so a default
        // changed in only one of the two places is caught.
        EXPECT_FLOAT_EQ (plainValue (processor, expected.id), expected.defaultValue);
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), expected.defaultValue);

        // Continuous parameters must be linear: no interval, skew 1, no symmetric skew, and of the
        // float type.
        if (expected.numSteps == 0)
        {
            EXPECT_FLOAT_EQ (range.interval, 0.0f);
            EXPECT_FLOAT_EQ (range.skew, 1.0f);
            EXPECT_FALSE (range.symmetricSkew);
            EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (parameter), nullptr);
        }
        else
        {
            EXPECT_EQ (parameter->getNumSteps(), expected.numSteps);
        }
    }
}

TEST (ParameterLayout, ChoicesAndSwitchesHaveTheirItemsAndPlainValues)
{
    GlintcraftAudioProcessor processor;

    auto* instrument = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter (ParameterIDs::instrument));
    auto* monitor = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter (ParameterIDs::monitorMode));
    ASSERT_NE (instrument, nullptr);
    ASSERT_NE (monitor, nullptr);
    EXPECT_EQ (instrument->choices, (juce::StringArray { "Guitar", "Bass" }));
    EXPECT_EQ (monitor->choices, (juce::StringArray { "Normal", "Delta" }));
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (processor.parameters.getParameter (ParameterIDs::abCompare)), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (processor.parameters.getParameter (ParameterIDs::bypass)), nullptr);

    // Normalised 1.0 on the two-item choice picks the second item, so its plain value is 1 and its
    // name is "Bass".
    instrument->setValueNotifyingHost (1.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIDs::instrument), 1.0f);
    EXPECT_EQ (instrument->getCurrentChoiceName(), "Bass");

    setPlainValue (processor, ParameterIDs::wetDryMix, 40.0f);
    // The wet/dry range is 0 to 100 and linear, so the plain value 40 normalises to 40 / 100 =
    // 0.4.
    EXPECT_FLOAT_EQ (processor.parameters.getParameter (ParameterIDs::wetDryMix)->getValue(), 0.4f);
}
