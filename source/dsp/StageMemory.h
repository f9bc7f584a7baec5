#pragma once

#include <cmath>
#include <vector>

namespace StageMemory
{
// One NaN or Inf sample from upstream would otherwise stay in an envelope or a
// filter memory for good and silence the channel with NaNs. Checked once per
// block; finite memories are never touched.
inline void zeroNonFinite (std::vector<float>& memory) noexcept
{
    for (auto& value : memory)
        if (! std::isfinite (value))
            value = 0.0f;
}
} // namespace StageMemory
