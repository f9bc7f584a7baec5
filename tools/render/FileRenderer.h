#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>

// Runs a whole file through a processor as a host would: prepareToPlay with the
// file's rate and the block size, then every sample in blocks of that size (the
// last one shorter), then releaseResources.
class FileRenderer
{
public:
    struct Result
    {
        juce::String error;         // empty when every block was read and written
        bool stopped = false;       // the progress callback asked to stop
        juce::int64 numSamples = 0;
        double sampleRate = 0.0;
        float inputPeak = 0.0f;     // largest absolute sample over all channels
        float outputPeak = 0.0f;
    };

    // Called after each block with the samples done so far and the total; the
    // render stops early when it answers false.
    using Progress = std::function<bool (juce::int64 samplesDone, juce::int64 totalSamples)>;

    FileRenderer (juce::AudioProcessor& processorToRun, int samplesPerBlock);

    Result render (juce::AudioFormatReader& reader, juce::AudioFormatWriter& writer, const Progress& progress);

private:
    juce::AudioProcessor& processor;
    const int blockSize;
};
