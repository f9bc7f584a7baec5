#pragma once
// Temporary stand-in until the embedded resources are merged.
namespace BinaryData
{
inline const char* background_panel_png = nullptr;
const int background_panel_pngSize = 0;
inline const char* ostrel_logo_png = nullptr;
const int ostrel_logo_pngSize = 0;
}
