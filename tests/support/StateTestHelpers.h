/*
 * Helpers for state tests: they save a processor's state to a block, restore it, read it back as
 * XML and build blocks from XML or from raw text. saveState and restoreState go through
 * getStateInformation and setStateInformation, so stateXml and sameObservableState see exactly the
 * bytes a host would store. everyValueIsSane checks every parameter, linked offset and snapshot
 * field for finiteness and range, returning the first offender by name. useNormally moves random
 * parameters through the host path so a test can reach varied states before saving or checking
 * them.
 */
#pragma once

#include "params/ParameterIDs.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

namespace StateTestHelpers
{
inline juce::MemoryBlock saveState (GlintcraftAudioProcessor& processor)
{
    // A fresh block on each call, so two calls on an unchanged processor can be compared byte for
    // byte.
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline void restoreState (GlintcraftAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

inline std::unique_ptr<juce::XmlElement> stateXml (GlintcraftAudioProcessor& processor)
{
    const auto block = saveState (processor);
    // Reads the saved bytes back through JUCE's binary XML framing; the result is null when the
    // bytes are not in that framing.
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
}

inline juce::MemoryBlock blockFromXml (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

// Text in a state block's framing: magic, stored length, the text and a zero byte.
inline juce::MemoryBlock blockFromText (const juce::String& text)
{
    juce::MemoryBlock block;
    // The stream writes into block; false starts from an empty block instead of appending to its
    // contents.
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    // The stored length counts UTF-8 bytes, not characters, and leaves out the trailing zero byte.
    out.writeInt (static_cast<int> (text.getNumBytesAsUTF8()));
    out << text;
    out.writeByte (0);
    return block;
}

// Every parameter, offset and snapshot field finite and within its range.
inline ::testing::AssertionResult everyValueIsSane (const GlintcraftAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        // Each parameter is taken as a RangedAudioParameter: its raw value is checked against the
        // plain range and its normalised value against 0 to 1.
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter);
        const auto value = processor.parameters.getRawParameterValue (ranged->getParameterID())->load();
        const auto& range = ranged->getNormalisableRange();
        if (! std::isfinite (value) || value < range.start || value > range.end || ! std::isfinite (parameter->getValue())
            || parameter->getValue() < 0.0f || parameter->getValue() > 1.0f)
            return ::testing::AssertionFailure() << ranged->getParameterID() << " = " << value;
    }

    for (auto control : { MacroLink::presenceLink, MacroLink::attackLink,
                          MacroLink::harmonicLink, MacroLink::sustainLink })
    {
        // The offsets of the four linked controls must stay within -1 to 1.
        const auto offset = processor.getLinkedOffset (control);
        if (! std::isfinite (offset) || offset < -1.0f || offset > 1.0f)
            return ::testing::AssertionFailure() << "offset " << control << " = " << offset;
    }

    // Copies are taken first so the pointers in the loop refer to locals that outlive it.
    const auto snapshotA = processor.getSnapshotA(), snapshotB = processor.getSnapshotB();
    for (const auto* snapshot : { &snapshotA, &snapshotB })
    {
        const float unitFields[] = { snapshot->stringAge, snapshot->instrument, snapshot->presence,
                                     snapshot->attack, snapshot->harmonic, snapshot->sustain };
        for (const auto field : unitFields)
            if (! std::isfinite (field) || field < 0.0f || field > 1.0f)
                return ::testing::AssertionFailure() << "snapshot field " << field;
        // wetDry is checked against 0 to 100 rather than 0 to 1.
        if (! std::isfinite (snapshot->wetDry) || snapshot->wetDry < 0.0f || snapshot->wetDry > 100.0f)
            return ::testing::AssertionFailure() << "snapshot wetDry " << snapshot->wetDry;
    }

    return ::testing::AssertionSuccess();
}

// The whole observable state: parameters, offsets and snapshots, as saved bytes.
inline bool sameObservableState (GlintcraftAudioProcessor& a, GlintcraftAudioProcessor& b)
{
    // Anything getStateInformation leaves out cannot make the two differ, and equal values written
    // in a different order count as different.
    return saveState (a) == saveState (b);
}

// Drives a processor the way a person does: knobs, the macro, the A/B switch.
inline void useNormally (GlintcraftAudioProcessor& processor, juce::Random& random, int numSteps)
{
    namespace IDs = ParameterIDs;
    const char* const ids[] = { IDs::stringAge, IDs::presenceAmount, IDs::attackRestore, IDs::harmonicExcite,
                                IDs::sustainShape, IDs::instrument, IDs::wetDryMix, IDs::monitorMode, IDs::abCompare, IDs::bypass };

    for (int step = 0; step < numSteps; ++step)
    {
        // nextInt over std::size picks each of the ten IDs with equal chance, and nextFloat sets a
        // normalised value anywhere in 0 to 1, the A/B switch and bypass included.
        auto* parameter = processor.parameters.getParameter (ids[random.nextInt (static_cast<int> (std::size (ids)))]);
        parameter->setValueNotifyingHost (random.nextFloat());
    }
}
} // namespace StateTestHelpers
