#pragma once

#include <juce_graphics/juce_graphics.h>

// Building blocks shared by the painters of the product's artwork. Every texture
// takes an explicit seed, so that running the generator again reproduces the
// committed PNGs byte for byte.
namespace artwork
{
    // The product's light: rims, glows and indicators are all drawn in it.
    inline const juce::Colour accent { 0xff80d7be };

    // Opaque dark metal brushed left to right: long streaks over a fine grain.
    juce::Image brushedMetal (int width, int height, juce::Colour base, float contrast, juce::int64 seed);

    // Metal turned on a lathe, filling the image's inscribed ellipse and beyond:
    // fine concentric rings, and two opposite bright lobes that give a cone its sheen.
    juce::Image conicalMetal (int width, int height, juce::Colour base, float contrast, float sheen, juce::int64 seed);

    // Soft light (or shadow, with an offset) of a path: JUCE's blurred drop shadow.
    void glow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float radius,
               juce::Point<int> offset = {});

    // A path designed small and scaled up afterwards must be flattened more finely
    // than usual, by the scale it will get: accuracy.
    juce::Path strokeOf (const juce::Path& path, float thickness, float accuracy = 1.0f);

    // A shadow cast inward by the rim of a recess: everything outside the path
    // is blurred and drawn, clipped to the inside of the path.
    void innerShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float radius,
                      juce::Point<int> offset);

    // Vertical gradient from one colour at the top of an area to another at its bottom.
    juce::ColourGradient vertical (juce::Colour top, juce::Colour bottom, juce::Rectangle<float> area);

    bool writePng (const juce::Image& image, const juce::File& file);
}
