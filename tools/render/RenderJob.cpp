#include "RenderJob.h"

#include "FileRenderer.h"
#include "InterruptSignal.h"
#include "ParameterAssigner.h"
#include "PluginProcessor.h"
#include "ProgressDisplay.h"
#include "StateFile.h"

namespace
{
constexpr int outputBitsPerSample = 32;     // 32-bit WAV is written as IEEE float

// The rates the processor is made for: from telephone-band recordings to the
// highest rates audio interfaces offer.
constexpr double lowestSampleRate = 8000.0;
constexpr double highestSampleRate = 768000.0;

bool useChannelCount (juce::AudioProcessor& processor, int numChannels)
{
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return processor.setBusesLayout (layout);
}

// A whole rate without decimals or an exponent: "1000000 Hz", not "1e+06 Hz".
juce::String hertz (double rate)
{
    const auto whole = juce::exactlyEqual (rate, std::floor (rate));
    return (whole ? juce::String (static_cast<juce::int64> (rate)) : juce::String (rate, 2)) + " Hz";
}

juce::String decibels (float gain)
{
    return juce::String (juce::Decibels::gainToDecibels (gain), 1) + " dBFS";
}

// The writer keeps its last samples in the stream's buffer and writes the WAV
// header's final lengths only when flushed or destroyed, where a failure goes
// unseen. Flushed here, with every byte checked to have reached FILE (a full
// disk can take part of the last write without an error), so a short file is
// never taken for a finished render. Empty when all is on disk.
juce::String finishWriting (juce::AudioFormatWriter& writer, juce::FileOutputStream& stream, const juce::File& file)
{
    const auto headerWritten = writer.flush();
    stream.flush(); // the buffer, then fsync

    if (stream.getStatus().failed())
        return stream.getStatus().getErrorMessage();

    if (! headerWritten || file.getSize() < stream.getPosition())
        return "the disk is full";

    return {};
}
} // namespace

RenderJob::RenderJob (const RenderOptions& optionsToRun, std::ostream& standardOut, std::ostream& standardError,
                      bool showProgress)
    : options (optionsToRun),
      out (standardOut),
      err (standardError),
      progressWanted (showProgress)
{
}

ExitCode RenderJob::fail (ExitCode code, const juce::String& message)
{
    err << "glintcraft-render: " << message << std::endl;
    return code;
}

bool RenderJob::sameFile (const juce::File& a, const juce::File& b) const
{
    if (a == b || a.getLinkedTarget() == b.getLinkedTarget())
        return true;

    // Hard links and other spellings of one file share its inode.
    return a.exists() && b.exists() && a.getFileIdentifier() == b.getFileIdentifier();
}

