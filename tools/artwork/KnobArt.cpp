#include "Artwork.h"
#include "ArtworkTools.h"

namespace artwork
{
namespace
{
    using juce::Colour;
    namespace Colours = juce::Colours;
    using juce::Graphics;
    using juce::Path;

    // Caps are designed on a unit circle (radius 1, angles clockwise from 12 o'clock)
    // and mapped onto the image's inscribed ellipse, which becomes a circle again
    // when the image is stretched into the square the look-and-feel gives it. On
    // screen a knob is some 37 pixels across, so no feature is made much narrower
    // than a twentieth of the radius: finer detail would only sparkle.
    class CapPainter
    {
    public:
        CapPainter (juce::Image& target, Graphics& context)
            : image (target),
              g (context),
              toImage (juce::AffineTransform::scale ((float) target.getWidth() * 0.5f, (float) target.getHeight() * 0.5f)
                           .translated ((float) target.getWidth() * 0.5f, (float) target.getHeight() * 0.5f)),
              unit (0.25f * (float) (target.getWidth() + target.getHeight()))
        {
        }

        float pixels (float units) const { return units * unit; }

        Path disc (float radius) const
        {
            Path p;
            p.addEllipse (-radius, -radius, radius * 2.0f, radius * 2.0f);
            p.applyTransform (toImage);
            return p;
        }

        Path ring (float radius, float thickness) const
        {
            Path p;
            p.addEllipse (-radius, -radius, radius * 2.0f, radius * 2.0f);
            p = strokeOf (p, thickness, unit);
            p.applyTransform (toImage);
            return p;
        }

        Path arc (float radius, float from, float to, float thickness) const
        {
            Path p;
            p.addCentredArc (0.0f, 0.0f, radius, radius, 0.0f, from, to, true);
            p = strokeOf (p, thickness, unit);
            p.applyTransform (toImage);
            return p;
        }

        Path radialBar (float inner, float outer, float width) const
        {
            Path p;
            p.addRoundedRectangle (-width * 0.5f, -outer, width, outer - inner, width * 0.5f);
            p.applyTransform (toImage);
            return p;
        }

        // Turned metal within a disc, lit from the upper left.
        void metal (float radius, Colour base, float sheen, juce::int64 seed, float light, float shadow)
        {
            const auto area = disc (radius);
            Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (area);
            g.setOpacity (1.0f); // images are drawn at the opacity of the last colour set
            g.drawImageAt (conicalMetal (image.getWidth(), image.getHeight(), base, 0.10f, sheen, seed), 0, 0);

            const auto bounds = area.getBounds();
            g.setGradientFill ({ Colours::white.withAlpha (light), bounds.getX(), bounds.getY(),
                                 Colours::black.withAlpha (shadow), bounds.getRight(), bounds.getBottom(), false });
            g.fillPath (area);
        }

        // A step down at the edge of a disc: a dark gap with a light lower lip.
        void groove (float radius, float width)
        {
            g.setColour (Colours::black.withAlpha (0.7f));
            g.fillPath (ring (radius, width));

            const auto lip = ring (radius - width * 0.5f, width * 0.5f);
            const auto bounds = lip.getBounds();
            g.setGradientFill ({ Colours::white.withAlpha (0.02f), bounds.getX(), bounds.getY(),
                                 Colours::white.withAlpha (0.22f), bounds.getRight(), bounds.getBottom(), false });
            g.fillPath (lip);
        }

        // The edge of a raised disc is bright where it faces the light and dark
        // opposite; the edge of a dimple the other way round.
        void bevel (float radius, float width, float strength, bool raised = true)
        {
            const auto edge = ring (radius, width);
            const auto bounds = edge.getBounds();
            const auto lit = Colours::white.withAlpha (0.45f * strength);
            const auto dark = Colours::black.withAlpha (0.6f * strength);
            g.setGradientFill ({ raised ? lit : dark, bounds.getX(), bounds.getY(),
                                 raised ? dark : lit, bounds.getRight(), bounds.getBottom(), false });
            g.fillPath (edge);
        }

        void shadowUnder (float radius, float blur, float drop)
        {
            glow (g, disc (radius), Colours::black.withAlpha (0.85f), pixels (blur),
                  { 0, juce::roundToInt (pixels (drop)) });
        }

