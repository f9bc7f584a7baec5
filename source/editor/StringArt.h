#pragma once

#include <juce_graphics/juce_graphics.h>

// The glowing strings behind the String Age read-out: five faint noise curves
// across the area and two slightly tilted strings. Drawn from a fixed seed, so
// every paint draws the same curves and a partial repaint matches what is on
// screen. Nothing is drawn outside the area, and nothing at all for an empty one.
namespace StringArt
{
void draw (juce::Graphics& g, juce::Rectangle<int> area);
} // namespace StringArt
