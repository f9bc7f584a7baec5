/*
 * Paints the window's opaque background plate at 820 x 626 by layering passes onto one Graphics
 * context: brushed metal, the header rule, recessed panels, knob wells, vents, corner screws and a
 * border. Every helper draws directly onto the same context, so later calls cover earlier ones and
 * the call order in backgroundPanel decides what sits on top. The recess rectangles and centres
 * are fixed pixel positions at that one size. The textures take fixed seeds, so each run gives the
 * same pixels.
 */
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
    using juce::Point;
    using juce::Rectangle;

    // The plate's size in pixels; the Artwork.h declaration promises 820 x 626.
    constexpr int width = 820;
    constexpr int height = 626;
    constexpr float headerHeight = 78.0f;

    // Where the window puts its controls at the reference size: the plate's
    // recesses must frame them exactly.
    const Rectangle<float> macroPanel { 18.0f, 168.0f, 610.0f, 272.0f };
    const Rectangle<float> ioPanel { 638.0f, 168.0f, 164.0f, 272.0f };
    const Rectangle<float> knobCells[] { { 18.0f, 450.0f, 189.0f, 120.0f },
                                         { 216.0f, 450.0f, 189.0f, 120.0f },
                                         { 414.0f, 450.0f, 189.0f, 120.0f },
                                         { 612.0f, 450.0f, 190.0f, 120.0f } };
    // Each centre is where a well of radius 31 is drawn over its knob cell.
    const Point<float> knobCentres[] { { 112.0f, 507.0f }, { 310.0f, 507.0f }, { 508.0f, 507.0f }, { 707.0f, 507.0f } };
    const Point<float> mixKnobCentre { 720.0f, 368.0f };
    const Rectangle<float> meterSlots[] { { 677.0f, 206.0f, 19.0f, 82.0f }, { 745.0f, 206.0f, 19.0f, 82.0f } };
    constexpr float panelCorner = 8.0f;

    // Paints the whole plate with one texture, then repaints the header band with a lighter one,
    // so the header's seed and base colour differ from the body's.
    void drawMetal (Graphics& g)
    {
        const Rectangle<float> all { 0.0f, 0.0f, (float) width, (float) height };
        const auto header = all.withHeight (headerHeight);
        const auto body = all.withTrimmedTop (headerHeight);

        g.drawImageAt (brushedMetal (width, height, Colour (0xff24272b), 0.10f, 0x5eed0001), 0, 0);
        g.drawImageAt (brushedMetal (width, (int) headerHeight, Colour (0xff2e3136), 0.10f, 0x5eed0002), 0, 0);

        // A plate bends the light: brighter where it faces up, darker towards the bottom.
        g.setGradientFill (vertical (Colours::white.withAlpha (0.06f), Colours::black.withAlpha (0.10f), header));
        g.fillRect (header);
        g.setGradientFill (vertical (Colours::white.withAlpha (0.025f), Colours::black.withAlpha (0.28f), body));
        g.fillRect (body);

        // A radial vignette: clear at a point a little above the centre (y about 282), reaching
        // 38% black at the top-left corner, which sets the radius.
        g.setGradientFill ({ Colours::transparentBlack, all.getCentreX(), all.getCentreY() * 0.9f,
                             Colours::black.withAlpha (0.38f), 0.0f, 0.0f, true });
        g.fillRect (all);
    }

    // Two one-pixel lines at the header's lower edge: dark at y 77, then light at y 78, which
    // reads as a step.
    void drawHeaderRule (Graphics& g)
    {
        g.setColour (Colours::black.withAlpha (0.75f));
        g.fillRect (0.0f, headerHeight - 1.0f, (float) width, 1.0f);
        g.setColour (Colours::white.withAlpha (0.08f));
        g.fillRect (0.0f, headerHeight, (float) width, 1.0f);

        // A short lit segment under the logo, fading out to both sides.
        const Rectangle<float> segment { (float) width * 0.5f - 90.0f, headerHeight - 1.0f, 180.0f, 1.0f };
        Path line;
        line.addRectangle (segment);
        glow (g, line, accent.withAlpha (0.45f), 5.0f);

        // The fill is clear at both ends of the segment and 85% at its middle, while the glow
        // under it uses one flat alpha.
        juce::ColourGradient fade (accent.withAlpha (0.0f), segment.getX(), 0.0f,
                                   accent.withAlpha (0.0f), segment.getRight(), 0.0f, false);
        fade.addColour (0.5, accent.withAlpha (0.85f));
        g.setGradientFill (fade);
        g.fillRect (segment);
    }

    // turn is a rotation in radians, applied to the cross recess only, since the head is a plain
    // disc.
    void drawScrew (Graphics& g, Point<float> centre, float turn)
    {
        constexpr float radius = 5.5f;
        const auto head = Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);

        Path disc;
        disc.addEllipse (head);
        glow (g, disc, Colours::black.withAlpha (0.85f), 3.0f, { 0, 1 });

        g.setGradientFill ({ Colour (0xff8a8e95), head.getX(), head.getY(),
                             Colour (0xff1d1f22), head.getRight(), head.getBottom(), false });
        g.fillPath (disc);
        g.setColour (Colours::black.withAlpha (0.6f));
        g.strokePath (disc, juce::PathStrokeType (0.8f));

        // A cross recess, turned differently on every screw as a fitter would leave them.
        Path cross;
        // The cross is built around the origin so that the rotation turns it in place before it is
        // moved to the centre.
        cross.addRectangle (-3.6f, -0.8f, 7.2f, 1.6f);
        cross.addRectangle (-0.8f, -3.6f, 1.6f, 7.2f);
        const auto place = juce::AffineTransform::rotation (turn).translated (centre);

        // The pale copy is drawn first, half a pixel down and right, and the dark cross then
        // covers all of it but a thin lit edge.
        g.setColour (Colours::white.withAlpha (0.18f));
        g.fillPath (cross, place.translated (0.5f, 0.6f));
        g.setColour (Colour (0xe0060708));
        g.fillPath (cross, place);
    }

    // A panel pressed into the plate: darker inside, its upper rim casting a shadow
    // into it and its lower lip catching the light.
    void drawRecess (Graphics& g, Rectangle<float> area, float corner, float darkness)
    {
        Path outline;
        outline.addRoundedRectangle (area, corner);

        // The lip sits half a pixel outside the outline and is stroked before the recess is
        // filled: clear at the top, 10% white at the bottom.
        Path lip;
        lip.addRoundedRectangle (area.expanded (0.5f), corner + 0.5f);
        g.setGradientFill (vertical (Colours::white.withAlpha (0.0f), Colours::white.withAlpha (0.10f), area));
        g.strokePath (lip, juce::PathStrokeType (1.0f));

        g.setColour (Colours::black.withAlpha (darkness));
        g.fillPath (outline);
        // Offset three pixels down, the shadow falls from the upper rim onto the floor.
        innerShadow (g, outline, Colours::black.withAlpha (0.85f), 6.0f, { 0, 3 });

        g.setGradientFill (vertical (Colours::black.withAlpha (0.8f), Colours::black.withAlpha (0.3f), area));
        g.strokePath (outline, juce::PathStrokeType (1.0f));
    }

    void drawPanel (Graphics& g, Rectangle<float> area)
    {
        drawRecess (g, area, panelCorner, 0.42f);

        // A faint sheen across the panel floor, so that it reads as a surface and not a hole.
        g.setGradientFill (vertical (Colours::white.withAlpha (0.025f), Colours::transparentWhite, area));
        g.fillRoundedRectangle (area.reduced (1.0f), panelCorner);
    }

    void drawGlowingEdge (Graphics& g, Rectangle<float> panel)
    {
        // A 1.5 pixel strip just inside the panel's left side, stopping 14 pixels short of the top
        // and bottom.
        const Rectangle<float> edge { panel.getX() + 2.0f, panel.getY() + 14.0f, 1.5f, panel.getHeight() - 28.0f };
        Path line;
        line.addRectangle (edge);

        juce::ColourGradient fade (accent.withAlpha (0.0f), 0.0f, edge.getY(),
                                   accent.withAlpha (0.0f), 0.0f, edge.getBottom(), false);
        fade.addColour (0.2, accent.withAlpha (0.95f));
        fade.addColour (0.8, accent.withAlpha (0.95f));

        {
            // Clipped to the panel so that the two glows light its floor and do not spill onto the
            // plate around it.
            Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (panel.reduced (1.0f).toNearestInt());
            glow (g, line, accent.withAlpha (0.55f), 9.0f);
            glow (g, line, accent.withAlpha (0.7f), 3.0f);
        }

        g.setGradientFill (fade);
        g.fillRect (edge);
    }

    void drawKnobWell (Graphics& g, Point<float> centre, float radius)
    {
        // A corner equal to the radius turns the rounded rectangle into a circle.
        drawRecess (g, Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre), radius, 0.3f);
    }

    void drawVent (Graphics& g, float left)
    {
        constexpr int slots = 15;
        constexpr float pitch = 8.0f;

        // Each slot is 3.5 x 20 pixels at an 8 pixel pitch; 15 slots span 14 * 8 + 3.5 = 115.5
        // pixels.
        for (int i = 0; i < slots; ++i)
            drawRecess (g, { left + (float) i * pitch, 588.0f, 3.5f, 20.0f }, 1.75f, 0.8f);
    }

    void drawBorder (Graphics& g)
    {
        const Rectangle<float> all { 0.0f, 0.0f, (float) width, (float) height };
        g.setColour (Colours::white.withAlpha (0.07f));
        g.drawRect (all.reduced (1.0f), 1.0f);
        g.setColour (Colours::black.withAlpha (0.85f));
        g.drawRect (all, 1.0f);
    }
}

