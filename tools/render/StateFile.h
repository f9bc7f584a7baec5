#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Moves the processor's state block to and from files: the same bytes that the
// app's "Save current state" writes.
namespace StateFile
{
struct Outcome
{
    juce::String error;     // the file could not be read or written: the render must stop
    juce::String warning;   // the file was read but the processor will ignore it
};

// Reads FILE and hands its bytes to the processor. A block that is not a saved
// state is still handed over (the processor ignores it, keeping its settings),
// with a warning, so a render never half-applies a damaged file.
Outcome load (juce::AudioProcessor& processor, const juce::File& file);

// Writes the processor's state block to FILE, replacing it only once complete.
Outcome save (juce::AudioProcessor& processor, const juce::File& file);

// Why FILE could not be written, or an empty string when it can be.
juce::String checkWritable (const juce::File& file);
} // namespace StateFile
