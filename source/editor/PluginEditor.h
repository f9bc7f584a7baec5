#pragma once

#include "GlintcraftLookAndFeel.h"
#include "HeaderBar.h"
#include "InputOutputPanel.h"
#include "KnobCell.h"
#include "MacroPanel.h"
#include "PluginProcessor.h"
#include "TitleRow.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>

// The plug-in window: the header bar, the title row, the String Age panel, the
// input/output panel and the four knob cells, on the background plate with the
// string art. It polls the parameters and the two published levels on the
// message thread and registers no listener: whatever changes a parameter (the
// host, the macro, an A/B recall) shows up at the next 33 ms tick. A window in
// which nothing has moved for a while ticks more slowly, and watches the
// resting meters for them (see restOrWake).
class GlintcraftAudioProcessorEditor : public juce::AudioProcessorEditor,
                                       private juce::Timer
{
public:
    explicit GlintcraftAudioProcessorEditor (GlintcraftAudioProcessor& processor);
    ~GlintcraftAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;
    void updateActiveControls();

    // Everything a tick reads; a tick that finds it unchanged changed nothing on screen.
    using WatchedValues = std::array<double, 9>;
    WatchedValues watchedValues() const;
    void restOrWake();

    // Lets the tests reach the children and the stored areas without widening
    // the public interface.
    friend struct GlintcraftEditorInspector;

    GlintcraftLookAndFeel editorLookAndFeel;
    juce::Image backgroundImage;
    juce::AudioProcessorValueTreeState& parameters;

    HeaderBar header;
    TitleRow titleRow;
    MacroPanel macroPanel;
    KnobCell sparkCell, biteCell, shimmerCell, bloomCell;
    InputOutputPanel ioPanel;

    const std::array<KnobCell*, 4> knobCells { &sparkCell, &biteCell, &shimmerCell, &bloomCell };

    WatchedValues lastWatchedValues {};
    int stillTicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlintcraftAudioProcessorEditor)
};
