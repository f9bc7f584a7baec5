/*
 * Turns the processor's state into a saved block and back. write adds the four macro offsets and
 * the A and B settings to the parameter tree's XML as root attributes, then wraps that XML in
 * JUCE's binary format. Restored reads a block through SavedStateReader, removes non-finite
 * parameter values once, and keeps the XML. The tree, offsets, snapshots and linked values are all
 * read from that one kept XML. Every Restored accessor dereferences that XML without a check, so
 * isUsable() must be true before any of them is called.
 */
#include "StateFormat.h"

#include "SavedStateReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace StateFormat
{
namespace
{
// The offsets' attributes, in the order of MacroLink::LinkedControl.
constexpr std::array<const char*, MacroLink::numLinkedControls> offsetAttributeNames {
    "presenceOffset", "attackOffset", "harmonicOffset", "sustainOffset"
};

// A snapshot field: its attribute suffix in the saved state and its plain range.
struct SnapshotField
{
    // A pointer to member, so one table drives both the writing and the reading of each
    // SoundSnapshot field.
    float SoundSnapshot::* member;
    const char* suffix;
    float minimum, maximum;
};

// The attribute name is prefix plus suffix: "snapB" with "WetDry" gives "snapBWetDry". On reading,
// a saved 150 in that field is limited to 100. A field that is absent or non-finite leaves the
// snapshot's value as it was.
constexpr std::array<SnapshotField, 7> snapshotFields { {
    { &SoundSnapshot::stringAge, "StringAge", 0.0f, 1.0f },
    { &SoundSnapshot::instrument, "Instrument", 0.0f, 1.0f },
    { &SoundSnapshot::presence, "Presence", 0.0f, 1.0f },
    { &SoundSnapshot::attack, "Attack", 0.0f, 1.0f },
    { &SoundSnapshot::harmonic, "Harmonic", 0.0f, 1.0f },
    { &SoundSnapshot::sustain, "Sustain", 0.0f, 1.0f },
    { &SoundSnapshot::wetDry, "WetDry", 0.0f, 100.0f },
} };

void writeSnapshot (juce::XmlElement& xml, const juce::String& prefix, const SoundSnapshot& snapshot)
{
    for (const auto& field : snapshotFields)
        xml.setAttribute (prefix + field.suffix, static_cast<double> (snapshot.*(field.member)));
}

void readSnapshot (const juce::XmlElement& xml, const juce::String& prefix, SoundSnapshot& snapshot)
{
    for (const auto& field : snapshotFields)
        if (auto value = SavedStateReader::readSnapshotField (xml, prefix + field.suffix, field.minimum, field.maximum))
            snapshot.*(field.member) = *value;
}
} // namespace

void write (juce::XmlElement& parameterXml, const MacroLink::Offsets& offsets, const SoundSnapshots& snapshots,
            juce::MemoryBlock& destData)
{
    // offsets[i] is paired with offsetAttributeNames[i], so Offsets must keep the LinkedControl
    // order for a saved block to read back into the same controls.
    for (size_t i = 0; i < offsetAttributeNames.size(); ++i)
        parameterXml.setAttribute (offsetAttributeNames[i], static_cast<double> (offsets[i]));

    writeSnapshot (parameterXml, "snapA", snapshots.a);
    writeSnapshot (parameterXml, "snapB", snapshots.b);

    juce::AudioProcessor::copyXmlToBinary (parameterXml, destData);
}

// The reading's problem text is dropped here; only whether xml is null is kept.
Restored::Restored (const void* data, int sizeInBytes)
    : xml (SavedStateReader::read (data, sizeInBytes).xml)
{
    // Non-finite values are stripped once, before any accessor runs, so parameterTree() never
    // carries them to a parameter.
    if (xml != nullptr)
        SavedStateReader::dropNonFiniteParameterValues (*xml);
}

juce::ValueTree Restored::parameterTree() const
{
    return juce::ValueTree::fromXml (*xml);
}

MacroLink::Offsets Restored::offsets() const
{
    MacroLink::Offsets values;
    for (size_t i = 0; i < offsetAttributeNames.size(); ++i)
        values[i] = SavedStateReader::readOffset (*xml, offsetAttributeNames[i]);

    return values;
}

void Restored::readSnapshotsInto (SoundSnapshots& snapshots) const
{
    readSnapshot (*xml, "snapA", snapshots.a);
    readSnapshot (*xml, "snapB", snapshots.b);
}

MacroLink::LinkedValues Restored::linkedValues() const
{
    MacroLink::LinkedValues values;
    // An entry stays empty when its parameter is absent or its value was not finite; the
    // constructor already removed the non-finite values.
    for (size_t i = 0; i < MacroLink::linkedParameterIDs.size(); ++i)
        values[i] = SavedStateReader::readParameterValue (*xml, MacroLink::linkedParameterIDs[i]);

    return values;
}
} // namespace StateFormat
