#include "Artwork.h"
#include "ArtworkTools.h"

namespace artwork
{
namespace
{
    using juce::Path;

    // A four-pointed glint with concave sides.
    Path glint (juce::Point<float> centre, float radius)
    {
        const auto waist = radius * 0.12f;
        Path p;
        p.startNewSubPath (0.0f, -radius);
        p.quadraticTo (waist, -waist, radius, 0.0f);
        p.quadraticTo (waist, waist, 0.0f, radius);
        p.quadraticTo (-waist, waist, -radius, 0.0f);
        p.quadraticTo (-waist, -waist, 0.0f, -radius);
        p.closeSubPath();
        p.applyTransform (juce::AffineTransform::translation (centre));
        return p;
    }

    // A plucked string seen edge on: thickest in the middle, tapering to points.
    Path string (float left, float right, float y, float thickness)
    {
        const auto middle = (left + right) * 0.5f;
        Path p;
        p.startNewSubPath (left, y);
        p.quadraticTo (middle, y - thickness, right, y);
        p.quadraticTo (middle, y + thickness, left, y);
        p.closeSubPath();
        return p;
    }
}

juce::Image logo()
{
    constexpr int width = 592;
    constexpr int height = 380;
    const juce::Point<float> centre { (float) width * 0.5f, (float) height * 0.5f };
    constexpr float ringRadius = 128.0f;
    constexpr float deg = juce::MathConstants<float>::pi / 180.0f;

    // A ring broken at its upper right, where a glint sits on it, crossed by a string.
    Path ring;
    ring.addCentredArc (centre.x, centre.y, ringRadius, ringRadius, 0.0f, 78.0f * deg, 372.0f * deg, true);

    const auto glintCentre = centre + juce::Point<float> (std::sin (45.0f * deg), -std::cos (45.0f * deg)) * ringRadius;

    Path mark = strokeOf (ring, 40.0f);
    mark.addPath (glint (glintCentre, 78.0f));
    mark.addPath (string (24.0f, (float) width - 24.0f, centre.y, 16.0f));
    mark.setUsingNonZeroWinding (true);

    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.fillPath (mark);
    return image;
}
}
