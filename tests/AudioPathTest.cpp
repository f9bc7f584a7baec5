/*
 * Tests the processor's audio path from end to end: the output against the four stages run by
 * hand, how playback starts after a state is loaded, the mix ramp and Delta monitoring, bypass,
 * the level readings, oversized blocks, non-finite input and allocation. PreparedProcessor holds
 * one processor. It restores a state and sets a mono layout when asked, both before its
 * prepareToPlay, then feeds buffers in. StageChain runs the stages directly so that a render can
 * be compared sample for sample. Many checks demand bit-identical buffers or exactly equal
 * samples, so any change to stage order, ramp timing or rounding shows up here.
 */
#include "AllocationCounter.h"
#include "params/ParameterIDs.h"
#include "ProcessorFixture.h"
#include "StateTestHelpers.h"
#include "TestSignals.h"
#include "dsp/BlockPeak.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = ParameterIDs;

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

struct PreparedProcessor
{
    // The restore and the mono layout both happen before prepareToPlay, so the prepare already
    // sees them. PlaybackStartsAtTheLoadedSound relies on this order for its "loaded before
    // prepare" case.
    explicit PreparedProcessor (int samplesPerBlock = blockSize, double rate = sampleRate, int numChannels = 2,
                                const juce::MemoryBlock* stateToLoad = nullptr)
    {
        if (stateToLoad != nullptr)
            StateTestHelpers::restoreState (processor, *stateToLoad);

        if (numChannels == 1)
        {
            juce::AudioProcessor::BusesLayout mono;
            mono.inputBuses.add (juce::AudioChannelSet::mono());
            mono.outputBuses.add (juce::AudioChannelSet::mono());
            processor.setBusesLayout (mono);
        }

        processor.prepareToPlay (rate, samplesPerBlock);
    }

    // Playback starts at the settings of its first block; from then on a change
    // ramps. One short silent block leaves every memory at rest.
    void startPlaying()
    {
        // Uses the output channel count, so the block also fits the mono layout when one was set.
        juce::AudioBuffer<float> silence (processor.getTotalNumOutputChannels(), 64);
        silence.clear();
        process (silence);
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    // Processes a copy of the signal in blocks of the given size and returns it.
    juce::AudioBuffer<float> processInBlocks (const juce::AudioBuffer<float>& input, int size)
    {
        // output starts as a copy of the input. Each block is a view into output's own channels
        // over start to start + length, so processing writes straight into output. The last block
        // is shorter when size does not divide the length: 1000 samples in blocks of 64 end with a
        // block of 40.
        juce::AudioBuffer<float> output (input);

        for (int start = 0; start < output.getNumSamples(); start += size)
        {
            const auto length = juce::jmin (size, output.getNumSamples() - start);
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
            process (block);
        }

        return output;
    }

    GlintcraftAudioProcessor processor;
};

juce::AudioBuffer<float> plucks (int numSamples, int numChannels = 2)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    TestSignals::fillPlucks (buffer, sampleRate);
    return buffer;
}

// The four stages run by hand in the processor's order, for comparison.
struct StageChain
{
    // startAt puts each stage at startAmount with no ramp, like a processor whose playback starts
    // at its settings. Only the EQ and the exciter are told the instrument.
    StageChain (int numChannels, float startAmount, bool isBass = false)
    {
        transient.prepare (sampleRate, numChannels);
        exciter.prepare (sampleRate, numChannels);
        eq.prepare (sampleRate, numChannels);
        sustain.prepare (sampleRate, numChannels);
        eq.setInstrument (isBass);
        exciter.setInstrument (isBass);
        transient.startAt (startAmount);
        exciter.startAt (startAmount);
        eq.startAt (startAmount);
        sustain.startAt (startAmount);
    }

    void process (juce::AudioBuffer<float>& buffer, float amount)
    {
        transient.setAmount (amount);
        exciter.setAmount (amount);
        eq.setAmount (amount);
        sustain.setAmount (amount);
        transient.process (buffer);
        exciter.process (buffer);
        eq.process (buffer);
        sustain.process (buffer);
    }

    TransientEnhancer transient;
    HarmonicExciter exciter;
    PresenceEQ eq;
    SustainShaper sustain;
};
} // namespace

