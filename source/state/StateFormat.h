#pragma once

#include "../params/MacroLink.h"
#include "../params/SoundSnapshot.h"

#include <juce_data_structures/juce_data_structures.h>
#include <memory>

// The saved state: the parameter tree's XML under the root tag "PARAMETERS"
// (JUCE's own layout, one PARAM child per parameter), with the four macro
// offsets and both A/B settings as attributes of the root. JUCE's binary
// wrapper around the XML makes the block. Hosts keep these blocks in projects
// for years: attribute names and their meaning never change.
namespace StateFormat
{
// Adds the offsets and the A/B settings to the parameter tree's XML and writes the block.
void write (juce::XmlElement& parameterXml, const MacroLink::Offsets& offsets, const SoundSnapshots& snapshots,
            juce::MemoryBlock& destData);

// A block read back through SavedStateReader, so every number in it is checked.
class Restored
{
public:
    Restored (const void* data, int sizeInBytes);

    // False when the block cannot be used: it is then ignored as a whole.
    bool isUsable() const noexcept { return xml != nullptr; }

    // The parameter tree; a parameter whose value is not a finite number has
    // none, so it takes its default.
    juce::ValueTree parameterTree() const;

    MacroLink::Offsets offsets() const;

    // Writes the A/B fields the state holds over those given; a field the state
    // lacks keeps its value.
    void readSnapshotsInto (SoundSnapshots& snapshots) const;

    // The values the linked controls were saved with, where the state has them.
    MacroLink::LinkedValues linkedValues() const;

private:
    std::unique_ptr<juce::XmlElement> xml;
};
} // namespace StateFormat
