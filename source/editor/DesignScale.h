#pragma once

#include <juce_graphics/juce_graphics.h>

// The whole design is drawn for an 820 by 626 window. Every measure and every
// font height is named at that size and scaled by one factor taken from the
// window's width, so the window keeps its proportions at any size.
class DesignScale
{
public:
    static constexpr int referenceWidth = 820;
    static constexpr int referenceHeight = 626;

    explicit DesignScale (int windowWidth) noexcept : factor ((float) windowWidth / (float) referenceWidth) {}

    // A measure of the reference design, in whole pixels at this size.
    int operator() (float referenceMeasure) const noexcept { return juce::roundToInt (referenceMeasure * factor); }

    // A font of the reference design at this size.
    juce::Font font (juce::Font (*typeface) (float), float referenceFontHeight) const { return typeface (referenceFontHeight * factor); }

private:
    float factor;
};
