#include "params/ParameterIDs.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
namespace IDs = ParameterIDs;
using Processor = GlintcraftAudioProcessor;

const char* const linkedIDs[] = { IDs::presenceAmount, IDs::attackRestore, IDs::harmonicExcite, IDs::sustainShape };
const MacroLink::LinkedControl linkedControls[] = { MacroLink::presenceLink, MacroLink::attackLink,
                                                    MacroLink::harmonicLink, MacroLink::sustainLink };

// Records which parameter indices the host was told about.
struct HostListener : juce::AudioProcessorListener
{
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

    setPlainValue (processor, IDs::presenceAmount, 0.7f);
    setPlainValue (processor, IDs::sustainShape, 0.1f);
    EXPECT_FLOAT_EQ (processor.getLinkedOffset (MacroLink::presenceLink), 0.2f);
    EXPECT_FLOAT_EQ (processor.getLinkedOffset (MacroLink::sustainLink), -0.4f);
    EXPECT_EQ (processor.getLinkedOffset (MacroLink::attackLink), 0.0f) << "only the moved control's offset changes";
    EXPECT_FLOAT_EQ (plainValue (processor, IDs::attackRestore), 0.5f);

    struct Step { float macro, presence, attack, sustain; };

    for (const auto& step : { Step { 0.6f, 0.8f, 0.6f, 0.2f }, Step { 0.9f, 1.0f, 0.9f, 0.5f },
                              Step { 0.2f, 0.4f, 0.2f, 0.0f }, Step { 0.5f, 0.7f, 0.5f, 0.1f } })
    {
        setPlainValue (processor, IDs::stringAge, step.macro);
        EXPECT_NEAR (plainValue (processor, IDs::presenceAmount), step.presence, 1.0e-6f) << "macro " << step.macro;
        EXPECT_NEAR (plainValue (processor, IDs::attackRestore), step.attack, 1.0e-6f) << "macro " << step.macro;
        EXPECT_NEAR (plainValue (processor, IDs::sustainShape), step.sustain, 1.0e-6f) << "macro " << step.macro;

        // The macro's own writes, limited or not, never touch an offset.
        EXPECT_FLOAT_EQ (processor.getLinkedOffset (MacroLink::presenceLink), 0.2f);
        EXPECT_FLOAT_EQ (processor.getLinkedOffset (MacroLink::sustainLink), -0.4f);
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

    setPlainValue (processor, IDs::stringAge, 0.6f);
    setPlainValue (processor, IDs::instrument, 1.0f);
    EXPECT_EQ (host.changedIndices, (std::vector<int> { 0, 1 })) << "no linked control was written";
    EXPECT_FLOAT_EQ (plainValue (processor, IDs::harmonicExcite), 0.9f);
    EXPECT_FLOAT_EQ (processor.getLinkedOffset (MacroLink::harmonicLink), 0.3f);
    processor.removeListener (&host);
}

TEST (ABCompare, StoresTheSideBeingLeftAndRecallsTheOther)
{
    Processor processor;
    setPlainValue (processor, IDs::monitorMode, 1.0f);
    setPlainValue (processor, IDs::bypass, 1.0f);

    setPlainValue (processor, IDs::presenceAmount, 0.7f);
    setPlainValue (processor, IDs::abCompare, 1.0f);

    EXPECT_FLOAT_EQ (processor.getSnapshotA().presence, 0.7f);
    for (auto* id : linkedIDs)
        EXPECT_FLOAT_EQ (plainValue (processor, id), 0.5f) << "setting B holds the defaults";

    setPlainValue (processor, IDs::stringAge, 0.3f);
    setPlainValue (processor, IDs::wetDryMix, 60.0f);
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

    setPlainValue (processor, IDs::stringAge, 0.2f);
    setPlainValue (processor, IDs::abCompare, 0.0f); // A recalled

    // Recalling stringAge 0.6 runs the macro with B's offsets (all 0): every control
    // becomes 0.6. Then A's values arrive: attack 0.9 is a change, so its offset is
    // 0.9 - 0.6; harmonic 0.6 equals what the macro wrote, so no notification comes
    // and its offset stays where B left it.
    EXPECT_FLOAT_EQ (plainValue (processor, IDs::attackRestore), 0.9f);
    EXPECT_NEAR (processor.getLinkedOffset (MacroLink::attackLink), 0.3f, 1.0e-6f);
    EXPECT_FLOAT_EQ (plainValue (processor, IDs::harmonicExcite), 0.6f);
    EXPECT_EQ (processor.getLinkedOffset (MacroLink::harmonicLink), 0.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, IDs::presenceAmount), 0.6f);