juce::Image backgroundPanel()
{
    // Starts clear; drawMetal's first pass covers every pixel.
    juce::Image image (juce::Image::ARGB, width, height, true);
    Graphics g (image);

    drawMetal (g);
    drawHeaderRule (g);

    drawPanel (g, macroPanel);
    drawGlowingEdge (g, macroPanel);
    drawPanel (g, ioPanel);

    // Each meter recess is two pixels larger than its slot on every side, so it frames the slot.
    for (auto slot : meterSlots)
        drawRecess (g, slot.expanded (2.0f), 3.0f, 0.5f);

    drawKnobWell (g, mixKnobCentre, 27.0f);

    // Knob cells are drawn before their wells so that the wells sit on top of the cell panels.
    for (auto cell : knobCells)
        drawPanel (g, cell);

    for (auto centre : knobCentres)
        drawKnobWell (g, centre, 31.0f);

    drawVent (g, 36.0f);
    // Mirrors the left vent: it starts at 820 - 36 - 115.5 = 668.5, so its last slot ends 36
    // pixels from the right edge, as the first vent starts 36 from the left.
    drawVent (g, (float) width - 36.0f - 14.0f * 8.0f - 3.5f);

    const auto inset = 15.0f;
    drawScrew (g, { inset, inset }, 0.3f);
    drawScrew (g, { (float) width - inset, inset }, 1.1f);
    drawScrew (g, { inset, (float) height - inset }, 0.7f);
    drawScrew (g, { (float) width - inset, (float) height - inset }, 0.1f);

    // The border comes last so that nothing drawn earlier covers its one-pixel frame.
    drawBorder (g);

    // The window's plate is opaque: no alpha channel in the file.
    return image.convertedToFormat (juce::Image::RGB);
}
}
