#include "Artwork.h"
#include "ArtworkTools.h"

namespace artwork
{
juce::Image appIcon (int size)
{
    const auto s = (float) size;
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    // A rounded tile with a small margin, as icon themes draw their app icons.
    const auto tile = juce::Rectangle<float> (s, s).reduced (s * 0.04f);
    juce::Path tileShape;
    tileShape.addRoundedRectangle (tile, s * 0.18f);

    {
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (tileShape);
        g.drawImage (brushedMetal (size, size, juce::Colour (0xff2e3137), 0.5f, 0x1c0b0001),
                     juce::Rectangle<float> (s, s));
        g.setGradientFill (vertical (juce::Colours::white.withAlpha (0.08f),
                                     juce::Colours::black.withAlpha (0.25f), tile));
        g.fillPath (tileShape);
    }

    // Below 32 pixels a rim and a glow only blur the mark.
    const bool detailed = size >= 32;
    if (detailed)
    {
        g.setColour (juce::Colour (0xff0b0c0e));
        g.strokePath (tileShape, juce::PathStrokeType (juce::jmax (1.0f, s / 64.0f)));
    }

    // The logo fills most of the tile's width; the string runs almost edge to edge.
    auto mark = logoMark();
    const auto markArea = tile.reduced (s * 0.06f);
    mark.applyTransform (mark.getTransformToScaleToFit (markArea, true));

    if (detailed)
        glow (g, mark, accent.withAlpha (0.6f), s / 24.0f);
    g.setColour (accent);
    g.fillPath (mark);
    return image;
}
}
