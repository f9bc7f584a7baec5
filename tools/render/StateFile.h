#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Moves the processor's state block to and from files: the same bytes that the
// app's "Save current state" writes.
namespace StateFile
{
struct Outcome
{
    juce::String error;     // the file could not be read, used or written: the render must stop
};

// Reads FILE and hands its bytes to the processor. A file the processor would
// ignore as a whole (not a state block, damaged, refused by its checks) is an
// error naming what is wrong, and the processor is left untouched. A state whose
// values had to be limited is used, as the processor uses it.
Outcome load (juce::AudioProcessor& processor, const juce::File& file);

// Writes the processor's state block to FILE, replacing it only once complete.
Outcome save (juce::AudioProcessor& processor, const juce::File& file);

// Why FILE could not be written, or an empty string when it can be.
juce::String checkWritable (const juce::File& file);
} // namespace StateFile