ExitCode RenderJob::run()
{
    const auto& input = options.input;
    const auto& output = options.output;

    if (sameFile (input, output))
        return fail (exitUsageError, "INPUT and OUTPUT are the same file (" + input.getFullPathName() + "); the input would be overwritten");

    GlintcraftAudioProcessor processor;
    ParameterAssigner assigner (processor);

    if (const auto problem = assigner.check (options.settings); problem.isNotEmpty())
        return fail (exitUsageError, problem);

    if (input.isDirectory())
        return fail (exitFileError, "cannot read INPUT " + input.getFullPathName() + ": it is a directory");

    if (! input.existsAsFile())
        return fail (exitFileError, "cannot read INPUT " + input.getFullPathName() + ": no such file");

    if (! input.hasReadAccess())
        return fail (exitFileError, "cannot read INPUT " + input.getFullPathName() + ": permission denied");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (input));

    if (reader == nullptr)
        return fail (exitFileError, "cannot read INPUT " + input.getFullPathName() + ": not a WAV or AIFF file");

    const auto numChannels = static_cast<int> (reader->numChannels);
    if (numChannels < 1 || numChannels > 2)
        return fail (exitFileError, "INPUT " + input.getFullPathName() + " has " + juce::String (numChannels)
                                        + " channels; only mono and stereo files can be rendered");

    if (! (reader->sampleRate > 0.0))
        return fail (exitFileError, "INPUT " + input.getFullPathName() + " has no valid sample rate");

    if (reader->sampleRate < lowestSampleRate || reader->sampleRate > highestSampleRate)
        return fail (exitFileError, "INPUT " + input.getFullPathName() + " has a sample rate of " + hertz (reader->sampleRate)
                                        + "; only rates from " + hertz (lowestSampleRate) + " to " + hertz (highestSampleRate)
                                        + " can be rendered");

    if (! useChannelCount (processor, numChannels))
        return fail (exitFileError, "the processor refused a " + juce::String (numChannels) + "-channel layout");

    if (options.stateToLoad.has_value())
        if (const auto loaded = StateFile::load (processor, *options.stateToLoad); loaded.error.isNotEmpty())
            return fail (exitFileError, loaded.error);

    assigner.apply (options.settings);

    if (const auto problem = StateFile::checkWritable (output); problem.isNotEmpty())
        return fail (exitFileError, "OUTPUT: " + problem);

    if (options.stateToSave.has_value())
        if (const auto problem = StateFile::checkWritable (*options.stateToSave); problem.isNotEmpty())
            return fail (exitFileError, "--save-state: " + problem);

    // Declared before the writer, so the writer (which owns the stream into the
    // temporary file) is closed before the temporary file is deleted or moved.
    juce::TemporaryFile temporary (output, juce::TemporaryFile::useHiddenFile);
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::FileOutputStream* fileStream = nullptr; // owned by the writer
    {
        auto stream = temporary.getFile().createOutputStream();
        if (stream == nullptr || ! stream->openedOk())
            return fail (exitFileError, "cannot write OUTPUT " + output.getFullPathName());

        juce::WavAudioFormat wav;
        writer.reset (wav.createWriterFor (stream.get(), reader->sampleRate, static_cast<unsigned int> (numChannels),
                                           outputBitsPerSample, {}, 0));
        if (writer == nullptr)
            return fail (exitFileError, "cannot write a WAV file at " + juce::String (reader->sampleRate) + " Hz");

        fileStream = stream.release();   // the writer owns it now
    }

    // From here on an interrupt stops the render at the next block, so the
    // temporary file is removed instead of being left behind.
    const InterruptSignal::ScopedHandler interruptHandler;
    std::optional<ProgressDisplay> progress;
    if (progressWanted)
        progress.emplace (err, reader->sampleRate);

    const auto startMs = juce::Time::getMillisecondCounterHiRes();
    FileRenderer renderer (processor, options.blockSize);
    const auto result = renderer.render (*reader, *writer, [&] (juce::int64 done, juce::int64 total)
                                         {
                                             if (progress.has_value())
                                                 progress->update (done, total);

                                             return ! InterruptSignal::wasRaised();
                                         });
    const auto elapsedSeconds = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;

    if (progress.has_value())
        progress->finish();

    if (InterruptSignal::wasRaised())
        return fail (exitInterrupted, "interrupted; OUTPUT was not written");

    if (result.error.isNotEmpty())
        return fail (exitFileError, result.error);

    if (const auto problem = finishWriting (*writer, *fileStream, temporary.getFile()); problem.isNotEmpty())
        return fail (exitFileError, "writing the output failed (" + problem + "); OUTPUT was not written");

    writer.reset();

    if (! temporary.overwriteTargetFileWithTemporary())
        return fail (exitFileError, "cannot write OUTPUT " + output.getFullPathName());

    if (options.stateToSave.has_value())
        if (const auto saved = StateFile::save (processor, *options.stateToSave); saved.error.isNotEmpty())
            return fail (exitFileError, saved.error);

    const auto audioSeconds = static_cast<double> (result.numSamples) / result.sampleRate;
    out << "Rendered " << ProgressDisplay::formatDuration (audioSeconds) << " of audio in "
        << ProgressDisplay::formatDuration (elapsedSeconds) << " ("
        << juce::roundToInt (ProgressDisplay::speed (audioSeconds, elapsedSeconds)) << "x real time); peak in "
        << decibels (result.inputPeak) << ", out " << decibels (result.outputPeak) << std::endl;

    return exitSuccess;
}
