#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// What the tests ask of a recording from the running app.
namespace TakeCheck
{
using Channels = std::vector<std::vector<float>>;

// The recording shifted by DELAY against the expected output, compared bit
// for bit over the expected length; output channels beyond the expected ones
// are compared with its last channel (a mono render against both outputs).
// Empty when they are equal; otherwise says which output, which sample and
// when, for the check called NAME.
std::optional<std::string> compare (const std::string& name, const Channels& recording, const Channels& expected,
                                    std::size_t delay, double sampleRate);

// The smallest delay up to MAXIMUM at which the recording equals the expected
// output, if there is one.
std::optional<std::size_t> findDelay (const Channels& recording, const Channels& expected, std::size_t maximum);

// Every sample finite, and the last stretch of LAST samples not silent: the
// app kept playing to the end.
std::optional<std::string> checkKeptPlaying (const std::string& name, const Channels& recording, std::size_t last,
                                             double sampleRate);
} // namespace TakeCheck
