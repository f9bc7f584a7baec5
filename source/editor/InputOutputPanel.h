#pragma once

#include "DesignScale.h"
#include "LevelMeter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>
#include <memory>

// The panel on the right: the input and output meters with their captions, and
// the wet/dry mix knob with its read-out below them.
class InputOutputPanel : public juce::Component
{
public:
    InputOutputPanel (juce::AudioProcessorValueTreeState& parameters,
                      std::function<float()> inputLevelDb, std::function<float()> outputLevelDb);

    void layOut (juce::Rectangle<int> bounds, DesignScale scaled);

    // The meters' own timers start with the window's tick (see the editor's constructor).
    void startMeters (int intervalMs);
    void wakeMetersIfMoved();
    bool areMetersResting() const noexcept { return inputMeter.isResting() && outputMeter.isResting(); }

    // The mix read-out; the parameter already runs from 0 to 100.
    void updateMixReadout();
    double getMixValue() const { return mixSlider.getValue(); }

    // The mix has nothing to do while Delta plays only what the effect adds, or
    // while the whole effect is bypassed: it is dimmed and ignores the mouse.
    void setMixActive (bool active);

private:
    friend struct GlintcraftEditorInspector;

    juce::Label ioLabel;
    juce::Label inLabel;
    juce::Label outLabel;
    LevelMeter inputMeter;
    LevelMeter outputMeter;
    juce::Slider mixSlider;
    juce::Label mixLabel;
    juce::Label mixValueLabel;

    // Declared after its slider, so the link is dissolved while the slider still exists.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> mixAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputOutputPanel)
};