TEST (AudioPath, FullyWetOutputIsTheStageChainAndFullyDryIsTheInput)
{
    const auto input = plucks (4 * blockSize);

    PreparedProcessor wet;
    auto engineOutput = wet.processInBlocks (input, blockSize);

    // The processor at its defaults must equal stages started and held at 0.5 with no mix applied.
    // Bit-identity therefore needs the defaults to give that amount and a fully wet mix.
    StageChain chain (2, 0.5f);
    auto chainOutput = input;
    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        // Whole blocks on 2 channels: the input is exactly four blocks long.
        juce::AudioBuffer<float> block (chainOutput.getArrayOfWritePointers(), 2, start, blockSize);
        chain.process (block, 0.5f);
    }
    EXPECT_TRUE (TestSignals::bitIdentical (engineOutput, chainOutput));

    GlintcraftAudioProcessor dryProcessor;
    // The mix is set before prepareToPlay, so playback starts at 0 instead of ramping down from
    // the default. Any ramp would leave samples that differ from the input.
    setPlainValue (dryProcessor, IDs::wetDryMix, 0.0f);
    dryProcessor.prepareToPlay (sampleRate, blockSize);
    auto dryOutput = input;
    juce::MidiBuffer midi;
    dryProcessor.processBlock (dryOutput, midi);
    EXPECT_TRUE (TestSignals::bitIdentical (dryOutput, input)) << "the mix starts at its setting, without a ramp";
}

// A project restored and played from its start sounds as it will when played
// again later: every stage, the shelf's instrument and the mix start at the loaded
// values, with no ramp from where the processor stood before. Loaded before the
// first prepare, or after it but before the first block, the render equals one
// from a processor that had already played that sound and was prepared again.
TEST (AudioPath, PlaybackStartsAtTheLoadedSound)
{
    for (const auto numChannels : { 1, 2 })
        for (const auto isBass : { false, true })
        {
            SCOPED_TRACE (std::string (numChannels == 1 ? "mono, " : "stereo, ") + (isBass ? "bass" : "guitar"));

            // Every stage away from its initial amount, each at its own value.
            GlintcraftAudioProcessor source;
            setPlainValue (source, IDs::stringAge, 0.8f);
            setPlainValue (source, IDs::instrument, isBass ? 1.0f : 0.0f);
            setPlainValue (source, IDs::presenceAmount, 0.9f);
            setPlainValue (source, IDs::harmonicExcite, 0.2f);
            setPlainValue (source, IDs::sustainShape, 1.0f);
            setPlainValue (source, IDs::wetDryMix, 85.0f);
            const auto sound = StateTestHelpers::saveState (source);

            // A plucked string that starts at once.
            const auto input = plucks (4 * blockSize, numChannels);

            // The reference render comes from a processor that loads the sound, plays the input
            // once and is prepared again. Its second pass therefore starts from a processor that
            // already stood at that sound.
            const auto expected = [&]
            {
                PreparedProcessor replayed (blockSize, sampleRate, numChannels);
                StateTestHelpers::restoreState (replayed.processor, sound);
                replayed.processor.prepareToPlay (sampleRate, blockSize);
                replayed.processInBlocks (input, blockSize);
                replayed.processor.prepareToPlay (sampleRate, blockSize);
                return replayed.processInBlocks (input, blockSize);
            }();

            // The constructor restores the sound before its own prepareToPlay.
            PreparedProcessor loadedBefore (blockSize, sampleRate, numChannels, &sound);
            EXPECT_TRUE (TestSignals::bitIdentical (loadedBefore.processInBlocks (input, blockSize), expected)) << "loaded before prepare";

            // Prepared at the defaults first, so the restore alone must move every stage and the
            // mix to the loaded values before the first block, with no ramp.
            PreparedProcessor loadedAfter (blockSize, sampleRate, numChannels);
            StateTestHelpers::restoreState (loadedAfter.processor, sound);
            EXPECT_TRUE (TestSignals::bitIdentical (loadedAfter.processInBlocks (input, blockSize), expected)) << "loaded after prepare";
        }
}

