/*
 * Lets editor tests reach the plugin editor's private parts and build an editor the way a host
 * does. GlintcraftEditorInspector maps string names onto controls held in the header, title row,
 * macro panel, IO panel and the four knob cells, and casts them to the type asked for.
 * EditorFixture creates a processor and its editor for each test, and the inspector holds a
 * reference to that editor, so it must not outlive it. allDescendants walks the component tree,
 * and clickLikeTheMouse fires a button's click without a message loop.
 */
#pragma once

#include "editor/PluginEditor.h"
#include "editor/StringArt.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace juce
{
// Lets GoogleTest print rectangles in failure messages.
template <typename ValueType>
void PrintTo (const Rectangle<ValueType>& rectangle, std::ostream* stream)
{
    *stream << rectangle.toString();
}
} // namespace juce

// Reaches the controls and labels inside the editor's panels by their names,
// and the stored areas.
struct GlintcraftEditorInspector
{
    explicit GlintcraftEditorInspector (GlintcraftAudioProcessorEditor& e) : editor (e) {}

    juce::Component& child (const std::string& name) const
    {
        auto& header = editor.header;
        auto& title = editor.titleRow;
        auto& macro = editor.macroPanel;
        auto& io = editor.ioPanel;

        // The map is rebuilt on every call. A control that has no entry here makes the lookup
        // throw invalid_argument rather than return something.
        const std::map<std::string, juce::Component*> children {
            { "brandLabel", &header.brandLabel }, { "titleLabel", &title.titleLabel },
            { "taglineLabel", &title.taglineLabel }, { "guitarButton", &title.guitarButton },
            { "bassButton", &title.bassButton }, { "stringAgeLabel", &macro.stringAgeLabel },
            { "macroControlLabel", &macro.macroControlLabel }, { "revivalLabel", &macro.revivalLabel },
            { "macroValueLabel", &macro.macroValueLabel }, { "macroSlider", &macro.macroSlider },
            { "deadLabel", &macro.deadLabel }, { "balancedLabel", &macro.balancedLabel },
            { "freshLabel", &macro.freshLabel },
            { "sparkSlider", &editor.sparkCell.knob }, { "biteSlider", &editor.biteCell.knob },
            { "shimmerSlider", &editor.shimmerCell.knob }, { "bloomSlider", &editor.bloomCell.knob },
            { "sparkLabel", &editor.sparkCell.nameLabel }, { "biteLabel", &editor.biteCell.nameLabel },
            { "shimmerLabel", &editor.shimmerCell.nameLabel }, { "bloomLabel", &editor.bloomCell.nameLabel },
            { "sparkValueLabel", &editor.sparkCell.valueLabel }, { "biteValueLabel", &editor.biteCell.valueLabel },
            { "shimmerValueLabel", &editor.shimmerCell.valueLabel }, { "bloomValueLabel", &editor.bloomCell.valueLabel },
            { "monitorLabel", &title.monitorLabel }, { "normalButton", &title.normalButton },
            { "deltaButton", &title.deltaButton }, { "bypassButton", &header.bypassButton },
            { "abButton", &header.abButton }, { "ioLabel", &io.ioLabel }, { "inLabel", &io.inLabel },
            { "outLabel", &io.outLabel }, { "inputMeter", &io.inputMeter },
            { "outputMeter", &io.outputMeter }, { "mixSlider", &io.mixSlider },
            { "mixLabel", &io.mixLabel }, { "mixValueLabel", &io.mixValueLabel },
            { "versionLabel", &header.versionLabel }
        };

        const auto found = children.find (name);

        if (found == children.end())
            throw std::invalid_argument ("no editor child called " + name);

        return *found->second;
    }

    // Casting to a reference throws std::bad_cast when the named child is of another type, so
    // label ("macroSlider") fails loudly instead of returning null.
    template <typename ComponentType>
    ComponentType& get (const std::string& name) const { return dynamic_cast<ComponentType&> (child (name)); }

    juce::Label& label (const std::string& name) const { return get<juce::Label> (name); }
    juce::Button& button (const std::string& name) const { return get<juce::Button> (name); }
    juce::Slider& slider (const std::string& name) const { return get<juce::Slider> (name); }

    // A child's bounds in the window's coordinates, whichever panel holds it.
    juce::Rectangle<int> boundsInWindow (const std::string& name) const
    {
        auto& component = child (name);
        // getLocalArea adds the offsets of the panels in between, so a control in a nested panel
        // is reported in the editor's own coordinates.
        return editor.getLocalArea (&component, component.getLocalBounds());
    }

    juce::Rectangle<int> stringArtArea() const { return editor.macroPanel.getStringArtArea(); }
    // logoArea is stored relative to the header, so the header's position is added: a logo at (10,
    // 5) in a header placed at (0, 40) gives (10, 45).
    juce::Rectangle<float> logoArea() const { return editor.header.logoArea + editor.header.getPosition().toFloat(); }

    // Runs the editor's timer callback straight away, so a test does not have to wait for the
    // timer to fire.
    void tick() const { editor.timerCallback(); }
    int tickInterval() const { return editor.getTimerInterval(); }
    void drawStringArt (juce::Graphics& g, juce::Rectangle<int> area) const { StringArt::draw (g, area); }
    void dropBackgroundImage() const { editor.backgroundImage = {}; }

    GlintcraftAudioProcessorEditor& editor;
};

// Every component inside the editor, at any depth, in paint order.
inline std::vector<juce::Component*> allDescendants (juce::Component& parent)
{
    std::vector<juce::Component*> found;

    for (auto* child : parent.getChildren())
    {
        // Each child is added before its own descendants, so the list is a pre-order walk of the
        // tree.
        found.push_back (child);
        const auto inner = allDescendants (*child);
        found.insert (found.end(), inner.begin(), inner.end());
    }

    return found;
}

// A processor with its editor, torn down the way a host does it.
class EditorFixture : public ::testing::Test
{
protected:
    // Members are initialised in the order they are declared (processor, editor, inspector), so
    // the editor exists before the inspector binds to it.
    EditorFixture()
        : editor (dynamic_cast<GlintcraftAudioProcessorEditor*> (processor.createEditor())),
          inspector (*editor)
    {
    }

    ~EditorFixture() override
    {
        // Runs in the destructor body, before the unique_ptr member deletes the editor, so the
        // processor hears about the editor while it still exists.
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
    // Deriving from Button only makes the protected internalClickCallback nameable here. The
    // member pointer it yields belongs to Button and can be called on any button.
    struct ClickAccess : juce::Button
    {
        static auto callback() { return &ClickAccess::internalClickCallback; }
    };

    (button.*ClickAccess::callback()) (juce::ModifierKeys());
}
