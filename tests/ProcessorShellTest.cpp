#include "params/ParameterIDs.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

// One input bus and one output bus, paired with the answer the processor must give for that pair.
struct LayoutCase
{
    const char* description;
    Set input, output;
    bool supported;
};

// Only matching mono or stereo pairs pass; a change of channel count, a disabled bus or a wider
// set is rejected.
const LayoutCase layoutCases[] = {
    { "mono to mono", Set::mono(), Set::mono(), true },
    { "stereo to stereo", Set::stereo(), Set::stereo(), true },
    { "mono to stereo", Set::mono(), Set::stereo(), false },
    { "stereo to mono", Set::stereo(), Set::mono(), false },
    { "no input, stereo out", Set::disabled(), Set::stereo(), false },
    { "no output", Set::stereo(), Set::disabled(), false },
    { "5.1 surround", Set::create5point1(), Set::create5point1(), false },
    { "LCR", Set::createLCR(), Set::createLCR(), false },
};
} // namespace

TEST (ProcessorShell, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    GlintcraftAudioProcessor processor;

    for (const auto& layoutCase : layoutCases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (layoutCase.input);
        layout.outputBuses.add (layoutCase.output);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), layoutCase.supported) << layoutCase.description;
    }

    // A layout with no buses at all has neither an input nor an output and must be refused.
    juce::AudioProcessor::BusesLayout noBuses;
    EXPECT_FALSE (processor.checkBusesLayoutSupported (noBuses));
}

TEST (ProcessorShell, AnswersTheHostAsAPlainAudioEffect)
{
    GlintcraftAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Glintcraft");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getLatencySamples(), 0);

    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    // A fresh processor starts with stereo buses on both sides.
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);

    // The host's bypass and the tree's bypass parameter are the same object, so either way of
    // bypassing moves the same value.
    EXPECT_EQ (processor.getBypassParameter(), processor.parameters.getParameter (ParameterIDs::bypass));
}

TEST (ProcessorShell, HasOneUnnamedProgramThatCannotBeChanged)
{
    GlintcraftAudioProcessor processor;

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // Program 3 does not exist and renaming program 0 is ignored, so the processor still reports
    // program 0 with an empty name.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Lead");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());
    // A name is asked for an index out of range, and an empty string comes back.
    EXPECT_TRUE (processor.getProgramName (7).isEmpty());
}

TEST (ProcessorShell, StartsWithDefaultSnapshotsAndZeroOffsets)
{
    GlintcraftAudioProcessor processor;
    const SoundSnapshot defaults;

    EXPECT_EQ (processor.getSnapshotA(), defaults);
    EXPECT_EQ (processor.getSnapshotB(), defaults);
    // These defaults are what the macro and the recall start from in the other tests: String Age
    // 0.5, wet/dry 100.
    EXPECT_FLOAT_EQ (defaults.stringAge, 0.5f);
    EXPECT_FLOAT_EQ (defaults.wetDry, 100.0f);

    for (auto control : { MacroLink::presenceLink, MacroLink::attackLink,
                          MacroLink::harmonicLink, MacroLink::sustainLink })
        EXPECT_EQ (processor.getLinkedOffset (control), 0.0f);

    EXPECT_FALSE (processor.isApplyingMacro());
    // With no audio processed yet, both meters report -100 dB.
    EXPECT_EQ (processor.getInputLevelDb(), -100.0f);
    EXPECT_EQ (processor.getOutputLevelDb(), -100.0f);
}

TEST (ProcessorShell, UnlinkedParametersNeverReachTheMacroOrTheSnapshots)
{
    GlintcraftAudioProcessor processor;

    setPlainValue (processor, ParameterIDs::instrument, 1.0f);
    setPlainValue (processor, ParameterIDs::wetDryMix, 20.0f);
    setPlainValue (processor, ParameterIDs::monitorMode, 1.0f);
    setPlainValue (processor, ParameterIDs::bypass, 1.0f);

    // None of the four unlinked writes moved a linked control from its default 0.5.
    for (auto* id : { ParameterIDs::presenceAmount, ParameterIDs::attackRestore, ParameterIDs::harmonicExcite, ParameterIDs::sustainShape })
        EXPECT_FLOAT_EQ (plainValue (processor, id), 0.5f);

    EXPECT_EQ (processor.getLinkedOffset (MacroLink::presenceLink), 0.0f);
    EXPECT_EQ (processor.getSnapshotA(), SoundSnapshot {});
    EXPECT_EQ (processor.getParameterLookupCount(), 0) << "no listener reaction ran";
}