TEST (AudioPath, MixRampTakesThirtyMilliseconds)
{
    for (const auto rate : { 44100.0, 48000.0 })
    {
        // The ramp length in samples: floor(0.03 × 44100) = 1323 and floor(0.03 × 48000) = 1440.
        const auto rampLength = static_cast<int> (std::floor (0.03 * rate));
        const auto numSamples = 2 * rampLength;
        juce::AudioBuffer<float> input (1, numSamples);
        TestSignals::fillSine (input, 9000.0, rate, 0.5f);

        // Prepared for the whole two-ramp length, so process() runs the input as one block and its
        // second half shows the ramp has ended.
        PreparedProcessor wet (numSamples, rate, 1);
        wet.startPlaying();
        auto wetOutput = input;
        wet.process (wetOutput);

        PreparedProcessor mixed (numSamples, rate, 1);
        mixed.startPlaying();
        // Set after startPlaying, so the mix ramps during the next block from its starting, fully
        // wet setting down to 0.
        setPlainValue (mixed.processor, IDs::wetDryMix, 0.0f);
        auto mixedOutput = input;
        mixed.process (mixedOutput);

        // g[i] = (out - dry) / (wet - dry): falls by 1 / rampLength per sample and
        // reaches exactly 0 (output == input) on the ramp's last step.
        for (const auto i : { 0, rampLength / 4, rampLength / 2, rampLength - 3 })
        {
            const auto dry = input.getSample (0, i);
            const auto share = (mixedOutput.getSample (0, i) - dry) / (wetOutput.getSample (0, i) - dry);
            // Samples where wet and dry nearly match are skipped, because the division would
            // magnify rounding there.
            if (std::abs (wetOutput.getSample (0, i) - dry) > 1.0e-2f)
            {
                // At 44.1 kHz, i = 0 expects 1 − 1/1323 ≈ 0.99924 and i = 661 expects 1 − 662/1323
                // ≈ 0.4996.
                EXPECT_NEAR (share, 1.0 - (i + 1.0) / rampLength, 2.0e-3) << "sample " << i << " at " << rate;
            }
        }

        // The step before the last still differs. From index rampLength − 1 (1322 at 44.1 kHz) on,
        // the output must be exactly the input.
        EXPECT_NE (mixedOutput.getSample (0, rampLength - 2), input.getSample (0, rampLength - 2));
        for (int i = rampLength - 1; i < numSamples; ++i)
            ASSERT_EQ (mixedOutput.getSample (0, i), input.getSample (0, i)) << "sample " << i << " at " << rate;
    }
}

TEST (AudioPath, DeltaIsTwiceWhatTheEffectAddsWhateverTheMix)
{
    const auto input = plucks (3 * blockSize);

    PreparedProcessor wet;
    const auto wetOutput = wet.processInBlocks (input, blockSize);

    PreparedProcessor delta;
    // Delta with the mix set to 30 after prepare, so the mix is ramping during these blocks. The
    // exact equality with 2 × (wet − input) still has to hold, so the mix must not reach Delta's
    // output.
    setPlainValue (delta.processor, IDs::monitorMode, 1.0f);
    setPlainValue (delta.processor, IDs::wetDryMix, 30.0f);
    const auto deltaOutput = delta.processInBlocks (input, blockSize);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (deltaOutput.getSample (ch, i), 2.0f * (wetOutput.getSample (ch, i) - input.getSample (ch, i)));
}

TEST (AudioPath, NormalModeResumesTheMixRampWhereDeltaLeftIt)
{
    // floor(0.03 × 44100): the mix ramp length at this rate.
    const auto rampLength = 1323;
    juce::AudioBuffer<float> input (1, 2 * rampLength);
    TestSignals::fillSine (input, 9000.0, sampleRate);

    PreparedProcessor engine (2 * rampLength, sampleRate, 1);
    engine.startPlaying();
    // Both are set after the silent block, so the ramp to 0 begins with the next block while Delta
    // is on.
    setPlainValue (engine.processor, IDs::wetDryMix, 0.0f);
    setPlainValue (engine.processor, IDs::monitorMode, 1.0f);

    juce::AudioBuffer<float> deltaBlock (1, 600);
    deltaBlock.copyFrom (0, 0, input, 0, 0, 600);
    // 600 samples in Delta. The mix ramp must advance through them although Delta's output does
    // not use it.
    engine.process (deltaBlock);

    setPlainValue (engine.processor, IDs::monitorMode, 0.0f);
    auto normalBlock = input;
    engine.process (normalBlock);

    // 1323 − 600 = 723 steps remain, so the last one lands at index 722 of this block, while index
    // 721 still differs.
    const auto lastRampStep = rampLength - 600 - 1;
    EXPECT_NE (normalBlock.getSample (0, lastRampStep - 1), input.getSample (0, lastRampStep - 1));
    for (int i = lastRampStep; i < lastRampStep + 200; ++i)
        ASSERT_EQ (normalBlock.getSample (0, i), input.getSample (0, i)) << "sample " << i;
}

