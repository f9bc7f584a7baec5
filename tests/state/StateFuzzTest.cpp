/*
 * Fuzzes the processor's state restore. Eight states saved after ordinary use are cycled through,
 * and each iteration applies one to four random edits and restores the result. After every restore
 * each value must be sane. When SavedStateReader rejects a block, the processor's saved bytes must
 * be the same as before. Every 64 inputs the seed itself is restored, and the run ends by printing
 * its rate.
 */
#include "state/SavedStateReader.h"
#include "StateTestHelpers.h"

#include <chrono>
#include <cstdlib>

namespace
{
using namespace StateTestHelpers;

// Text inserted at random places: non-finite and out-of-range numbers, markup fragments, a whole
// PARAM, attribute text, an entity and a few raw bytes.
const char* const splices[] = { "nan", "inf", "-inf", "1e30", "-1e39", "", "\"", "<", ">", "/>", "<PARAM id=\"stringAge\" value=\"2\"/>",
                                "snapAWetDry=\"9e99\" ", "presenceOffset=\"nan\" ", "&amp;", "\xff\xfe", "0x1p128" };

juce::MemoryBlock mutate (const juce::MemoryBlock& seed, juce::Random& random)
{
    auto bytes = seed;
    // nextInt (4) gives 0 to 3, so there are one to four edits.
    const auto numEdits = 1 + random.nextInt (4);

    for (int edit = 0; edit < numEdits; ++edit)
    {
        const auto size = static_cast<int> (bytes.getSize());
        // An empty block gives 0, so inserts still have a place and the byte edits are skipped.
        const auto at = size > 0 ? random.nextInt (size) : 0;

        // The six edits are: overwrite a byte, flip one bit, remove up to 15 bytes, insert a
        // splice, cut the block at `at`, or copy a run of up to 63 bytes.
        switch (random.nextInt (6))
        {
            case 0: if (size > 0) static_cast<char*> (bytes.getData())[at] = static_cast<char> (random.nextInt (256)); break;
            case 1: if (size > 0) static_cast<char*> (bytes.getData())[at] ^= static_cast<char> (1 << random.nextInt (8)); break;
            case 2: bytes.removeSection (static_cast<size_t> (at), static_cast<size_t> (random.nextInt (16))); break;
            case 3:
            {
                const auto* splice = splices[random.nextInt (static_cast<int> (std::size (splices)))];
                bytes.insert (splice, std::strlen (splice), static_cast<size_t> (at));
                break;
            }
            case 4: bytes.setSize (static_cast<size_t> (at)); break;
            default:
            {
                // Copy a run of the block over another place: duplicates children and attributes.
                const auto from = size > 0 ? random.nextInt (size) : 0;
                // Limited to size - from so that the run never reads past the end of the block.
                const auto length = juce::jmin (size - from, random.nextInt (64));
                juce::MemoryBlock run (static_cast<const char*> (bytes.getData()) + from, static_cast<size_t> (length));
                bytes.insert (run.getData(), run.getSize(), static_cast<size_t> (at));
                break;
            }
        }
    }

    // Mostly keep the stored length honest, or nearly every edit just cuts the text short.
    if (bytes.getSize() >= 8 && random.nextInt (10) != 0)
    {
        // Nine times in ten, the four bytes after the header word get the length of everything
        // after the first eight bytes, written little-endian on any host.
        const auto textLength = static_cast<juce::uint32> (bytes.getSize() - 8);
        const auto littleEndian = juce::ByteOrder::swapIfBigEndian (textLength);
        std::memcpy (static_cast<char*> (bytes.getData()) + 4, &littleEndian, 4);
    }

    return bytes;
}

std::vector<juce::MemoryBlock> seedStates()
{
    std::vector<juce::MemoryBlock> seeds;
    for (int seed = 1; seed <= 8; ++seed)
    {
        GlintcraftAudioProcessor processor;
        juce::Random random (seed);
        useNormally (processor, random, seed * 4);
        seeds.push_back (saveState (processor));
    }
    return seeds;
}

int iterationsToRun()
{
    // GLINTCRAFT_FUZZ_ITERATIONS raises the count for a long run.
    if (const auto* text = std::getenv ("GLINTCRAFT_FUZZ_ITERATIONS"))
        return juce::jmax (1, std::atoi (text));
    return 100000;
}
} // namespace

// Mutated real states, fixed seed: whatever the bytes, every value stays finite
// and in range, and a block that is not a state changes nothing.
TEST (StateFuzz, MutatedStatesNeverLeaveAnUnsafeValue)
{
    const auto seeds = seedStates();
    const auto iterations = iterationsToRun();
    // A fixed seed lets a failing input number be reproduced.
    juce::Random random (20261212);
    GlintcraftAudioProcessor processor;
    auto ignoredBlocks = 0;
    const auto started = std::chrono::steady_clock::now();

    for (int i = 0; i < iterations; ++i)
    {
        const auto& seed = seeds[static_cast<size_t> (i) % seeds.size()];
        const auto input = mutate (seed, random);

        // The reader's verdict decides beforehand whether this block must change nothing. Only in
        // that case is the current state saved for comparison.
        const auto ignored = SavedStateReader::read (input.getData(), static_cast<int> (input.getSize())).xml == nullptr;
        const auto before = ignored ? saveState (processor) : juce::MemoryBlock();

        restoreState (processor, input);

        // The report skips the eight header bytes.
        ASSERT_TRUE (everyValueIsSane (processor)) << "input " << i << ": " << input.toString().substring (8, 400);
        if (ignored)
        {
            ++ignoredBlocks;
            ASSERT_EQ (saveState (processor), before) << "input " << i << " was ignored but changed the state";
        }

        // Every so often, start again from a sound state so mutations keep meeting real content.
        if (i % 64 == 63)
            restoreState (processor, seed);
    }

    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    std::cout << "[ fuzz     ] " << iterations << " inputs (" << ignoredBlocks << " ignored) in " << seconds << " s, "
              << static_cast<int> (iterations / seconds) << " inputs/s\n";
}
