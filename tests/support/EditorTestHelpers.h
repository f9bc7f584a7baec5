#pragma once

#include "editor/PluginEditor.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>

namespace juce
{
// Lets GoogleTest print rectangles in failure messages.
template <typename ValueType>
void PrintTo (const Rectangle<ValueType>& rectangle, std::ostream* stream)
{
    *stream << rectangle.toString();
}
} // namespace juce

// Reaches the editor's private children and stored areas by their member names.
struct GlintcraftEditorInspector
{
    explicit GlintcraftEditorInspector (GlintcraftAudioProcessorEditor& e) : editor (e) {}

    juce::Component& child (const std::string& name) const
    {
        const std::map<std::string, juce::Component*> children {
            { "brandLabel", &editor.brandLabel }, { "titleLabel", &editor.titleLabel },
            { "taglineLabel", &editor.taglineLabel }, { "guitarButton", &editor.guitarButton },
            { "bassButton", &editor.bassButton }, { "stringAgeLabel", &editor.stringAgeLabel },
            { "macroControlLabel", &editor.macroControlLabel }, { "revivalLabel", &editor.revivalLabel },
            { "macroValueLabel", &editor.macroValueLabel }, { "macroSlider", &editor.macroSlider },
            { "deadLabel", &editor.deadLabel }, { "balancedLabel", &editor.balancedLabel },
            { "freshLabel", &editor.freshLabel },
            { "sparkSlider", &editor.sparkSlider }, { "biteSlider", &editor.biteSlider },
            { "shimmerSlider", &editor.shimmerSlider }, { "bloomSlider", &editor.bloomSlider },
            { "sparkLabel", &editor.sparkLabel }, { "biteLabel", &editor.biteLabel },
            { "shimmerLabel", &editor.shimmerLabel }, { "bloomLabel", &editor.bloomLabel },
            { "sparkValueLabel", &editor.sparkValueLabel }, { "biteValueLabel", &editor.biteValueLabel },
            { "shimmerValueLabel", &editor.shimmerValueLabel }, { "bloomValueLabel", &editor.bloomValueLabel },
            { "monitorLabel", &editor.monitorLabel }, { "normalButton", &editor.normalButton },
            { "deltaButton", &editor.deltaButton }, { "bypassButton", &editor.bypassButton },
            { "abButton", &editor.abButton }, { "ioLabel", &editor.ioLabel }, { "inLabel", &editor.inLabel },
            { "outLabel", &editor.outLabel }, { "inputMeter", &editor.inputMeter },
            { "outputMeter", &editor.outputMeter }, { "mixSlider", &editor.mixSlider },
            { "mixLabel", &editor.mixLabel }, { "mixValueLabel", &editor.mixValueLabel },
            { "versionLabel", &editor.versionLabel }
        };

        const auto found = children.find (name);

        if (found == children.end())
            throw std::invalid_argument ("no editor child called " + name);

        return *found->second;
    }

    template <typename ComponentType>
    ComponentType& get (const std::string& name) const { return dynamic_cast<ComponentType&> (child (name)); }

    juce::Label& label (const std::string& name) const { return get<juce::Label> (name); }
    juce::Button& button (const std::string& name) const { return get<juce::Button> (name); }
    juce::Slider& slider (const std::string& name) const { return get<juce::Slider> (name); }

    juce::Rectangle<int> stringArtArea() const { return editor.stringArtArea; }
    juce::Rectangle<float> logoArea() const { return editor.logoArea; }

    void tick() const { editor.timerCallback(); }
    int tickInterval() const { return editor.getTimerInterval(); }
    void drawStringArt (juce::Graphics& g, juce::Rectangle<int> area) const { editor.drawStringArt (g, area); }
    void dropBackgroundImage() const { editor.backgroundImage = {}; }

    GlintcraftAudioProcessorEditor& editor;
};

// A processor with its editor, torn down the way a host does it.
class EditorFixture : public ::testing::Test
{
protected:
    EditorFixture()
        : editor (dynamic_cast<GlintcraftAudioProcessorEditor*> (processor.createEditor())),
          inspector (*editor)
    {
    }

    ~EditorFixture() override
    {
        processor.editorBeingDeleted (editor.get());
    }

    GlintcraftAudioProcessor processor;
    std::unique_ptr<GlintcraftAudioProcessorEditor> editor;
    GlintcraftEditorInspector inspector;
};

// Clicks the way the mouse does (toggling first if the button toggles itself),
// without the message loop that Button::triggerClick would need.
inline void clickLikeTheMouse (juce::Button& button)
{
    struct ClickAccess : juce::Button
    {
        static auto callback() { return &ClickAccess::internalClickCallback; }
    };

    (button.*ClickAccess::callback()) (juce::ModifierKeys());
}