TEST (AudioPath, BypassIsAnIdentityAndKeepsEveryStageState)
{
    const auto before = plucks (blockSize);
    const auto during = plucks (blockSize, 2);
    auto after = plucks (blockSize);
    after.applyGain (0.5f);

    // The reference plays the same "before" and "after" blocks with nothing between them. Only its
    // "after" output is kept, as the one resumption must reproduce.
    PreparedProcessor reference;
    auto referenceOutput = reference.processInBlocks (before, blockSize);
    referenceOutput = reference.processInBlocks (after, blockSize);

    PreparedProcessor bypassed;
    bypassed.processInBlocks (before, blockSize);
    // Taking both levels clears what the "before" blocks left, so the level check below covers
    // only the bypassed blocks.
    bypassed.processor.takeInputLevelDb();
    bypassed.processor.takeOutputLevelDb();
    setPlainValue (bypassed.processor, IDs::bypass, 1.0f);
    const auto bypassedOutput = bypassed.processInBlocks (during, blockSize);
    EXPECT_TRUE (TestSignals::bitIdentical (bypassedOutput, during));
    // While bypassed, the audio passes unchanged, so the output level must equal the input level
    // exactly.
    EXPECT_EQ (bypassed.processor.getOutputLevelDb(), bypassed.processor.getInputLevelDb());

    setPlainValue (bypassed.processor, IDs::bypass, 0.0f);
    const auto resumedOutput = bypassed.processInBlocks (after, blockSize);
    EXPECT_TRUE (TestSignals::bitIdentical (resumedOutput, referenceOutput)) << "envelopes and filters resume where they were";
}

TEST (AudioPath, PublishesBlockPeaksInDecibels)
{
    struct Case
    {
        float peak;
        bool markedSilent;
        float expectedDb;
    };

    // A peak of 0.5 gives 20·log10(0.5) ≈ −6.0206 dB. A zero peak reads as the −100 dB floor, both
    // when a zero was written and when the buffer is still flagged clear by clear().
    for (const auto& levelCase : { Case { 0.0f, false, -100.0f }, Case { 0.0f, true, -100.0f },
                                   Case { 1.0f, false, 0.0f }, Case { 0.5f, false, -6.0206f } })
    {
        PreparedProcessor engine;
        setPlainValue (engine.processor, IDs::bypass, 1.0f);
        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        // setSample unsets the buffer's cleared flag even when it writes zero (here −0.0). The two
        // zero cases therefore differ only in that flag.
        if (! levelCase.markedSilent)
            buffer.setSample (1, 100, -levelCase.peak);

        engine.process (buffer);
        EXPECT_NEAR (engine.processor.getInputLevelDb(), levelCase.expectedDb, 1.0e-3) << "peak " << levelCase.peak;
        EXPECT_NEAR (engine.processor.getOutputLevelDb(), levelCase.expectedDb, 1.0e-3);
    }

    PreparedProcessor engine;
    setPlainValue (engine.processor, IDs::monitorMode, 1.0f);
    // Delta with sustain at 0 on silence must also report the −100 floor exactly, not a tiny
    // nonzero level.
    setPlainValue (engine.processor, IDs::sustainShape, 0.0f);
    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    engine.process (silence);
    EXPECT_EQ (engine.processor.getOutputLevelDb(), -100.0f) << "silence in, silence out";
}