    for (size_t i = 0; i < std::size (linkedIDs); ++i)
        EXPECT_NEAR (plainValue (processor, linkedIDs[i]),
                     juce::jlimit (0.0f, 1.0f, processor.getLinkedOffset (linkedControls[i]) + 0.6f), 1.0e-6f)
            << "the macro invariant holds after the switch: " << linkedIDs[i];
}

namespace
{
// What a host does with one block's changes: on its own thread, it applies them
// one after the other, in the order of the parameters' indices, as JUCE's VST3
// and LV2 wrappers do just before the block.
void applyHostBlock (Processor& processor, const std::vector<std::pair<const char*, float>>& changes)
{
    std::thread host ([&]
                      {
                          for (const auto& [id, value] : changes)
                              setPlainValue (processor, id, value);
                      });
    host.join();
}

void processOneBlock (Processor& processor)
{
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
}

// String Age automation that moves the macro in each of COUNT blocks.
std::vector<float> risingEveryBlock (float from, float step, int count)
{
    std::vector<float> ages;
    for (int i = 0; i < count; ++i)
        ages.push_back (from + step * static_cast<float> (i));
    return ages;
}
} // namespace

// The host was told a linked control's value; String Age automation then moves
// the macro, and in the same block the host sends the old value back. That echo
// must neither become a hand-set offset nor leave the control behind the macro.
TEST (MacroControl, AStaleHostEchoInTheSameBlockAsNewAutomationChangesNoOffset)
{
    struct Case
    {
        const char* what;
        size_t control;
        float handSet;                    // set by hand at String Age 0.5
        std::vector<float> automation;    // String Age in the blocks before the echo's; the host heard the first
        float echoBlockAge;               // String Age in the echo's block
    };

    const Case cases[] = {
        { "Spark, offset +0.2", 0, 0.7f, { 0.6f }, 0.9f },
        { "Bite, offset 0", 1, 0.5f, { 0.3f }, 0.35f },
        { "Shimmer, limited at 1 and sent back", 2, 0.9f, { 0.8f, 0.3f }, 0.35f },
        { "Bloom, offset -0.4, limited at 0 and sent back", 3, 0.1f, { 0.2f }, 0.7f },
        { "Spark, echo of a value from four blocks back", 0, 0.6f, { 0.55f, 0.6f, 0.65f, 0.7f }, 0.75f },
        { "Bite, echo of a value from twenty blocks back", 1, 0.5f, risingEveryBlock (0.3f, 0.02f, 20), 0.75f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Processor processor;
        processor.prepareToPlay (48000.0, 64);
        setPlainValue (processor, linkedIDs[c.control], c.handSet);
        const auto offset = processor.getLinkedOffset (linkedControls[c.control]);

        std::vector<float> told;
        for (const auto age : c.automation)
        {
            applyHostBlock (processor, { { IDs::stringAge, age } });
            processOneBlock (processor);
            told.push_back (plainValue (processor, linkedIDs[c.control]));
        }

        const auto age = c.echoBlockAge;
        applyHostBlock (processor, { { IDs::stringAge, age }, { linkedIDs[c.control], told.front() } });

        EXPECT_EQ (processor.getLinkedOffset (linkedControls[c.control]), offset);
        EXPECT_FLOAT_EQ (plainValue (processor, linkedIDs[c.control]), juce::jlimit (0.0f, 1.0f, offset + age))
            << "the control follows the macro again";
    }
}

// Only a value the processor gave the control, arriving from the host in the
// block in which the macro moved it, is taken for an echo. A person's move on the
// message thread, a host's move in a later block and an A/B recall all count.
TEST (MacroControl, HandSetValuesStillCountAfterTheMacroMoved)
{
    Processor processor;
    processor.prepareToPlay (48000.0, 64);
    setPlainValue (processor, IDs::presenceAmount, 0.7f);                                       // offset +0.2
    applyHostBlock (processor, { { IDs::stringAge, 0.6f } });                                   // Spark 0.8
    applyHostBlock (processor, { { IDs::stringAge, 0.7f }, { IDs::presenceAmount, 0.35f } });  // a value never given
    EXPECT_FLOAT_EQ (processor.getLinkedOffset (MacroLink::presenceLink), 0.35f - 0.7f);
    EXPECT_FLOAT_EQ (plainValue (processor, IDs::presenceAmount), 0.35f);

    applyHostBlock (processor, { { IDs::stringAge, 0.9f } }); // Spark about 0.55
    const auto sparkTheMacroGave = plainValue (processor, IDs::presenceAmount);
    applyHostBlock (processor, { { IDs::stringAge, 0.95f } }); // Spark about 0.6

    // By hand in the editor, on the thread that built the processor, in the block
    // in which the macro moved Spark, to exactly a value the macro gave it: the
    // value alone would pass for an echo, the thread says it is a person's move.
    setPlainValue (processor, IDs::presenceAmount, sparkTheMacroGave);
    EXPECT_EQ (plainValue (processor, IDs::presenceAmount), sparkTheMacroGave);
    EXPECT_FLOAT_EQ (processor.getLinkedOffset (MacroLink::presenceLink), sparkTheMacroGave - 0.95f);

    // The host's own move a block after the macro's, to exactly a value the macro
    // gave Spark: the new block has cleared the macro's marks, so it counts.
    applyHostBlock (processor, { { IDs::stringAge, 0.5f } });      // Spark about 0.1
    const auto sparkGivenEarlier = plainValue (processor, IDs::presenceAmount);
    applyHostBlock (processor, { { IDs::stringAge, 0.6f } });      // Spark about 0.2
    processOneBlock (processor);
    applyHostBlock (processor, { { IDs::presenceAmount, sparkGivenEarlier } });
    EXPECT_EQ (plainValue (processor, IDs::presenceAmount), sparkGivenEarlier);
    EXPECT_FLOAT_EQ (processor.getLinkedOffset (MacroLink::presenceLink), sparkGivenEarlier - 0.6f);

    // An A/B recall's values are meant as written, even one the macro gave the
    // control in the same block: on B the macro gives Spark 0.8, and A's recall
    // brings back its own 0.8.
    setPlainValue (processor, IDs::presenceAmount, 0.8f);
    setPlainValue (processor, IDs::stringAge, 0.7f);
    const auto offsetOnA = processor.getLinkedOffset (MacroLink::presenceLink);
    const auto sparkOnA = plainValue (processor, IDs::presenceAmount);
    applyHostBlock (processor, { { IDs::abCompare, 1.0f } });
    applyHostBlock (processor, { { IDs::stringAge, sparkOnA } });   // offset 0 on B
    ASSERT_FLOAT_EQ (plainValue (processor, IDs::presenceAmount), sparkOnA);
    applyHostBlock (processor, { { IDs::abCompare, 0.0f } });
    EXPECT_FLOAT_EQ (plainValue (processor, IDs::presenceAmount), sparkOnA);
    EXPECT_FLOAT_EQ (processor.getLinkedOffset (MacroLink::presenceLink), offsetOnA);
}
