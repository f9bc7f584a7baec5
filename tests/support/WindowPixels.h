#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Stands in for the desktop window a component is shown in. It records every
// region the component or one of its children asks to have repainted and, on
// render, repaints just those regions of a picture it keeps, as the window
// does: what nobody asked to repaint keeps the pixels it had.
class WindowPixels : public juce::CachedComponentImage
{
public:
    // The component owns the recorder from here on and deletes it with itself.
    static WindowPixels& attachTo (juce::Component& component)
    {
        auto* pixels = new WindowPixels (component);
        component.setVisible (true); // an invisible component asks for no repaint
        component.setCachedComponentImage (pixels);
        pixels->requestCount = 0; // attaching asks for a first full repaint; that one is not counted
        return *pixels;
    }

    // Repaints the regions asked for since the last render (everything, the first
    // time or after a size change) and returns the picture.
    const juce::Image& render()
    {
        const auto bounds = component.getLocalBounds();

        if (picture.getBounds() != bounds)
        {
            picture = juce::Image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true, juce::SoftwareImageType());
            pending = bounds;
        }

        if (! pending.isEmpty())
        {
            juce::Graphics g (picture);
            g.reduceClipRegion (pending);

            {
                // A window starts each region afresh. The colour is reset after:
                // images are drawn with the current colour's alpha.
                juce::Graphics::ScopedSaveState state (g);
                g.setColour (juce::Colours::transparentBlack);
                g.getInternalContext().fillRect (bounds, true);
            }

            component.paintEntireComponent (g, true);
            pending.clear();
        }

        return picture;
    }

    // Overwrites the picture with a colour nothing draws, so a region that is
    // not repainted as it should be shows up.
    void smudge (juce::Colour colour) { picture.clear (picture.getBounds(), colour); }

    void ask (juce::Rectangle<int> area) { pending.add (area); }

    int requests() const noexcept { return requestCount; }

    bool invalidateAll() override { return invalidate (component.getLocalBounds()); }

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        ++requestCount;
        pending.add (area.getIntersection (component.getLocalBounds()));
        return false;
    }

    void paint (juce::Graphics&) override {}
    void releaseResources() override {}

private:
    explicit WindowPixels (juce::Component& c) : component (c) {}

    juce::Component& component;
    juce::Image picture;
    juce::RectangleList<int> pending;
    int requestCount = 0;
};
