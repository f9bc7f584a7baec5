/*
 * Draws the window's rotary and linear sliders, button plates, button texts and read-out fields.
 * Each drawing uses decoded PNG artwork where the image is valid and falls back to vector shapes
 * where it is not. The WithoutArtwork constructor sets only colours, so every image stays invalid
 * and every draw takes the vector path; the default constructor delegates to it and then decodes
 * the images. markAsInstrumentButton, markAsFieldValue and alwaysActiveProperty are component
 * properties, read back at draw time to choose a plate, add a field or keep a button lit.
 */
#include "GlintcraftLookAndFeel.h"

#include "BinaryData.h"
#include "GlintcraftFonts.h"

namespace
{
    const juce::Colour panelDark { 0xff17191c };
    const juce::Colour knobHighlight { 0xffe4e6ea };
    const juce::Colour knobShadow { 0xff222429 };
    const juce::Colour tickInactive { 0xff4a4d54 };

    constexpr int tickCount = 11;
    constexpr float buttonCorner = 5.0f;

    // If the bytes cannot be decoded, the result is an invalid Image, and the draw methods then
    // take their vector fallbacks.
    juce::Image decode (const char* data, int size)
    {
        return juce::ImageFileFormat::loadFrom (data, (size_t) size);
    }

    // On when toggled, or always, for a button whose plate never goes dark.
    bool isActive (const juce::Button& button)
    {
        return button.getToggleState()
               || button.getProperties().contains (GlintcraftLookAndFeel::alwaysActiveProperty);
    }

    // Angles run clockwise from 12 o'clock, as JUCE's rotary sliders give them.
    juce::Point<float> pointOnCircle (juce::Point<float> centre, float radius, float angle)
    {
        // Angle 0 gives the point straight above the centre, and pi/2 gives the point to its
        // right.
        return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
    }
}

GlintcraftLookAndFeel::GlintcraftLookAndFeel (WithoutArtwork)
{
    setColour (juce::Slider::thumbColourId, accent);
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xd9ffffff));
    setColour (juce::TextButton::textColourOnId, accent);
    setColour (juce::Label::textColourId, juce::Colour (0xe6ffffff));
}

// Delegating first sets the colours, so both constructors share them; only this one adds the
// artwork.
GlintcraftLookAndFeel::GlintcraftLookAndFeel()
    : GlintcraftLookAndFeel (WithoutArtwork {})
{
    buttonOnImage = decode (BinaryData::button_on_png, BinaryData::button_on_pngSize);
    buttonOffImage = decode (BinaryData::button_off_png, BinaryData::button_off_pngSize);
    guitarBassOnImage = decode (BinaryData::guitarbass_on_png, BinaryData::guitarbass_on_pngSize);
    guitarBassOffImage = decode (BinaryData::guitarbass_off_png, BinaryData::guitarbass_off_pngSize);
    knobFaceImage = decode (BinaryData::knob_face_png, BinaryData::knob_face_pngSize);
    sliderThumbImage = decode (BinaryData::slider_thumb_png, BinaryData::slider_thumb_pngSize);
}

GlintcraftLookAndFeel::~GlintcraftLookAndFeel() = default;

void GlintcraftLookAndFeel::markAsInstrumentButton (juce::Button& button)
{
    button.getProperties().set (instrumentButtonProperty, true);
}

void GlintcraftLookAndFeel::markAsFieldValue (juce::Label& label)
{
    label.getProperties().set (fieldValueProperty, true);
}

