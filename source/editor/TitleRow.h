#pragma once

#include "DesignScale.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The row under the header: the product's name and tagline, the instrument
// selector (GUITAR / BASS) centred on the row, the monitor selector (NORMAL /
// DELTA) on the right.
class TitleRow : public juce::Component
{
public:
    explicit TitleRow (juce::AudioProcessorValueTreeState& parameters);

    void layOut (juce::Rectangle<int> bounds, DesignScale scaled);

    // Lights the selectors' buttons for the current choices; the monitor
    // selector is switched off while the whole effect is bypassed.
    void showInstrument (float instrument);
    void showMonitorMode (int monitorMode, bool active);

private:
    friend struct GlintcraftEditorInspector;

    juce::Label titleLabel;
    juce::Label taglineLabel;
    juce::TextButton guitarButton { "GUITAR" };
    juce::TextButton bassButton { "BASS" };
    juce::Label monitorLabel;
    juce::TextButton normalButton { "NORMAL" };
    juce::TextButton deltaButton { "DELTA" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TitleRow)
};
