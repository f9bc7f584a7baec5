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
    using juce::Rectangle;

    // A plate is designed in units of one screen pixel of the button it will cover
    // (bypass and A/B are about 76 x 28, the selectors 67 x 23) and then mapped onto
    // the image, so that rims keep the same visible width once the image is
    // stretched into the button, even where the stretch is not uniform.
    struct PlateFormat
    {
        int width, height;
        float designWidth, designHeight;
    };

    PlateFormat formatOf (PlateKind kind, bool lit)
    {
        if (kind == PlateKind::selector)
            return lit ? PlateFormat { 1305, 591, 67.0f, 23.0f } : PlateFormat { 1297, 572, 67.0f, 23.0f };

        return lit ? PlateFormat { 1325, 499, 76.0f, 28.0f } : PlateFormat { 1280, 441, 76.0f, 28.0f };
    }

    // The look-and-feel clips every plate to a rounded rectangle of corner 5.
    constexpr float buttonCorner = 5.0f;

    class PlatePainter
    {
    public:
        PlatePainter (PlateFormat f, Graphics& context)
            : format (f),
              g (context),
              toImage (juce::AffineTransform::scale ((float) f.width / f.designWidth, (float) f.height / f.designHeight)),
              unit (0.5f * ((float) f.width / f.designWidth + (float) f.height / f.designHeight))
        {
        }

        Path roundedRect (float inset) const
        {
            Path p;
            p.addRoundedRectangle (Rectangle<float> (format.designWidth, format.designHeight).reduced (inset),
                                   juce::jmax (1.0f, buttonCorner - inset));
            return p;
        }

        Path inImage (Path p) const
        {
            p.applyTransform (toImage);
            return p;
        }

        Path ring (float inset, float thickness) const
        {
            return inImage (strokeOf (roundedRect (inset), thickness, unit));
        }

        Rectangle<float> imageBounds() const
        {
            return { (float) format.width, (float) format.height };
        }

        void halo (float inset)
        {
            const auto rim = ring (inset, 1.2f);
            glow (g, rim, accent.withAlpha (0.35f), 3.0f * unit);
            glow (g, rim, accent.withAlpha (0.85f), 1.3f * unit);
        }

        void body (float inset, Colour metal, bool lit, juce::int64 seed)
        {
            const auto plate = inImage (roundedRect (inset));

            Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (plate);
            g.setOpacity (1.0f); // images are drawn at the opacity of the last colour set
            g.drawImageAt (brushedMetal (format.width, format.height, metal, 0.09f, seed), 0, 0);

            // Rounded like a key cap: lit from above, falling off to the lower edge.
            juce::ColourGradient shade (Colours::white.withAlpha (0.10f), 0.0f, 0.0f,
                                        Colours::black.withAlpha (0.45f), 0.0f, (float) format.height, false);
            shade.addColour (0.45, Colours::transparentBlack);
            g.setGradientFill (shade);
            g.fillRect (imageBounds());

            if (lit)
            {
                // Light from the rim spills into the plate.
                g.setColour (accent.withAlpha (0.04f));
                g.fillRect (imageBounds());
                innerShadow (g, plate, accent.withAlpha (0.4f), 1.6f * unit, {});
            }
            else
            {
                innerShadow (g, plate, Colours::black.withAlpha (0.6f), 1.2f * unit, { 0, juce::roundToInt (0.5f * unit) });
            }
        }

        void fillRing (float inset, float thickness, const juce::FillType& fill)
        {
            g.setFillType (fill);
            g.fillPath (ring (inset, thickness));
        }

        juce::ColourGradient topToBottom (Colour top, Colour bottom) const
        {
            return vertical (top, bottom, imageBounds());
        }

        void litRim (float inset, float thickness, float brightness)
        {
            fillRing (inset, thickness, accent.withMultipliedAlpha (brightness));
            fillRing (inset, thickness * 0.4f, accent.interpolatedWith (Colours::white, 0.55f).withMultipliedAlpha (brightness));
        }

    private:
        PlateFormat format;
        Graphics& g;
        juce::AffineTransform toImage;
        float unit;
    };
}

juce::Image buttonPlate (PlateKind kind, bool lit)
{
    const auto format = formatOf (kind, lit);
    juce::Image image (juce::Image::ARGB, format.width, format.height, true);
    Graphics g (image);
    PlatePainter plate (format, g);

    // A lit plate leaves room around itself for its halo.
    const auto inset = lit ? 1.3f : 0.5f;
    const auto seed = (juce::int64) (0x91a7e000 + (kind == PlateKind::selector ? 16 : 0) + (lit ? 1 : 0));

    if (lit)
        plate.halo (inset);

    plate.body (inset, lit ? Colour (0xff181b1e) : Colour (0xff23262b), lit, seed);

    if (kind == PlateKind::button)
    {
        if (lit)
        {
            plate.litRim (inset, 1.2f, 1.0f);
        }
        else
        {
            // Thin grey metal, bright along the top edge where the light falls.
            plate.fillRing (inset, 0.9f, plate.topToBottom (Colour (0xffa7adb5), Colour (0xff3b3f45)));
            plate.fillRing (inset + 0.8f, 0.5f, Colours::black.withAlpha (0.55f));
        }
    }
    else
    {
        if (lit)
        {
            plate.litRim (inset, 1.1f, 1.0f);
            plate.fillRing (inset + 1.1f, 0.9f, Colours::black.withAlpha (0.55f));
            plate.litRim (inset + 2.1f, 0.7f, 0.8f);
        }
        else
        {
            plate.fillRing (inset, 1.2f, Colour (0xff0b0c0e));
            plate.fillRing (inset + 1.0f, 0.45f, plate.topToBottom (Colours::white.withAlpha (0.30f),
                                                                     Colours::white.withAlpha (0.06f)));
        }
    }

    return image;
}
}