//==============================================================================
void GlintcraftLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                              float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // Reducing the area by 4 pixels on each side keeps the 1.4-pixel tick strokes at the rim
    // inside the component.
    const auto area = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (4.0f);
    const auto radius = juce::jmin (area.getWidth(), area.getHeight()) * 0.5f;

    // A collapsed knob has nothing to show; drawing on would only leave the
    // pointer's glow strokes as a smudge on the centre.
    if (radius <= 0.0f)
        return;

    const auto centre = area.getCentre();
    const auto range = rotaryEndAngle - rotaryStartAngle;
    // sliderPos runs from 0 to 1. For example, a start angle of -2.5, an end angle of 2.5 and
    // sliderPos 0.3 give -2.5 + 0.3 * 5 = -1.0.
    const auto valueAngle = rotaryStartAngle + sliderPos * range;
    const auto enabled = slider.isEnabled();

    for (int i = 0; i < tickCount; ++i)
    {
        // The last tick is set to the end angle itself, so rounding in the sum cannot leave it
        // short of a full-scale value. With 11 ticks each step is a tenth of the range, and
        // sliderPos 0.3 lights ticks 0 to 3.
        const auto tickAngle = i == tickCount - 1 ? rotaryEndAngle
                                                  : rotaryStartAngle + ((float) i / (float) (tickCount - 1)) * range;

        // The tolerance lights a tick that the value sits on despite rounding.
        g.setColour (enabled && tickAngle <= valueAngle + 0.001f ? accent : tickInactive);
        // Each tick runs inward from the outer radius to 86% of it, outside the knob, which
        // reaches only 72%.
        g.drawLine ({ pointOnCircle (centre, radius * 0.86f, tickAngle), pointOnCircle (centre, radius, tickAngle) }, 1.4f);
    }

    const auto knobRadius = radius * 0.72f;
    const auto knob = juce::Rectangle<float> (knobRadius * 2.0f, knobRadius * 2.0f).withCentre (centre);

    if (knobFaceImage.isValid())
    {
        {
            juce::Graphics::ScopedSaveState state (g);

            juce::Path face;
            // The clip is a circle 3% of the knob's width inside it, so the square corners of the
            // image never show.
            face.addEllipse (knob.reduced (0.03f * knob.getWidth()));
            g.reduceClipRegion (face);

            // The face's indicator points to 12 o'clock, the middle of the range.
            g.addTransform (juce::AffineTransform::rotation (valueAngle - (rotaryStartAngle + rotaryEndAngle) * 0.5f,
                                                             centre.x, centre.y));
            g.setOpacity (enabled ? 1.0f : 0.5f);
            g.drawImage (knobFaceImage, knob);
            g.setOpacity (1.0f);
        }

        // The rim is drawn after the saved state is restored, so neither the clip nor the rotation
        // applies to it.
        g.setColour (juce::Colour (0x80000000));
        g.drawEllipse (knob.reduced (0.5f), 1.0f);
        // The return skips the vector knob below.
        return;
    }

    // A disabled knob's lit top is darkened to 60% brightness.
    const auto top = enabled ? knobHighlight : knobHighlight.withMultipliedBrightness (0.6f);
    g.setGradientFill ({ top, centre.x, knob.getY(), knobShadow, centre.x, knob.getBottom(), false });
    g.fillEllipse (knob);
    g.setColour (juce::Colour (0xb2000000));
    g.drawEllipse (knob, 1.2f);

    juce::Path pointer;
    // The pointer is built around the origin, pointing up to 82% of the knob's radius and stopping
    // about a tenth of the radius short of the centre. It is then rotated like pointOnCircle and
    // moved to the centre.
    pointer.addRoundedRectangle (-1.5f, -0.82f * knobRadius, 3.0f, 0.82f * 0.88f * knobRadius, 1.5f);
    pointer.applyTransform (juce::AffineTransform::rotation (valueAngle).translated (centre));

    if (enabled)
    {
        const std::pair<juce::uint32, float> glowLayers[] { { 0x0880d7be, 10.5f }, { 0x0d80d7be, 8.0f }, { 0x1a80d7be, 5.5f } };

        // The three strokes go widest first, and each narrower one is drawn over the last,
        // layering a glow around the pointer.
        for (auto [colour, thickness] : glowLayers)
        {
            g.setColour (juce::Colour (colour));
            g.strokePath (pointer, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }
    }

    g.setColour (enabled ? accent : tickInactive);
    g.fillPath (pointer);
}

//==============================================================================
void GlintcraftLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                              float sliderPos, float minSliderPos, float maxSliderPos,
                                              juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Every style but horizontal is left to the base class.
    if (style != juce::Slider::LinearHorizontal)
    {
        LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const auto bounds = juce::Rectangle<int> (x, y, width, height).toFloat();
    const auto enabled = slider.isEnabled();
    // The track is 40% of the height, capped at 10 pixels. A 20-pixel slider gets an 8-pixel
    // track, and a 40-pixel slider gets 10; half of that height as the corner makes the ends
    // round.
    const auto trackHeight = juce::jmin (0.4f * bounds.getHeight(), 10.0f);
    const auto track = bounds.withSizeKeepingCentre (bounds.getWidth(), trackHeight);
    const auto corner = trackHeight * 0.5f;

    juce::Path trackShape;
    trackShape.addRoundedRectangle (track, corner);

    g.setColour (panelDark);
    g.fillPath (trackShape);

    {
        // A fill shorter than the track is high would round its left end more
        // tightly than the track's and poke out of it; the clip keeps it inside.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (trackShape);

        // The fill ends at the thumb position clamped to the track, so it never runs past either
        // end.
        const auto fillEnd = juce::jlimit (track.getX(), track.getRight(), sliderPos);
        g.setColour (enabled ? accent : tickInactive);
        g.fillRoundedRectangle (track.withRight (fillEnd), corner);
    }

    g.setColour (juce::Colour (0x99000000));
    // The outline is drawn last, over both the background and the fill.
    g.strokePath (trackShape, juce::PathStrokeType (1.0f));

    // The thumb follows the unclamped position, overhanging the track at its ends.
    const auto thumbRadius = 0.42f * bounds.getHeight();
    // The thumb's diameter is 84% of the slider's height, so it stands above and below the track.
    const auto thumb = juce::Rectangle<float> (thumbRadius * 2.0f, thumbRadius * 2.0f)
                           .withCentre ({ sliderPos, bounds.getCentreY() });

    if (sliderThumbImage.isValid())
    {
        g.setOpacity (enabled ? 1.0f : 0.6f);
        // The artwork is drawn 12% of the radius larger on each side.
        g.drawImage (sliderThumbImage, thumb.expanded (0.12f * thumbRadius));
        g.setOpacity (1.0f);
        return;
    }

    if (enabled)
    {
        // The discs go largest first, each smaller one over the last, behind the thumb.
        const std::pair<juce::uint32, float> glowDiscs[] { { 0x0880d7be, 7.5f }, { 0x0d80d7be, 5.0f }, { 0x1a80d7be, 2.5f } };

        for (auto [colour, spread] : glowDiscs)
        {
            g.setColour (juce::Colour (colour));
            g.fillEllipse (thumb.expanded (spread));
        }
    }

    // The gradient runs top to bottom through the thumb's own height.
    g.setGradientFill ({ knobHighlight, sliderPos, thumb.getY(), knobShadow, sliderPos, thumb.getBottom(), false });
    g.fillEllipse (thumb);
    g.setColour (enabled ? accent : tickInactive);
    g.drawEllipse (thumb, 2.0f);
}

