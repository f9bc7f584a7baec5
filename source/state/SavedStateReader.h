#pragma once

#include <juce_core/juce_core.h>
#include <memory>
#include <optional>

// Reads saved state blocks. They come from files, DAW projects and other
// machines, so every number is checked before it can reach a parameter, an
// offset or an A/B setting, and no block can make the parser recurse without end.
namespace SavedStateReader
{
// The tag of a state's root element: the parameter tree's type. Compared ignoring case.
inline constexpr const char* rootTag = "PARAMETERS";

struct Reading
{
    std::unique_ptr<juce::XmlElement> xml;  // the state, or null when the block cannot be used
    juce::String problem;                    // why not, in a few words, when xml is null
};

// Reads a block as a saved state. The block cannot be used, and is ignored as a
// whole, when it is not a state block (too short, wrong magic, no stored length,
// not UTF-8, not XML, another root tag), nests elements deeper than any saved
// state does, or carries markup no saved state has ("<?" after the declaration,
// "<!", an attribute given twice, a parameter named twice).
Reading read (const void* data, int sizeInBytes);

// Removes "value" attributes of the parameter children that are not finite
// numbers, so those parameters fall back to their defaults.
void dropNonFiniteParameterValues (juce::XmlElement& root);

// The finite "value" of the parameter child with this id, if there is one.
std::optional<float> readParameterValue (const juce::XmlElement& root, const juce::String& parameterID);

// A macro offset: absent or non-finite reads as 0, anything else is limited to -1..1.
float readOffset (const juce::XmlElement& root, const juce::String& attributeName);

// An A/B field: nothing when absent or non-finite, otherwise limited to the range.
std::optional<float> readSnapshotField (const juce::XmlElement& root, const juce::String& attributeName,
                                        float minimum, float maximum);

// Deepest element nesting a state block may have; a real one has two levels.
inline constexpr int maximumNestingDepth = 32;
} // namespace SavedStateReader
