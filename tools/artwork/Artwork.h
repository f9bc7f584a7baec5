#pragma once

#include <juce_graphics/juce_graphics.h>

// The painters of the product's eight images, each returning the finished image
// at the size the window's code expects of it.
namespace artwork
{
    // 820 x 626, opaque: the window's plate at its reference size.
    juce::Image backgroundPanel();

    // Ordinary buttons use wide plates; the instrument and monitor selectors a
    // taller pair with a double rim.
    enum class PlateKind
    {
        button,
        selector
    };

    juce::Image buttonPlate (PlateKind kind, bool lit);

    juce::Image knobFace();
    juce::Image sliderThumb();

    // White shape, carried by alpha.
    juce::Image logo();

    // The logo's outline in its own 592 x 380 frame, for painters that place it elsewhere.
    juce::Path logoMark();

    // The desktop icon, size x size: the logo in the product's light on a dark
    // metal tile. Not one of the committed images: the build draws it at each
    // size the icon theme wants (see glintcraft-artwork --icons).
    juce::Image appIcon (int size);
}
