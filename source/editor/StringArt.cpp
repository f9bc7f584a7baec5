#include "StringArt.h"

#include "GlintcraftLookAndFeel.h"

namespace StringArt
{
namespace
{
// Fixed, so every paint draws the same curves.
constexpr juce::int64 seed = 0x4B1D2E37;
} // namespace

void draw (juce::Graphics& g, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return;

    const auto x = (float) area.getX();
    const auto y = (float) area.getY();
    const auto w = (float) area.getWidth();
    const auto h = (float) area.getHeight();

    // The rotated strings reach past the area's ends; the clip keeps them inside.
    juce::Graphics::ScopedSaveState savedState (g);
    juce::Path clip;
    clip.addRectangle (area);
    g.reduceClipRegion (clip);

    const juce::PathStrokeType thinStroke (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    juce::Random random (seed);

    // Five faint noise curves across the panel, each from its own nine draws of the generator.
    for (int i = 0; i < 5; ++i)
    {
        const auto index = (float) i;
        const auto baseY = (index * 0.17f + 0.16f) * h + y;
        const auto amplitude = (random.nextFloat() * 0.05f + 0.05f) * h;

        juce::Path curve;
        curve.startNewSubPath (x, baseY);

        for (int j = 0; j < 4; ++j)
        {
            const auto segment = (float) j;
            const auto controlX = (segment + 0.5f) * w * 0.25f + x;
            const auto controlY = (2.0f * random.nextFloat() - 1.0f) * amplitude + baseY;
            const auto endX = (segment + 1.0f) * w * 0.25f + x;
            const auto endY = (2.0f * random.nextFloat() - 1.0f) * amplitude + baseY;
            curve.quadraticTo (controlX, controlY, endX, endY);
        }

        g.setColour (GlintcraftLookAndFeel::accent.withAlpha ((4.0f - index) * 0.015f + 0.1f));
        g.strokePath (curve, thinStroke);
    }

    // Wide faint strokes under a thin bright one make each string glow.
    const auto drawString = [&] (float heightFraction, float angleDegrees)
    {
        const auto stringY = y + h * heightFraction;
        juce::Path string;
        string.startNewSubPath (x + w * 0.08f, stringY);
        string.lineTo (x + w * 0.92f, stringY);
        string.applyTransform (juce::AffineTransform::rotation (angleDegrees * 0.017453292f, x + w * 0.5f, y + h * 0.5f));

        constexpr std::pair<juce::uint8, float> glowLayers[] { { 0x04, 7.0f }, { 0x06, 5.0f }, { 0x0d, 3.0f }, { 0x8c, 1.0f } };

        for (const auto& [alpha, thickness] : glowLayers)
        {
            g.setColour (GlintcraftLookAndFeel::accent.withAlpha (alpha));
            g.strokePath (string, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }
    };

    drawString (0.39f, -3.0f);
    drawString (0.58f, 2.0f);
}
} // namespace StringArt