// The meters read the levels every 33 ms, or every 80 ms while the window rests;
// blocks are often far shorter. Each level holds the highest block peak since it
// was last taken, so a short burst followed by quieter blocks still reaches them.
TEST (AudioPath, LevelsHoldTheHighestPeakSinceTheyWereTaken)
{
    for (const auto bypassed : { false, true })
    {
        SCOPED_TRACE (bypassed ? "bypassed" : "processing");
        PreparedProcessor engine;
        setPlainValue (engine.processor, IDs::bypass, bypassed ? 1.0f : 0.0f);

        // Plays one block whose only nonzero sample is peak. It returns the processed block's peak
        // in dB, which is the value the output level should hold.
        const auto playPeak = [&] (float peak)
        {
            juce::AudioBuffer<float> block (2, blockSize);
            block.clear();
            block.setSample (0, 7, peak);
            engine.process (block);
            return juce::Decibels::gainToDecibels (BlockPeak::magnitude (block));
        };

        // 20·log10(0.8) ≈ −1.94 dB. The 0.1 and 0 blocks after it are quieter, so the held input
        // level must stay at this value.
        const auto loudInDb = juce::Decibels::gainToDecibels (0.8f);
        const auto loudOutDb = playPeak (0.8f);
        playPeak (0.1f);
        playPeak (0.0f);
        EXPECT_FLOAT_EQ (engine.processor.getInputLevelDb(), loudInDb) << "reading alone takes nothing";
        EXPECT_FLOAT_EQ (engine.processor.takeInputLevelDb(), loudInDb);
        EXPECT_FLOAT_EQ (engine.processor.takeOutputLevelDb(), loudOutDb);
        // Taking a level resets it to the −100 dB floor until another block arrives.
        EXPECT_EQ (engine.processor.takeInputLevelDb(), -100.0f) << "taken: silence until the next block";
        EXPECT_EQ (engine.processor.getOutputLevelDb(), -100.0f);

        const auto quietOutDb = playPeak (0.1f);
        EXPECT_FLOAT_EQ (engine.processor.takeInputLevelDb(), juce::Decibels::gainToDecibels (0.1f));
        EXPECT_FLOAT_EQ (engine.processor.takeOutputLevelDb(), quietOutDb);
    }
}

// When the device stops (an audio server gone away) or starts again, the meters
// fall to silence instead of standing at the last block's level.
TEST (AudioPath, PreparingAndReleasingSetTheLevelsToSilence)
{
    for (const auto releasing : { true, false })
    {
        SCOPED_TRACE (releasing ? "released" : "prepared again");
        PreparedProcessor engine;
        auto loud = plucks (blockSize);
        engine.process (loud);
        // The levels are confirmed raised first, so the −100 below proves a reset rather than a
        // starting value.
        ASSERT_GT (engine.processor.getInputLevelDb(), -20.0f);
        ASSERT_GT (engine.processor.getOutputLevelDb(), -20.0f);

        if (releasing)
            engine.processor.releaseResources();
        else
            engine.processor.prepareToPlay (sampleRate, blockSize);

        EXPECT_EQ (engine.processor.getInputLevelDb(), -100.0f);
        EXPECT_EQ (engine.processor.getOutputLevelDb(), -100.0f);
    }
}

TEST (AudioPath, TheInputLevelIsTheBlockAsItArrivesWhateverTheEffectDoes)
{
    // Two ways the effect changes the level: every stage at full, and Delta,
    // which plays only what the stages add.
    for (const auto delta : { false, true })
    {
        SCOPED_TRACE (delta ? "delta" : "normal");
        PreparedProcessor engine;
        for (auto* id : { IDs::presenceAmount, IDs::attackRestore, IDs::harmonicExcite, IDs::sustainShape })
            setPlainValue (engine.processor, id, 1.0f);
        setPlainValue (engine.processor, IDs::monitorMode, delta ? 1.0f : 0.0f);

        const auto input = plucks (8 * blockSize);
        auto largestChangeDb = 0.0f;

        for (int start = 0; start < input.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (2, blockSize);
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, input, ch, start, blockSize);

            // The arriving peak is read before processBlock overwrites the block in place.
            const auto arrivingDb = juce::Decibels::gainToDecibels (block.getMagnitude (0, blockSize));
            engine.process (block);

            const auto inputDb = engine.processor.takeInputLevelDb();
            const auto outputDb = engine.processor.takeOutputLevelDb();
            EXPECT_FLOAT_EQ (inputDb, arrivingDb) << "block at " << start;
            // The output level must be the processed block's peak, read after processBlock.
            EXPECT_FLOAT_EQ (outputDb, juce::Decibels::gainToDecibels (block.getMagnitude (0, blockSize)));
            largestChangeDb = juce::jmax (largestChangeDb, std::abs (outputDb - arrivingDb));
        }

        EXPECT_GT (largestChangeDb, 1.0f) << "the effect must change the level for this to tell the two apart";
    }
}

