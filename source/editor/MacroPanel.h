#pragma once

#include "DesignScale.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

// The String Age panel: its captions, the read-out over the string art, the
// macro's slider and the DEAD / BALANCED / FRESH scale under it. The string art
// itself is the window's backdrop, drawn where this panel says (getStringArtArea).
class MacroPanel : public juce::Component
{
public:
    explicit MacroPanel (juce::AudioProcessorValueTreeState& parameters);

    void layOut (juce::Rectangle<int> bounds, DesignScale scaled);

    // Where the string art goes, in the coordinates of the panel's parent.
    juce::Rectangle<int> getStringArtArea() const noexcept { return stringArtArea + getPosition(); }

    // The read-out: String Age as a percentage of its range.
    void showMacroValue (float stringAge);

private:
    friend struct GlintcraftEditorInspector;

    juce::Label stringAgeLabel;
    juce::Label macroControlLabel;
    juce::Label revivalLabel;
    juce::Label macroValueLabel;
    juce::Label deadLabel;
    juce::Label balancedLabel;
    juce::Label freshLabel;
    juce::Slider macroSlider;

    juce::Rectangle<int> stringArtArea;

    // Declared after its slider, so the link is dissolved while the slider still exists.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> stringAgeAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroPanel)
};
