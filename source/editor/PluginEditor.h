#pragma once

#include "GlintcraftLookAndFeel.h"
#include "LevelMeter.h"
#include "PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <memory>

// The plug-in window. It polls the parameters and the two published levels on
// the message thread and registers no listener: whatever changes a parameter
// (the host, the macro, an A/B recall) shows up at the next 33 ms tick. A window
// in which nothing has moved for a while ticks more slowly, and watches the
// resting meters for them (see restOrWake).
class GlintcraftAudioProcessorEditor : public juce::AudioProcessorEditor,
                                       private juce::Timer
{
public:
    explicit GlintcraftAudioProcessorEditor (GlintcraftAudioProcessor& processor);
    ~GlintcraftAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // "MIX" becomes "M I X": one space between neighbouring characters.
    static juce::String withLetterSpacing (const juce::String& text);

private:
    void timerCallback() override;

    void drawStringArt (juce::Graphics& g, juce::Rectangle<int> area);
    void updateAdvancedLabel (juce::Label& label, juce::Slider& knob);
    void updateMonitorButtons();

    // Everything a tick reads; a tick that finds it unchanged changed nothing on screen.
    using WatchedValues = std::array<double, 9>;
    WatchedValues watchedValues() const;
    void restOrWake();

    // Lets the tests reach the children and the stored areas without widening
    // the public interface.
    friend struct GlintcraftEditorInspector;

    GlintcraftLookAndFeel editorLookAndFeel;
    juce::Image backgroundImage;
    juce::Image logoImage;
    juce::AudioProcessorValueTreeState& parameters;

    juce::Label brandLabel;
    juce::Label titleLabel;
    juce::Label taglineLabel;
    juce::TextButton guitarButton { "GUITAR" };
    juce::TextButton bassButton { "BASS" };

    juce::Label stringAgeLabel;
    juce::Label macroControlLabel;
    juce::Label revivalLabel;
    juce::Label macroValueLabel;
    juce::Slider macroSlider;
    juce::Label deadLabel;
    juce::Label balancedLabel;
    juce::Label freshLabel;

    juce::Slider sparkSlider, biteSlider, shimmerSlider, bloomSlider;
    juce::Label sparkLabel, biteLabel, shimmerLabel, bloomLabel;
    juce::Label sparkValueLabel, biteValueLabel, shimmerValueLabel, bloomValueLabel;

    juce::Label monitorLabel;
    juce::TextButton normalButton { "NORMAL" };
    juce::TextButton deltaButton { "DELTA" };
    juce::TextButton bypassButton { "BYPASS" };
    juce::TextButton abButton { "A / B" };

    juce::Label ioLabel;
    juce::Label inLabel;
    juce::Label outLabel;
    LevelMeter inputMeter;
    LevelMeter outputMeter;
    juce::Slider mixSlider;
    juce::Label mixLabel;
    juce::Label mixValueLabel;
    juce::Label versionLabel;

    juce::Rectangle<int> stringArtArea;
    juce::Rectangle<float> logoArea;

    WatchedValues lastWatchedValues {};
    int stillTicks = 0;

    // Declared last so they go first: each link is dissolved while its control still exists.
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    std::unique_ptr<SliderAttachment> stringAgeAttachment, presenceAttachment, attackAttachment,
                                      harmonicAttachment, sustainAttachment, mixAttachment;
    std::unique_ptr<ButtonAttachment> bypassAttachment, abAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlintcraftAudioProcessorEditor)
};
