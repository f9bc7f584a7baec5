#pragma once

#include <algorithm>

// The envelope and saturation stages split each block into tiles of this many
// samples: the amount smoother's values go into a scratch array of one tile, then
// each channel's recursive part (envelopes, filters) runs sample by sample and,
// where there is one, the transcendental function runs over the whole tile at
// vector speed. Tiles keep the scratch small enough to stay in the first-level
// cache at any block size.
namespace Tiling
{
constexpr int tileSize = 256;

// Calls processTile (start, length) for consecutive tiles of a block.
template <typename ProcessTile>
void forEachTile (int numSamples, ProcessTile&& processTile)
{
    for (int start = 0; start < numSamples; start += tileSize)
        processTile (start, std::min (tileSize, numSamples - start));
}
} // namespace Tiling
