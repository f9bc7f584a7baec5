/*
 * Tests the String Age macro and A/B compare. Moving the macro sets each linked control to the
 * macro plus that control's offset, limited to 0..1. Moving a linked control by hand recomputes
 * its offset against the current macro; the macro's own writes never do. A switch of abCompare
 * stores the current setting into the side being left and recalls the other side. Recalling runs
 * the macro first and then applies the recalled values, so offsets are taken against the recalled
 * macro. HostListener records the order of notifications so the tests can check which writes
 * reached the host.
 */
#include "ParameterIDs.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = ParameterIDs;
using Processor = GlintcraftAudioProcessor;

// Parallel to linkedControls: entry i of each names the same control, which the invariant loop at
// the end relies on.
const char* const linkedIDs[] = { IDs::presenceAmount, IDs::attackRestore, IDs::harmonicExcite, IDs::sustainShape };
const Processor::LinkedControl linkedControls[] = { Processor::presenceLink, Processor::attackLink,
                                                    Processor::harmonicLink, Processor::sustainLink };

// Records which parameter indices the host was told about.
struct HostListener : juce::AudioProcessorListener
{
    // Keeps every notification in arrival order, repeats included, so the tests can compare whole
    // sequences.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changedIndices.push_back (index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::vector<int> changedIndices;
};
} // namespace

TEST (MacroControl, MovesAllFourControlsWithTheirOffsetsAndTellsTheHost)
{
    Processor processor;
    HostListener host;
    processor.addListener (&host);

    // All offsets start at 0, so each linked control takes the macro value 0.8 exactly.
    setPlainValue (processor, IDs::stringAge, 0.8f);
    for (auto* id : linkedIDs)
        EXPECT_FLOAT_EQ (plainValue (processor, id), 0.8f) << id;

    // The four linked controls (indices 2..5, in their order) are written while the
    // macro's own change (index 0) is being delivered.
    EXPECT_EQ (host.changedIndices, (std::vector<int> { 2, 3, 4, 5, 0 }));
    processor.removeListener (&host);
}

TEST (MacroControl, KeepsEachHandSetOffsetAndLimitsToTheRange)
{
    Processor processor;

    // The default macro is 0.5, so presence at 0.7 gets offset 0.2 and sustain at 0.1 gets offset
    // -0.4.
    setPlainValue (processor, IDs::presenceAmount, 0.7f);
    setPlainValue (processor, IDs::sustainShape, 0.1f);
    EXPECT_FLOAT_EQ (processor.getLinkedOffset (Processor::presenceLink), 0.2f);
    EXPECT_FLOAT_EQ (processor.getLinkedOffset (Processor::sustainLink), -0.4f);
    EXPECT_EQ (processor.getLinkedOffset (Processor::attackLink), 0.0f) << "only the moved control's offset changes";
    EXPECT_FLOAT_EQ (plainValue (processor, IDs::attackRestore), 0.5f);

    struct Step { float macro, presence, attack, sustain; };

    // Traces: at macro 0.9, presence is 0.9 + 0.2 = 1.1, limited to 1.0, and sustain is 0.9 - 0.4
    // = 0.5. At macro 0.2, sustain is -0.2, limited to 0.0, and presence is 0.4.
    for (const auto& step : { Step { 0.6f, 0.8f, 0.6f, 0.2f }, Step { 0.9f, 1.0f, 0.9f, 0.5f },
                              Step { 0.2f, 0.4f, 0.2f, 0.0f }, Step { 0.5f, 0.7f, 0.5f, 0.1f } })
    {
        setPlainValue (processor, IDs::stringAge, step.macro);
        EXPECT_NEAR (plainValue (processor, IDs::presenceAmount), step.presence, 1.0e-6f) << "macro " << step.macro;
        EXPECT_NEAR (plainValue (processor, IDs::attackRestore), step.attack, 1.0e-6f) << "macro " << step.macro;
        EXPECT_NEAR (plainValue (processor, IDs::sustainShape), step.sustain, 1.0e-6f) << "macro " << step.macro;

        // The macro's own writes, limited or not, never touch an offset.
        EXPECT_FLOAT_EQ (processor.getLinkedOffset (Processor::presenceLink), 0.2f);
        EXPECT_FLOAT_EQ (processor.getLinkedOffset (Processor::sustainLink), -0.4f);
        // The macro's in-progress flag is lowered again once its writes are done.
        EXPECT_FALSE (processor.isApplyingMacro());
    }
}

