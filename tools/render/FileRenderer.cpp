/*
 * Runs the host-like render loop. One storage buffer of blockSize samples is allocated, and the
 * processor is prepared at the reader's rate. Each pass reads up to blockSize samples into a view
 * of that buffer, processes it in place, and hands it to the writer. Peaks are taken before and
 * after processing. A failed read or write, or a false answer from the progress callback, ends the
 * loop, and releaseResources runs before every return.
 */
#include "FileRenderer.h"

FileRenderer::FileRenderer (juce::AudioProcessor& processorToRun, int samplesPerBlock)
    : processor (processorToRun),
      blockSize (samplesPerBlock)
{
}

FileRenderer::Result FileRenderer::render (juce::AudioFormatReader& reader, juce::AudioFormatWriter& writer,
                                           const Progress& progress)
{
    Result result;
    result.sampleRate = reader.sampleRate;
    result.numSamples = reader.lengthInSamples;

    const auto numChannels = static_cast<int> (reader.numChannels);
    juce::AudioBuffer<float> storage (numChannels, blockSize);
    juce::MidiBuffer midi;

    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (reader.sampleRate, blockSize);
    processor.prepareToPlay (reader.sampleRate, blockSize);

    for (juce::int64 position = 0; position < result.numSamples;)
    {
        // Full blocks until the end, then the remainder: 1000 samples at block size 512 give 512,
        // then 488. The minimum is taken in int64, so the narrowing to int never exceeds
        // blockSize.
        const auto length = static_cast<int> (juce::jmin (static_cast<juce::int64> (blockSize), result.numSamples - position));

        // A view of the first samples of the storage: the processor sees a block of
        // exactly this length, as a host's last, shorter block.
        juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), numChannels, length);

        if (! reader.read (block.getArrayOfWritePointers(), numChannels, position, length))
        {
            result.error = "reading the input failed at sample " + juce::String (position);
            break;
        }

        result.inputPeak = juce::jmax (result.inputPeak, block.getMagnitude (0, length));
        processor.processBlock (block, midi);
        result.outputPeak = juce::jmax (result.outputPeak, block.getMagnitude (0, length));

        if (! writer.writeFromAudioSampleBuffer (block, 0, length))
        {
            result.error = "writing the output failed (disk full?)";
            break;
        }

        position += length;

        // The position is advanced before the callback, so on the last block it reports
        // samplesDone equal to the total.
        if (progress != nullptr && ! progress (position, result.numSamples))
        {
            result.stopped = true;
            break;
        }
    }

    processor.releaseResources();
    return result;
}
