#pragma once

// The ten parameter IDs. Hosts store automation and saved states under these
// strings, so they never change; everything else in the code names a parameter
// through these constants.
namespace ParameterIDs
{
inline constexpr auto stringAge      = "stringAge";
inline constexpr auto instrument     = "instrument";
inline constexpr auto presenceAmount = "presenceAmount";
inline constexpr auto attackRestore  = "attackRestore";
inline constexpr auto harmonicExcite = "harmonicExcite";
inline constexpr auto sustainShape   = "sustainShape";
inline constexpr auto wetDryMix      = "wetDryMix";
inline constexpr auto monitorMode    = "monitorMode";
inline constexpr auto abCompare      = "abCompare";
inline constexpr auto bypass         = "bypass";

// Version hint carried by every parameter.
inline constexpr int versionHint = 1;
} // namespace ParameterIDs
