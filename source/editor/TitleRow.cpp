/*
 * Builds and places the row under the header: title and tagline at the left, the two-button
 * instrument selector centred on the whole row, and the captioned two-button monitor selector at
 * the right edge. The constructor gives each button its parameter ID and the value it stands for
 * through showSelectorButton; layOut sets the fonts and bounds from the reference measures scaled
 * by DesignScale. The show methods set toggle states without notifications, so the editor's poll
 * can call them every tick without feeding anything back into the parameters.
 */
#include "TitleRow.h"

#include "EditorWidgets.h"
#include "GlintcraftFonts.h"
#include "params/ParameterIDs.h"

namespace
{
// The row's measures at the reference size, in pixels.
constexpr float sideInset = 12, titleHeight = 40, titleGap = 2, taglineHeight = 18;
constexpr float selectorWidth = 150, selectorHeight = 31, selectorButtonInset = 3;
constexpr float monitorCaptionHeight = 14, monitorCaptionGap = 5;
} // namespace

TitleRow::TitleRow (juce::AudioProcessorValueTreeState& parameters)
{
    using namespace EditorWidgets;
    namespace IDs = ParameterIDs;

    // The row takes no clicks itself, so only its buttons answer the mouse.
    setInterceptsMouseClicks (false, true);

    const auto left = juce::Justification::centredLeft;
    showLabel (*this, titleLabel, "Glintcraft", left, Colours::titleWhite);
    showLabel (*this, taglineLabel, withLetterSpacing ("RESTORE TIRED STRINGS"), left, Colours::taglineGrey);

    showSelectorButton (*this, guitarButton, parameters, IDs::instrument, 0.0f);
    showSelectorButton (*this, bassButton, parameters, IDs::instrument, 1.0f);

    showLabel (*this, monitorLabel, withLetterSpacing ("MONITOR"), juce::Justification::centredRight, Colours::grey);
    showSelectorButton (*this, normalButton, parameters, IDs::monitorMode, 0.0f);
    showSelectorButton (*this, deltaButton, parameters, IDs::monitorMode, 1.0f);
}

void TitleRow::layOut (juce::Rectangle<int> bounds, DesignScale scaled)
{
    setBounds (bounds);

    titleLabel.setFont (scaled.font (GlintcraftFonts::display, 33.0f));
    taglineLabel.setFont (scaled.font (GlintcraftFonts::light, 11.0f));
    monitorLabel.setFont (scaled.font (GlintcraftFonts::medium, 9.5f));

    const auto row = getLocalBounds();
    auto inner = row.reduced (scaled (sideInset), 0);
    // The monitor column is cut from the right before the labels are placed, so the title and
    // tagline stop short of it.
    auto monitorColumn = inner.removeFromRight (scaled (selectorWidth));
    titleLabel.setBounds (inner.removeFromTop (scaled (titleHeight)));
    inner.removeFromTop (scaled (titleGap));
    taglineLabel.setBounds (inner.removeFromTop (scaled (taglineHeight)));

    const auto placeSelector = [&] (juce::Rectangle<int> strip, juce::Button& leftButton, juce::Button& rightButton)
    {
        // The left button gets the integer half and the right one the rest: a 151-pixel strip
        // splits 75 / 76, and each part is then inset on every side.
        leftButton.setBounds (strip.removeFromLeft (strip.getWidth() / 2).reduced (scaled (selectorButtonInset)));
        rightButton.setBounds (strip.reduced (scaled (selectorButtonInset)));
    };

    // Centred on the full row rather than on the inner area, so the side inset and the monitor
    // column do not shift it.
    placeSelector (EditorWidgets::centredBox (row, scaled (selectorWidth), scaled (selectorHeight)), guitarButton, bassButton);

    monitorLabel.setBounds (monitorColumn.removeFromTop (scaled (monitorCaptionHeight)));
    monitorColumn.removeFromTop (scaled (monitorCaptionGap));
    placeSelector (monitorColumn.removeFromTop (scaled (selectorHeight)), normalButton, deltaButton);
}

void TitleRow::showInstrument (float instrument)
{
    // Written as the negation of the bass test, so exactly one button is lit for any value: 0.5 or
    // NaN lights GUITAR.
    guitarButton.setToggleState (! (instrument > 0.5f), juce::dontSendNotification);
    bassButton.setToggleState (instrument > 0.5f, juce::dontSendNotification);
}

void TitleRow::showMonitorMode (int monitorMode, bool active)
{
    // A mode other than 0 or 1 lights neither button.
    normalButton.setToggleState (monitorMode == 0, juce::dontSendNotification);
    deltaButton.setToggleState (monitorMode == 1, juce::dontSendNotification);
    // Disabled buttons still show which mode is selected.
    normalButton.setEnabled (active);
    deltaButton.setEnabled (active);
}
