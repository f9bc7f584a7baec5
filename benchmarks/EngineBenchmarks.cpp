#include "BareEngineLoop.h"
#include "params/ParameterIDs.h"
#include "PluckSignal.h"
#include "PluginProcessor.h"
#include "SummaryReporter.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

// processBlock of the real processor against two yardsticks over the same input:
// a plain copy (the floor: what moving the samples costs) and the engine's
// arithmetic as a bare loop. Beside them, for default settings, the engine without
// the processor: on its scalar path (the C library one value at a time), what the
// vector passes save; and on the processor's instruction set, what the processor's
// own per-block work adds. Every iteration copies the next block of a long
// plucked-string recording into the work buffer and processes it there, so all
// three pay the same copy and see the same signal.
namespace
{
namespace IDs = ParameterIDs;

constexpr double signalSeconds = 4.0;
constexpr double warmUpSeconds = 0.5;

enum class Settings { defaults, allStagesAtOne };

const char* settingsName (Settings settings) { return settings == Settings::defaults ? "default" : "all-at-1"; }

// The recording, cut to a whole number of the largest block so blocks tile it.
const juce::AudioBuffer<float>& recording (double sampleRate, int numChannels)
{
    static std::map<std::pair<int, int>, juce::AudioBuffer<float>> cache;
    auto& signal = cache[{ static_cast<int> (sampleRate), numChannels }];

    if (signal.getNumSamples() == 0)
    {
        const auto length = static_cast<int> (sampleRate * signalSeconds) / 4096 * 4096;
        signal = PluckSignal::generate (sampleRate, numChannels, length);
    }
    return signal;
}

// Hands out consecutive blocks of the recording, wrapping at its end.
class BlockFeed
{
public:
    BlockFeed (const juce::AudioBuffer<float>& source, int numSamplesPerBlock)
        : recordingBuffer (source), blockSize (numSamplesPerBlock), work (source.getNumChannels(), numSamplesPerBlock)
    {
    }

