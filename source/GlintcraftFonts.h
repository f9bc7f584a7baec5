/*
 * Each of the four accessors returns a juce::Font built from FontOptions with only the requested
 * height set, so all four give the same default face.
 */
#pragma once
// Temporary stand-in until the real fonts are merged.
#include <juce_graphics/juce_graphics.h>

namespace GlintcraftFonts
{
inline juce::Font display (float height) { return juce::Font (juce::FontOptions (height)); }
inline juce::Font light (float height) { return juce::Font (juce::FontOptions (height)); }
inline juce::Font medium (float height) { return juce::Font (juce::FontOptions (height)); }
inline juce::Font readout (float height) { return juce::Font (juce::FontOptions (height)); }
}
