#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// What the window's panels share to set up, fill and place their labels and
// controls, so that every panel looks and behaves as one window.
namespace EditorWidgets
{
namespace Colours
{
inline const juce::Colour grey { 0xff808080 };
inline const juce::Colour taglineGrey { 0xd9808080 };
inline const juce::Colour versionGrey { 0x99808080 };
inline const juce::Colour titleWhite { 0xf2ffffff };
inline const juce::Colour scaleWhite { 0xb2ffffff };
inline const juce::Colour readoutWhite { 0xebffffff };
inline const juce::Colour captionLight { 0xffd6d9df };
inline const juce::Colour macroReadoutColour { 0xffb5ffe9 };
} // namespace Colours

// "MIX" becomes "M I X": one space between neighbouring characters.
juce::String withLetterSpacing (const juce::String& text);

// Sets a label's text, justification and colour and shows it in parent.
void showLabel (juce::Component& parent, juce::Label& label, const juce::String& text,
                juce::Justification justification, juce::Colour colour);

// A numeric read-out: filled by the window's tick, drawn as a field value.
void showReadout (juce::Component& parent, juce::Label& label);

// A rotary or linear slider with no text box of its own.
void showSlider (juce::Component& parent, juce::Slider& slider, juce::Slider::SliderStyle style);

// One half of a two-way selector (GUITAR / BASS, NORMAL / DELTA). It has no
// attachment: a click writes the choice, and the buttons follow the parameter
// at the next tick.
void showSelectorButton (juce::Component& parent, juce::TextButton& button, juce::AudioProcessorValueTreeState& state,
                         const char* parameterID, float plainValue);

// The window has no keyboard shortcuts: a control holding focus after a click
// would let a later Enter or space switch the sound unseen.
void keepKeyboardFocusAway (juce::Component& control);

float plainValue (juce::AudioProcessorValueTreeState& state, const char* parameterID);

// roundToInt rounds ties to even: 12.5 shows as 12%, 13.5 as 14%.
template <typename FloatType>
juce::String percentText (FloatType percent)
{
    return juce::String (juce::roundToInt (percent)) + "%";
}

// A w-by-h box centred on a point, each half rounded down on its own; it keeps
// its size even where the area around it is smaller.
inline juce::Rectangle<int> centredBoxAt (int centreX, int centreY, int width, int height)
{
    return { centreX - width / 2, centreY - height / 2, width, height };
}

inline juce::Rectangle<int> centredBox (juce::Rectangle<int> area, int width, int height)
{
    return centredBoxAt (area.getCentreX(), area.getCentreY(), width, height);
}
} // namespace EditorWidgets