    juce::AudioBuffer<float>& next() noexcept
    {
        for (int ch = 0; ch < work.getNumChannels(); ++ch)
            juce::FloatVectorOperations::copy (work.getWritePointer (ch), recordingBuffer.getReadPointer (ch, position), blockSize);

        position += blockSize;
        if (position + blockSize > recordingBuffer.getNumSamples())
            position = 0;

        return work;
    }

private:
    const juce::AudioBuffer<float>& recordingBuffer;
    const int blockSize;
    juce::AudioBuffer<float> work;
    int position = 0;
};

void reportRates (benchmark::State& state, double sampleRate, int numChannels, int blockSize)
{
    const auto samples = static_cast<double> (state.iterations()) * blockSize;
    state.counters["ns/sample-ch"] = benchmark::Counter (samples * numChannels * 1.0e-9,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["xRT"] = benchmark::Counter (samples / sampleRate, benchmark::Counter::kIsRate);
}

void plainCopy (benchmark::State& state, double sampleRate, int numChannels, int blockSize)
{
    BlockFeed feed (recording (sampleRate, numChannels), blockSize);

    for (auto _ : state)
        benchmark::DoNotOptimize (feed.next().getReadPointer (0));

    reportRates (state, sampleRate, numChannels, blockSize);
}

BareEngineLoop::Amounts amountsFor (Settings settings)
{
    return settings == Settings::defaults ? BareEngineLoop::Amounts { 0.5f, 0.5f, 0.5f, 0.5f }
                                          : BareEngineLoop::Amounts { 1.0f, 1.0f, 1.0f, 1.0f };
}

void bareLoop (benchmark::State& state, Settings settings, double sampleRate, int numChannels, int blockSize)
{
    const juce::ScopedNoDenormals noDenormals;
    BlockFeed feed (recording (sampleRate, numChannels), blockSize);
    BareEngineLoop loop;
    loop.prepare (sampleRate, numChannels, blockSize, amountsFor (settings));

    for (auto _ : state)
    {
        auto& block = feed.next();
        loop.process (block.getArrayOfWritePointers(), numChannels, blockSize);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    reportRates (state, sampleRate, numChannels, blockSize);
}

void engine (benchmark::State& state, Settings settings, double sampleRate, int numChannels, int blockSize)
{
    GlintcraftAudioProcessor processor;

    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor.setBusesLayout (layout);

    if (settings == Settings::allStagesAtOne)
        for (auto* id : { IDs::presenceAmount, IDs::attackRestore, IDs::harmonicExcite, IDs::sustainShape })
            processor.parameters.getParameter (id)->setValueNotifyingHost (1.0f);

    processor.prepareToPlay (sampleRate, blockSize);

    BlockFeed feed (recording (sampleRate, numChannels), blockSize);
    juce::MidiBuffer midi;

    // Past the first ramps (the sustain stage fades in over 20 ms), so what is
    // timed is steady playing.
    for (auto done = 0; done < static_cast<int> (sampleRate * warmUpSeconds); done += blockSize)
        processor.processBlock (feed.next(), midi);

    for (auto _ : state)
    {
        auto& block = feed.next();
        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    reportRates (state, sampleRate, numChannels, blockSize);
}

// The engine alone, without the processor around it, with the processor's
// settings: on its scalar path (what the vector passes save), and on the
// processor's own instruction set (what the processor's per-block work adds).
void engineAlone (benchmark::State& state, VectorMath::InstructionSet instructionSet, double sampleRate, int numChannels, int blockSize)
{
    const juce::ScopedNoDenormals noDenormals;
    RestorationEngine engine (instructionSet);
    const RestorationEngine::Settings settings;
    engine.prepare (sampleRate, numChannels, blockSize, settings);

    BlockFeed feed (recording (sampleRate, numChannels), blockSize);

    for (auto done = 0; done < static_cast<int> (sampleRate * warmUpSeconds); done += blockSize)
        engine.process (feed.next(), settings);

    for (auto _ : state)
    {
        auto& block = feed.next();
        engine.process (block, settings);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    reportRates (state, sampleRate, numChannels, blockSize);
}

void registerAll()
{
    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
        for (const auto numChannels : { 1, 2 })
            for (auto blockSize = SummaryReporter::smallestBlock; blockSize <= SummaryReporter::largestBlock; blockSize *= 2)
            {
                const auto suffix = "/" + std::to_string (static_cast<int> (sampleRate)) + "/" + (numChannels == 1 ? "mono" : "stereo")
                                    + "/" + std::to_string (blockSize);

                benchmark::RegisterBenchmark (("copy" + suffix).c_str(), plainCopy, sampleRate, numChannels, blockSize);

                // The bare loop right before the engine, so each ratio compares neighbours in time.
                for (const auto settings : { Settings::defaults, Settings::allStagesAtOne })
                {
                    const auto name = std::string ("/") + settingsName (settings) + suffix;
                    benchmark::RegisterBenchmark (("bare" + name).c_str(), bareLoop, settings, sampleRate, numChannels, blockSize);
                    benchmark::RegisterBenchmark (("engine" + name).c_str(), engine, settings, sampleRate, numChannels, blockSize);
                }

                benchmark::RegisterBenchmark (("scalar/default" + suffix).c_str(), engineAlone, VectorMath::InstructionSet::scalar, sampleRate,
                                              numChannels, blockSize);
                benchmark::RegisterBenchmark (("alone/default" + suffix).c_str(), engineAlone, VectorMath::fastestAvailable(), sampleRate,
                                              numChannels, blockSize);
            }
}
} // namespace

int main (int argc, char** argv)
{
    // The processor's parameter state runs timers, which need a message manager.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    registerAll();

    std::cout << "Engine instruction set: " << VectorMath::getName (VectorMath::fastestAvailable()) << std::endl;

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printSummary (std::cout);

    const auto& signal = recording (48000.0, 2);
    std::cout << "\nInput: plucked notes, " << juce::roundToInt (100.0 * PluckSignal::shareBelow (signal, 48000.0, -30.0f))
              << "% of sample-channels with a sustain envelope below -30 dBFS (48 kHz stereo)." << std::endl;

    benchmark::Shutdown();
    return 0;
}
