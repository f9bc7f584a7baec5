/*
 * Builds the logo as one filled path and renders it white onto a transparent 592 x 380 image. Two
 * local helpers make the shapes: a four-pointed glint and a lens-shaped string. logoMark strokes a
 * broken ring, adds the glint on the ring at 45 degrees and a string across the middle, and logo
 * fills the whole path.
 */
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
        // Every control point sits close to the centre, so each side bows inward; at radius 78 the
        // points are about 9.4 from the centre.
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

juce::Path logoMark()
{
    constexpr float width = 592.0f;
    constexpr float height = 380.0f;
    const juce::Point<float> centre { width * 0.5f, height * 0.5f };
    constexpr float ringRadius = 128.0f;
    constexpr float deg = juce::MathConstants<float>::pi / 180.0f;

    // A ring broken at its upper right, where a glint sits on it, crossed by a string.
    Path ring;
    // Angles run clockwise from twelve o'clock, so the arc from 78 to 372 degrees leaves a
    // 66-degree gap between 12 and 78 degrees, at the upper right.
    ring.addCentredArc (centre.x, centre.y, ringRadius, ringRadius, 0.0f, 78.0f * deg, 372.0f * deg, true);

    // The point at 45 degrees on the ring is the middle of that gap, measured the same way as the
    // arc.
    const auto glintCentre = centre + juce::Point<float> (std::sin (45.0f * deg), -std::cos (45.0f * deg)) * ringRadius;

    Path mark = strokeOf (ring, 40.0f);
    mark.addPath (glint (glintCentre, 78.0f));
    mark.addPath (string (24.0f, width - 24.0f, centre.y, 16.0f));
    // With even-odd filling, the places where ring, glint and string cross would be left empty.
    mark.setUsingNonZeroWinding (true);
    return mark;
}

juce::Image logo()
{
    juce::Image image (juce::Image::ARGB, 592, 380, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.fillPath (logoMark());
    return image;
}
}
