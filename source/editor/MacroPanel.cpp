/*
 * Builds the central String Age panel. It has two captions, a large percentage read-out over the
 * string art area, the horizontal macro slider linked to the string age parameter, and a DEAD /
 * BALANCED / FRESH scale beneath the slider. layOut cuts the panel from the top and bottom and
 * keeps the middle as stringArtArea. It centres the read-out box in that area. The read-out's text
 * changes only when the owner calls showMacroValue.
 */
#include "MacroPanel.h"

#include "EditorWidgets.h"
#include "GlintcraftFonts.h"
#include "GlintcraftLookAndFeel.h"
#include "params/ParameterIDs.h"

namespace
{
// The panel's measures at the reference size, in pixels.
constexpr float sideInset = 24, verticalInset = 18;
// The bottom strip holds the slider, the gap and the scale row, 42 + 7 + 15 = 64 pixels, leaving
// 18 empty at the bottom.
constexpr float captionHeight = 26, bottomHeight = 82;
constexpr float readoutBoxWidth = 160, readoutBoxHeight = 58, revivalHeight = 16;
constexpr float sliderHeight = 42, scaleGap = 7, scaleRowHeight = 15;
} // namespace

MacroPanel::MacroPanel (juce::AudioProcessorValueTreeState& parameters)
{
    using namespace EditorWidgets;

    // Clicks on empty parts of the panel fall through; its children still receive them.
    setInterceptsMouseClicks (false, true);

    const auto left = juce::Justification::centredLeft;
    const auto centred = juce::Justification::centred;
    const auto right = juce::Justification::centredRight;

    showLabel (*this, stringAgeLabel, withLetterSpacing ("STRING AGE"), left, Colours::captionLight);
    showLabel (*this, macroControlLabel, withLetterSpacing ("MACRO CONTROL"), right, Colours::grey);
    showLabel (*this, revivalLabel, withLetterSpacing ("REVIVAL"), centred, GlintcraftLookAndFeel::accent);
    // Starts empty; its text is set only by showMacroValue.
    showLabel (*this, macroValueLabel, {}, centred, Colours::macroReadoutColour);

    showLabel (*this, deadLabel, withLetterSpacing ("DEAD"), left, Colours::scaleWhite);
    showLabel (*this, balancedLabel, withLetterSpacing ("BALANCED"), centred, Colours::scaleWhite);
    showLabel (*this, freshLabel, withLetterSpacing ("FRESH"), right, Colours::scaleWhite);

    showSlider (*this, macroSlider, juce::Slider::LinearHorizontal);
    // Links the slider's range and value to the string age parameter in both directions.
    stringAgeAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (parameters, ParameterIDs::stringAge, macroSlider);
}

void MacroPanel::layOut (juce::Rectangle<int> bounds, DesignScale scaled)
{
    setBounds (bounds);

    stringAgeLabel.setFont (scaled.font (GlintcraftFonts::display, 13.0f));
    macroControlLabel.setFont (scaled.font (GlintcraftFonts::medium, 9.5f));
    revivalLabel.setFont (scaled.font (GlintcraftFonts::medium, 9.5f));
    macroValueLabel.setFont (scaled.font (GlintcraftFonts::readout, 32.0f));

    for (auto* label : { &deadLabel, &balancedLabel, &freshLabel })
        label->setFont (scaled.font (GlintcraftFonts::medium, 10.0f));

    // Captions, string art with the read-out over it, slider and scale.
    auto panel = getLocalBounds().reduced (scaled (sideInset), scaled (verticalInset));

    auto captionStrip = panel.removeFromTop (scaled (captionHeight));
    // STRING AGE takes the left half; MACRO CONTROL takes the rest and sits against its right edge
    // through its justification.
    stringAgeLabel.setBounds (captionStrip.removeFromLeft (captionStrip.getWidth() / 2));
    macroControlLabel.setBounds (captionStrip);
    auto bottom = panel.removeFromBottom (scaled (bottomHeight));
    // Whatever lies between the captions and the bottom strip becomes the string art area, kept
    // for later use.
    stringArtArea = panel;

    // At the reference size the 58-pixel box gives 16 pixels to REVIVAL and the remaining 42 to
    // the value.
    auto readoutBox = EditorWidgets::centredBox (stringArtArea, scaled (readoutBoxWidth), scaled (readoutBoxHeight));
    revivalLabel.setBounds (readoutBox.removeFromTop (scaled (revivalHeight)));
    macroValueLabel.setBounds (readoutBox);

    macroSlider.setBounds (bottom.removeFromTop (scaled (sliderHeight)));
    bottom.removeFromTop (scaled (scaleGap));
    auto scaleRow = bottom.removeFromTop (scaled (scaleRowHeight));
    // For example, a 301-pixel row gives DEAD and FRESH 100 pixels each and leaves 101 for
    // BALANCED.
    const auto third = scaleRow.getWidth() / 3;
    deadLabel.setBounds (scaleRow.removeFromLeft (third));
    freshLabel.setBounds (scaleRow.removeFromRight (third));
    balancedLabel.setBounds (scaleRow); // takes what the division by 3 dropped
}

// Takes the string age as a fraction and shows it as a percentage, so 0.5 is formatted from 50.
void MacroPanel::showMacroValue (float stringAge)
{
    // The product is taken in single precision, where 0.125 and 0.505 give exact halves.
    macroValueLabel.setText (EditorWidgets::percentText (stringAge * 100.0f), juce::dontSendNotification);
}
