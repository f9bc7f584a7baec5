#pragma once

#include "DesignScale.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

// The strip across the top of the window: the brand on the left; BYPASS, A / B
// and the version on the right; the logo centred on the whole window.
class HeaderBar : public juce::Component
{
public:
    explicit HeaderBar (juce::AudioProcessorValueTreeState& parameters);

    // Sets the bar's bounds (the full width of the window, from its top) and places its parts.
    void layOut (juce::Rectangle<int> bounds, DesignScale scaled);

    void paint (juce::Graphics& g) override;

    // A / B is switched off while the whole effect is bypassed.
    void setCompareEnabled (bool shouldBeEnabled);

private:
    friend struct GlintcraftEditorInspector;

    juce::Image logoImage;
    juce::Rectangle<float> logoArea;

    juce::Label brandLabel;
    juce::TextButton bypassButton { "BYPASS" };
    juce::TextButton abButton { "A / B" };
    juce::Label versionLabel;

    // Declared after their buttons, so each link is dissolved while its button still exists.
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    std::unique_ptr<ButtonAttachment> bypassAttachment, abAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderBar)
};