TEST (AudioPath, IdleStagesLeaveOnlyTheFlatShelfsRounding)
{
    const auto input = plucks (2 * blockSize);

    PreparedProcessor engine;
    // Every stage is at 0 and Delta is on, so the output is 2 × (wet − dry): whatever the idle
    // chain still changes, doubled.
    for (auto* id : { IDs::presenceAmount, IDs::attackRestore, IDs::harmonicExcite, IDs::sustainShape })
        setPlainValue (engine.processor, id, 0.0f);
    setPlainValue (engine.processor, IDs::monitorMode, 1.0f);

    // Let the amounts ramp down from their defaults first.
    juce::AudioBuffer<float> rampDown (2, 4096);
    rampDown.clear();
    engine.processInBlocks (rampDown, blockSize);

    const auto output = engine.processInBlocks (input, blockSize);
    EXPECT_LT (output.getMagnitude (0, output.getNumSamples()), 1.0e-5f) << "Delta of an idle chain is near silence";
}

TEST (AudioPath, BlocksLongerThanPreparedAreProcessedInPreparedPieces)
{
    const auto input = plucks (1000);

    // Partly wet from the first sample on, so that every piece's dry signal
    // reaches the output as well as its wet one.
    const auto prepareAtPartialMix = [] (PreparedProcessor& engine)
    {
        setPlainValue (engine.processor, IDs::wetDryMix, 40.0f);
        // Preparing again after the mix is set makes both processors start at 40% without a ramp,
        // so their outputs can be compared bit for bit.
        engine.processor.prepareToPlay (sampleRate, 64);
    };

    PreparedProcessor reference (64);
    prepareAtPartialMix (reference);
    const auto expected = reference.processInBlocks (input, 64);

    PreparedProcessor oversized (64);
    prepareAtPartialMix (oversized);
    auto output = input;
    {
        AllocationCounter::ScopedCount allocations;
        // One 1000-sample block for a processor prepared for 64. It must run as fifteen pieces of
        // 64 and one of 40 without allocating, and match the reference that was fed those pieces.
        oversized.process (output);
        EXPECT_EQ (allocations.allocations(), 0u);
    }
    EXPECT_TRUE (TestSignals::bitIdentical (output, expected));
    // The output level covers the whole 1000-sample block: the highest peak across all the pieces,
    // not just the last one's.
    EXPECT_NEAR (oversized.processor.getOutputLevelDb(),
                 juce::Decibels::gainToDecibels (expected.getMagnitude (0, expected.getNumSamples())), 1.0e-6);
}

TEST (AudioPath, RecoversFromNonFiniteInputAfterOneBlock)
{
    for (const auto poison : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity() })
    {
        PreparedProcessor engine;
        setPlainValue (engine.processor, IDs::sustainShape, 1.0f);
        setPlainValue (engine.processor, IDs::attackRestore, 1.0f);

        auto poisoned = plucks (blockSize);
        // One poisoned sample in each channel: one mid-block and one at the block's last sample,
        // where it can reach the next block only through stage memory.
        poisoned.setSample (0, 200, poison);
        poisoned.setSample (1, blockSize - 1, poison);
        engine.process (poisoned);

        // Only the three blocks after the poisoned one are checked; the poisoned block's own
        // output may hold anything.
        for (int block = 0; block < 3; ++block)
        {
            auto clean = plucks (blockSize);
            engine.process (clean);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_TRUE (std::isfinite (clean.getSample (ch, i))) << "poison " << poison << ", block " << block << ", sample " << i;
        }
    }
}

// A host that sends a block before preparing (against the rules, but it happens)
// gets its audio back unchanged, at once and without an allocation.
TEST (AudioPath, AnUnpreparedProcessorLetsTheAudioThroughWithoutAllocating)
{
    GlintcraftAudioProcessor processor;
    auto block = plucks (blockSize);
    const auto input = block;
    juce::MidiBuffer midi;
    {
        // Counts only the allocations made during processBlock itself.
        AllocationCounter::ScopedCount allocations;
        processor.processBlock (block, midi);
        EXPECT_EQ (allocations.allocations(), 0u);
    }
    EXPECT_TRUE (TestSignals::bitIdentical (block, input));
}

TEST (AudioPath, PreparingTwiceWithTheSameSizesAllocatesNothing)
{
    // Already prepared at 44.1 kHz and 512 by the constructor, so this prepare repeats the same
    // sizes and is the only call counted.
    PreparedProcessor engine;
    AllocationCounter::ScopedCount allocations;
    engine.processor.prepareToPlay (sampleRate, blockSize);
    EXPECT_EQ (allocations.allocations(), 0u);
}
