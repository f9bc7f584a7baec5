/*
 * Sets up labels, sliders and buttons the same way for every panel and adds each one to its
 * parent. Read-outs get a mark that the look-and-feel draws as a field. Selector buttons write
 * their parameter directly through the value tree state instead of holding an attachment.
 */
#include "EditorWidgets.h"

#include "GlintcraftLookAndFeel.h"

namespace EditorWidgets
{
juce::String withLetterSpacing (const juce::String& text)
{
    juce::String spaced;

    for (auto character = text.getCharPointer(); ! character.isEmpty();)
    {
        // A space goes before every character but the first, so "MIX" grows as "M", "M I", "M I
        // X". Empty text stays empty.
        if (spaced.isNotEmpty())
            spaced += ' ';

        spaced += juce::String::charToString (character.getAndAdvance());
    }

    return spaced;
}

void showLabel (juce::Component& parent, juce::Label& label, const juce::String& text,
                juce::Justification justification, juce::Colour colour)
{
    // No notification is sent, so setting the text fires no listener.
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (justification);
    label.setColour (juce::Label::textColourId, colour);
    parent.addAndMakeVisible (label);
}

void showReadout (juce::Component& parent, juce::Label& label)
{
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, Colours::readoutWhite);
    GlintcraftLookAndFeel::markAsFieldValue (label);
    parent.addAndMakeVisible (label);
}

void showSlider (juce::Component& parent, juce::Slider& slider, juce::Slider::SliderStyle style)
{
    slider.setSliderStyle (style);
    // The text box is also read-only and zero-sized.
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    keepKeyboardFocusAway (slider);
    parent.addAndMakeVisible (slider);
}

void showSelectorButton (juce::Component& parent, juce::TextButton& button, juce::AudioProcessorValueTreeState& state,
                         const char* parameterID, float plainValue)
{
    // A click alone never lights this button; its toggle state changes only when the editor sets
    // it.
    button.setClickingTogglesState (false);
    GlintcraftLookAndFeel::markAsInstrumentButton (button);
    // The lambda keeps a reference to state and the raw parameterID pointer, so both must outlive
    // the button. A parameter ID that state does not know makes the click do nothing.
    button.onClick = [&state, parameterID, plainValue]
    {
        if (auto* parameter = state.getParameter (parameterID))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    };
    keepKeyboardFocusAway (button);
    parent.addAndMakeVisible (button);
}

void keepKeyboardFocusAway (juce::Component& control)
{
    control.setWantsKeyboardFocus (false);
    control.setMouseClickGrabsKeyboardFocus (false);
}

float plainValue (juce::AudioProcessorValueTreeState& state, const char* parameterID)
{
    // This is the plain value, not the 0-to-1 one, at the moment of the call.
    return state.getRawParameterValue (parameterID)->load();
}
} // namespace EditorWidgets
