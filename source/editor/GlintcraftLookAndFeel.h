#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws the window's controls in dark brushed metal with cyan-green light: knobs
// with a scale of eleven ticks, the macro slider, lit and unlit button plates and
// value fields. Each control is drawn from its embedded image and, where that
// image is missing, as a vector shape in the same colours.
class GlintcraftLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // Decodes the embedded plates, knob face and slider cap.
    GlintcraftLookAndFeel();

    // Keeps every image empty, so that every control takes its vector form: for
    // tests, and for checking the window without its artwork.
    struct WithoutArtwork
    {
    };

    explicit GlintcraftLookAndFeel (WithoutArtwork);

    ~GlintcraftLookAndFeel() override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawLabel (juce::Graphics& g, juce::Label& label) override;
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle style, juce::Slider& slider) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    // The button is drawn on the taller selector plates.
    static void markAsInstrumentButton (juce::Button& button);

    // The label is drawn on a dark value field.
    static void markAsFieldValue (juce::Label& label);

    // Component properties read by this look-and-feel; only their presence counts.
    static inline const juce::Identifier instrumentButtonProperty { "glintcraftInstrumentButton" };
    static inline const juce::Identifier alwaysActiveProperty { "glintcraftAlwaysActive" };
    static inline const juce::Identifier fieldValueProperty { "glintcraftFieldValue" };

    // The product's cyan-green light, shared with the editor and the level meters.
    static inline const juce::Colour accent { 0xff80d7be };

private:
    juce::Image buttonOnImage;
    juce::Image buttonOffImage;
    juce::Image guitarBassOnImage;
    juce::Image guitarBassOffImage;
    juce::Image knobFaceImage;
    juce::Image sliderThumbImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlintcraftLookAndFeel)
};