        Graphics& graphics() { return g; }

    private:
        juce::Image& image;
        Graphics& g;
        juce::AffineTransform toImage;
        float unit;
    };

    // Light caught by the outer ring on the side that faces the window's light,
    // brightest at 9 o'clock and fading out towards both ends of the arc.
    void drawRingGlow (CapPainter& cap, juce::Image& image, float radius)
    {
        constexpr float halfPi = juce::MathConstants<float>::halfPi;
        constexpr float span = 0.55f;
        auto& g = cap.graphics();

        const auto light = cap.arc (radius, -halfPi - span, -halfPi + span, 0.045f);
        const auto bounds = light.getBounds();

        juce::ColourGradient fade (accent.withAlpha (0.0f), 0.0f, bounds.getY(),
                                   accent.withAlpha (0.0f), 0.0f, bounds.getBottom(), false);
        fade.addColour (0.5, accent.interpolatedWith (Colours::white, 0.2f));

        // The glow is drawn as a white mask first, then painted through the fade.
        juce::Image halo (juce::Image::SingleChannel, image.getWidth(), image.getHeight(), true);
        {
            Graphics mask (halo);
            glow (mask, light, Colours::white.withAlpha (0.8f), cap.pixels (0.08f));
            mask.setColour (Colours::white);
            mask.fillPath (light);
        }

        g.setGradientFill (fade);
        g.drawImageAt (halo, 0, 0, true);
    }

    void drawIndicator (CapPainter& cap)
    {
        constexpr float inner = 0.34f;
        constexpr float outer = 0.72f;
        auto& g = cap.graphics();

        g.setColour (Colours::black.withAlpha (0.65f));
        g.fillPath (cap.radialBar (inner - 0.02f, outer + 0.02f, 0.13f));

        const auto bar = cap.radialBar (inner, outer, 0.085f);
        glow (g, bar, accent.withAlpha (0.45f), cap.pixels (0.16f));
        glow (g, bar, accent.withAlpha (0.9f), cap.pixels (0.05f));

        g.setColour (accent);
        g.fillPath (bar);
        g.setColour (accent.interpolatedWith (Colours::white, 0.6f));
        g.fillPath (cap.radialBar (inner + 0.02f, outer - 0.02f, 0.035f));
    }

    // Skirt, groove, turned face and centre: what a knob and the slider's cap share.
    void drawCap (CapPainter& cap, Colour skirtMetal, Colour faceMetal, juce::int64 seed)
    {
        auto& g = cap.graphics();

        g.setColour (Colour (0xff0b0c0e));
        g.fillPath (cap.disc (1.0f));

        cap.metal (0.98f, skirtMetal, 0.30f, seed, 0.14f, 0.50f);
        cap.bevel (0.955f, 0.05f, 0.8f);
        cap.groove (0.80f, 0.05f);

        cap.shadowUnder (0.77f, 0.05f, 0.02f);
        cap.metal (0.77f, faceMetal, 0.55f, seed + 1, 0.08f, 0.35f);
        cap.bevel (0.76f, 0.035f, 0.7f);

        // A shallow dimple at the centre: shaded the other way round from the face.
        const auto centre = cap.disc (0.22f);
        const auto bounds = centre.getBounds();
        g.setGradientFill ({ Colours::black.withAlpha (0.35f), bounds.getX(), bounds.getY(),
                             Colours::white.withAlpha (0.10f), bounds.getRight(), bounds.getBottom(), false });
        g.fillPath (centre);
        cap.bevel (0.22f, 0.03f, 0.6f, false);
    }
}

juce::Image knobFace()
{
    juce::Image image (juce::Image::ARGB, 743, 748, true);
    Graphics g (image);
    CapPainter cap (image, g);

    drawCap (cap, Colour (0xff2e3137), Colour (0xff272a2f), 0x6b0b0001);
    drawRingGlow (cap, image, 0.875f);
    drawIndicator (cap);
    return image;
}

juce::Image sliderThumb()
{
    juce::Image image (juce::Image::ARGB, 599, 603, true);
    Graphics g (image);
    CapPainter cap (image, g);

    // Lighter than the knobs: the thumb must stand out against the lit track.
    drawCap (cap, Colour (0xff3a3e45), Colour (0xff33363c), 0x7b0b0001);
    return image;
}
}
