/*
 * Checks recordings from the running app in three ways: bit-for-bit equality with an expected
 * render at a given shift, a search for the smallest shift that gives that equality, and a check
 * that every sample is finite and the end is not silent. compare and findDelay both rely on
 * firstDifference, and both pair each recorded output with an expected channel through
 * expectedFor. Each check returns an empty optional when it passes, or else a message naming the
 * output (counted from 1), the sample and its time in seconds.
 */
#include "TakeCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>

namespace TakeCheck
{
namespace
{
// Compares raw bit patterns rather than using ==, so -0.0 and 0.0 count as different, and a NaN
// matches a NaN with the same bits.
bool sameBits (float a, float b)
{
    std::uint32_t x, y;
    std::memcpy (&x, &a, sizeof (x));
    std::memcpy (&y, &b, sizeof (y));
    return x == y;
}

// Index of the first sample where RECORDED, shifted by DELAY, leaves EXPECTED;
// EXPECTED's length when there is none.
std::size_t firstDifference (const std::vector<float>& recorded, const std::vector<float>& expected, std::size_t delay)
{
    // A recording too short to reach i + delay counts as a difference at i: with 100 recorded
    // samples, delay 10 and 95 expected samples, the result is 90.
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (i + delay >= recorded.size() || ! sameBits (recorded[i + delay], expected[i]))
            return i;

    return expected.size();
}

// Needs at least one expected channel; outputs past the last one reuse it.
const std::vector<float>& expectedFor (const Channels& expected, std::size_t output)
{
    return expected[std::min (output, expected.size() - 1)];
}
} // namespace

std::optional<std::string> compare (const std::string& name, const Channels& recording, const Channels& expected,
                                    std::size_t delay, double sampleRate)
{
    for (std::size_t output = 0; output < recording.size(); ++output)
    {
        const auto& want = expectedFor (expected, output);
        const auto at = firstDifference (recording[output], want, delay);
        if (at == want.size())
            continue;

        std::ostringstream message;
        message.precision (9);
        message << name << ": output " << output + 1 << " differs from the render first at sample " << at << " ("
                << static_cast<double> (at) / sampleRate << " s): ";
        if (at + delay < recording[output].size())
            message << recording[output][at + delay];
        else
            message << "nothing recorded";
        message << " instead of " << want[at];
        return message.str();
    }

    return std::nullopt;
}

std::optional<std::size_t> findDelay (const Channels& recording, const Channels& expected, std::size_t maximum)
{
    // Delays are tried from 0 upward, so the first match is the smallest; each try walks every
    // output in full.
    for (std::size_t delay = 0; delay <= maximum; ++delay)
    {
        bool equal = true;
        for (std::size_t output = 0; output < recording.size() && equal; ++output)
        {
            const auto& want = expectedFor (expected, output);
            equal = firstDifference (recording[output], want, delay) == want.size();
        }

        if (equal)
            return delay;
    }

    return std::nullopt;
}

std::optional<std::string> checkKeptPlaying (const std::string& name, const Channels& recording, std::size_t last,
                                             double sampleRate)
{
    for (std::size_t output = 0; output < recording.size(); ++output)
    {
        const auto& samples = recording[output];

        // The whole channel is scanned for non-finite values before the silence test, so a NaN is
        // reported even when the end is loud.
        for (std::size_t i = 0; i < samples.size(); ++i)
        {
            if (! std::isfinite (samples[i]))
            {
                std::ostringstream message;
                message << name << ": output " << output + 1 << " holds a non-finite sample at " << i << " ("
                        << static_cast<double> (i) / sampleRate << " s)";
                return message.str();
            }
        }

        bool heard = false;
        // Starts at max(0, size - last): with 48000 samples and last 24000 it scans from 24000;
        // with 1000 samples it scans them all.
        for (auto i = samples.size() - std::min (last, samples.size()); i < samples.size() && ! heard; ++i)
            heard = samples[i] != 0.0f;

        if (! heard)
            return name + ": output " + std::to_string (output + 1) + " fell silent before the end of the take";
    }

    return std::nullopt;
}
} // namespace TakeCheck
