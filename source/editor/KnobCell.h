#pragma once

#include "DesignScale.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

// One of the four advanced controls (SPARK, BITE, SHIMMER, BLOOM): its name,
// the knob and its percentage read-out, stacked and centred in a cell of the
// knob row.
class KnobCell : public juce::Component
{
public:
    KnobCell (juce::AudioProcessorValueTreeState& parameters, const char* parameterID, const juce::String& name);

    // Places the name, knob and read-out centred in a cell of the knob row.
    void layOut (juce::Rectangle<int> cell, DesignScale scaled);

    // Taken from the knob, not the parameter, so the read-out follows a drag in progress.
    void updateReadout();
    double getValue() const { return knob.getValue(); }

private:
    friend struct GlintcraftEditorInspector;

    juce::Label nameLabel;
    juce::Slider knob;
    juce::Label valueLabel;

    // Declared after its knob, so the link is dissolved while the knob still exists.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobCell)
};