//==============================================================================
void GlintcraftLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                  bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The one-pixel inset keeps the 1.5-pixel border strokes inside the button.
    const auto plateArea = button.getLocalBounds().toFloat().reduced (1.0f);
    const auto active = isActive (button);
    const auto enabled = button.isEnabled();

    // A lit plate is what the user is looking at already: hover and press only
    // brighten unlit ones, the press more than the hover.
    const auto tinted = ! active && (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown);

    const auto instrument = button.getProperties().contains (instrumentButtonProperty);
    // Four plates exist: instrument and normal buttons, each lit and unlit.
    const auto& plate = instrument ? (active ? guitarBassOnImage : guitarBassOffImage)
                                   : (active ? buttonOnImage : buttonOffImage);

    if (plate.isValid())
    {
        g.setOpacity (enabled ? 1.0f : 0.5f);

        // A button too small to have a plate area skips the clipped image.
        if (! plateArea.isEmpty())
        {
            juce::Graphics::ScopedSaveState state (g);
            juce::Path outline;
            outline.addRoundedRectangle (plateArea, buttonCorner);
            g.reduceClipRegion (outline);
            g.drawImage (plate, plateArea);
        }

        // The opacity is reset before the tint, so a disabled button's tint is not faded as well.
        g.setOpacity (1.0f);

        if (tinted)
        {
            g.setColour (juce::Colour (shouldDrawButtonAsDown ? 0x1affffff : 0x0fffffff));
            g.fillRoundedRectangle (plateArea, buttonCorner);
        }

        // The return skips the vector plate below.
        return;
    }

    g.setColour (panelDark);
    g.fillRoundedRectangle (plateArea, buttonCorner);

    if (active)
    {
        g.setColour (juce::Colour (0x2980d7be));
        g.fillRoundedRectangle (plateArea, buttonCorner);
        g.setColour (juce::Colour (0x3380d7be));
        // The outer stroke is one pixel larger with a corner one pixel rounder, so it stays even
        // around the accent border.
        g.drawRoundedRectangle (plateArea.expanded (1.0f), buttonCorner + 1.0f, 1.5f);
        g.setColour (accent);
        g.drawRoundedRectangle (plateArea, buttonCorner, 1.5f);
    }
    else
    {
        if (tinted)
        {
            g.setColour (juce::Colour (shouldDrawButtonAsDown ? 0x14ffffff : 0x0dffffff));
            g.fillRoundedRectangle (plateArea, buttonCorner);
        }

        g.setColour (juce::Colour (0x80808080));
        g.drawRoundedRectangle (plateArea, buttonCorner, 1.0f);
    }

    // The disabled veil is drawn last, over every state above.
    if (! enabled)
    {
        g.setColour (juce::Colour (0x8c17191c));
        g.fillRoundedRectangle (plateArea, buttonCorner);
    }
}

juce::Font GlintcraftLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The text height is 47% of the button's height; a 30-pixel button gets 14.1-pixel text.
    return GlintcraftFonts::medium (0.47f * (float) buttonHeight);
}

void GlintcraftLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The colour follows isActive, not the button's colour IDs, and ignores hover and press.
    auto colour = isActive (button) ? accent : juce::Colour (0xd9ffffff);

    if (! button.isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);

    g.setColour (colour);
    g.setFont (getTextButtonFont (button, button.getHeight()));
    // The text is centred in the whole button, and true shortens text that does not fit with an
    // ellipsis.
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

//==============================================================================
void GlintcraftLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The field is painted before the base class draws the text, so the text sits on it.
    if (label.getProperties().contains (fieldValueProperty))
    {
        const auto field = label.getLocalBounds().toFloat();
        g.setColour (juce::Colour (0xd1030407));
        g.fillRoundedRectangle (field, 3.0f);
        g.setColour (juce::Colour (0xff303540));
        // Inset by half a pixel, the one-pixel border lies wholly inside the label's bounds.
        g.drawRoundedRectangle (field.reduced (0.5f), 3.0f, 1.0f);
    }

    LookAndFeel_V4::drawLabel (g, label);
}
