#pragma once

#include <juce_graphics/juce_graphics.h>

// The window's four typefaces, all embedded in the program so that the text looks
// the same on every machine. Each getter returns a font of the given height in
// pixels (ascent plus descent), fractional heights kept as they are.
namespace GlintcraftFonts
{
    // Oxanium ExtraLight: the product name and section titles.
    juce::Font display (float height);

    // Barlow Condensed Light: secondary header lines.
    juce::Font light (float height);

    // Barlow Condensed Medium: captions, control names and button texts.
    juce::Font medium (float height);

    // Rajdhani Medium: numeric read-outs.
    juce::Font readout (float height);
}