TEST (MacroControl, UnchangedMacroAndOtherParametersMoveNothing)
{
    Processor processor;
    setPlainValue (processor, IDs::stringAge, 0.6f);
    setPlainValue (processor, IDs::harmonicExcite, 0.9f);
    HostListener host;
    processor.addListener (&host);

    // Sending the same 0.6 again still notifies the host for String Age itself (index 0), but the
    // processor writes no linked control.
    setPlainValue (processor, IDs::stringAge, 0.6f);
    setPlainValue (processor, IDs::instrument, 1.0f);
    EXPECT_EQ (host.changedIndices, (std::vector<int> { 0, 1 })) << "no linked control was written";
    EXPECT_FLOAT_EQ (plainValue (processor, IDs::harmonicExcite), 0.9f);
    // Harmonic was set to 0.9 while the macro stood at 0.6, so its offset is 0.3 and it is
    // untouched by the repeated macro value.
    EXPECT_FLOAT_EQ (processor.getLinkedOffset (Processor::harmonicLink), 0.3f);
    processor.removeListener (&host);
}

TEST (ABCompare, StoresTheSideBeingLeftAndRecallsTheOther)
{
    Processor processor;
    // Monitor and bypass are moved away from their defaults first, so the final checks show that
    // A/B does not store or recall them.
    setPlainValue (processor, IDs::monitorMode, 1.0f);
    setPlainValue (processor, IDs::bypass, 1.0f);

    setPlainValue (processor, IDs::presenceAmount, 0.7f);
    // Switching to B stores the current values as A (presence 0.7) and loads B, which still holds
    // the defaults.
    setPlainValue (processor, IDs::abCompare, 1.0f);

    EXPECT_FLOAT_EQ (processor.getSnapshotA().presence, 0.7f);
    for (auto* id : linkedIDs)
        EXPECT_FLOAT_EQ (plainValue (processor, id), 0.5f) << "setting B holds the defaults";

    setPlainValue (processor, IDs::stringAge, 0.3f);
    setPlainValue (processor, IDs::wetDryMix, 60.0f);
    // Switching back stores B (String Age 0.3, wet/dry 60) and recalls A's String Age 0.5 and
    // wet/dry 100.
    setPlainValue (processor, IDs::abCompare, 0.0f);

    EXPECT_FLOAT_EQ (plainValue (processor, IDs::presenceAmount), 0.7f);
    EXPECT_FLOAT_EQ (plainValue (processor, IDs::stringAge), 0.5f);
    EXPECT_FLOAT_EQ (plainValue (processor, IDs::wetDryMix), 100.0f);
    EXPECT_FLOAT_EQ (processor.getSnapshotB().stringAge, 0.3f);
    EXPECT_FLOAT_EQ (processor.getSnapshotB().wetDry, 60.0f);

    EXPECT_FLOAT_EQ (plainValue (processor, IDs::monitorMode), 1.0f) << "A/B leaves the monitor alone";
    EXPECT_FLOAT_EQ (plainValue (processor, IDs::bypass), 1.0f) << "A/B leaves bypass alone";
}

TEST (ABCompare, RecalledControlsTakeOffsetsAgainstTheRecalledMacro)
{
    Processor processor;
    setPlainValue (processor, IDs::stringAge, 0.6f);
    setPlainValue (processor, IDs::attackRestore, 0.9f);
    setPlainValue (processor, IDs::harmonicExcite, 0.6f);
    setPlainValue (processor, IDs::abCompare, 1.0f); // A stored; B (defaults) recalled

    // With B's zero offsets, macro 0.2 moves all four linked controls to 0.2 before A is recalled.
    setPlainValue (processor, IDs::stringAge, 0.2f);
    setPlainValue (processor, IDs::abCompare, 0.0f); // A recalled

    // Recalling stringAge 0.6 runs the macro with B's offsets (all 0): every control
    // becomes 0.6. Then A's values arrive: attack 0.9 is a change, so its offset is
    // 0.9 - 0.6; harmonic 0.6 equals what the macro wrote, so no notification comes
    // and its offset stays where B left it.
    EXPECT_FLOAT_EQ (plainValue (processor, IDs::attackRestore), 0.9f);
    EXPECT_NEAR (processor.getLinkedOffset (Processor::attackLink), 0.3f, 1.0e-6f);
    EXPECT_FLOAT_EQ (plainValue (processor, IDs::harmonicExcite), 0.6f);
    EXPECT_EQ (processor.getLinkedOffset (Processor::harmonicLink), 0.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, IDs::presenceAmount), 0.6f);

    for (size_t i = 0; i < std::size (linkedIDs); ++i)
        EXPECT_NEAR (plainValue (processor, linkedIDs[i]),
                     juce::jlimit (0.0f, 1.0f, processor.getLinkedOffset (linkedControls[i]) + 0.6f), 1.0e-6f)
            << "the macro invariant holds after the switch: " << linkedIDs[i];
}
