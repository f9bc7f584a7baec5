#pragma once

#include <cstdint>
#include <cstring>

// liblo hands each argument as a pointer into the received packet, where OSC
// aligns arguments to 4 bytes only. lo_arg is a union with 8-byte members, so
// reading through its members, or copying from it as an lo_arg, is a misaligned
// access; these take the argument as plain bytes.
inline const char* oscStringArgument (const void* argument) noexcept
{
    return static_cast<const char*> (argument);
}

inline std::int32_t oscInt32Argument (const void* argument) noexcept
{
    std::int32_t value;
    std::memcpy (&value, argument, sizeof (value));
    return value;
}
