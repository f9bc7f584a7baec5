#pragma once

#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

// The recursive passes of the stages (envelopes, filters) wait on the previous
// sample of their own channel, so one channel's pass is a chain of latencies. Two
// channels run in one pass as the two lanes of a vector: each lane does exactly
// the operations, in exactly the order, that the one-channel pass does, so the
// output is the same bit for bit, and the second channel costs almost nothing.
//
// A pass is written once, as a template over its lane type: float for one
// channel, ChannelLanes::Pair for two. Both support + - * with a float on either
// side, comparisons and `condition ? a : b`, so the same lines serve both.
namespace ChannelLanes
{
// Two floats, one per channel (GCC and Clang vector extension: an SSE register on
// x86-64, the 64-bit half of an AdvSIMD register on arm64, where the compiler
// emits NEON's two-lane instructions for the same lines).
using Pair = float __attribute__ ((vector_size (2 * sizeof (float))));
using PairBits = int __attribute__ ((vector_size (2 * sizeof (float))));

template <int numLanes>
struct LaneType;

template <>
struct LaneType<1>
{
    using Type = float;
};

template <>
struct LaneType<2>
{
    using Type = Pair;
};

template <int numLanes>
using Lanes = typename LaneType<numLanes>::Type;

inline float broadcast (float value, float) noexcept { return value; }
inline Pair broadcast (float value, Pair) noexcept { return Pair { value, value }; }

template <int numLanes>
inline Lanes<numLanes> broadcast (float value) noexcept
{
    return broadcast (value, Lanes<numLanes> {});
}

// |x|: the sign bit cleared, as std::abs does for a float.
inline float absolute (float x) noexcept { return std::abs (x); }

inline Pair absolute (Pair x) noexcept
{
    PairBits bits;
    std::memcpy (&bits, &x, sizeof (bits));
    bits &= 0x7fffffff;
    std::memcpy (&x, &bits, sizeof (x));
    return x;
}

// Sample i of the channels starting at channels[0], one per lane.
inline float load (float* const* channels, int i, float) noexcept { return channels[0][i]; }
inline Pair load (float* const* channels, int i, Pair) noexcept { return Pair { channels[0][i], channels[1][i] }; }

template <int numLanes>
inline Lanes<numLanes> load (float* const* channels, int i) noexcept
{
    return load (channels, i, Lanes<numLanes> {});
}

inline void store (float* const* channels, int i, float value) noexcept { channels[0][i] = value; }

inline void store (float* const* channels, int i, Pair value) noexcept
{
    channels[0][i] = value[0];
    channels[1][i] = value[1];
}

// A per-channel memory (one float per channel in a std::vector or array) read
// into lanes before a pass and written back after it.
inline float gather (const float* memory, float) noexcept { return memory[0]; }
inline Pair gather (const float* memory, Pair) noexcept { return Pair { memory[0], memory[1] }; }

template <int numLanes>
inline Lanes<numLanes> gather (const float* memory) noexcept
{
    return gather (memory, Lanes<numLanes> {});
}

inline void scatter (float* memory, float value) noexcept { memory[0] = value; }

inline void scatter (float* memory, Pair value) noexcept
{
    memory[0] = value[0];
    memory[1] = value[1];
}

// The pointers of a pass over one tile: each lane's channel from START on, and
// its row of a scratch that holds one ROWLENGTH-long row per channel.
template <int numLanes>
struct TileRows
{
    TileRows (float* const* channels, int firstChannel, int start, float* scratch, size_t rowLength) noexcept
    {
        for (int lane = 0; lane < numLanes; ++lane)
        {
            samples[lane] = channels[firstChannel + lane] + start;
            scratchRows[lane] = scratch + static_cast<size_t> (firstChannel + lane) * rowLength;
        }
    }

    float* samples[numLanes];
    float* scratchRows[numLanes];
};

template <int numLanes>
using LaneCount = std::integral_constant<int, numLanes>;

// Calls pass (LaneCount<n>{}, firstChannel) over the channels in pairs, and
// for the last one alone when their number is odd: mono keeps its own one-lane pass.
template <typename Pass>
inline void forChannelPairs (int numChannels, Pass&& pass)
{
    auto ch = 0;
    for (; ch + 2 <= numChannels; ch += 2)
        pass (LaneCount<2> {}, ch);

    if (ch < numChannels)
        pass (LaneCount<1> {}, ch);
}
} // namespace ChannelLanes
