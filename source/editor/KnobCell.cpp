#include "KnobCell.h"

#include "EditorWidgets.h"
#include "GlintcraftFonts.h"
#include "GlintcraftLookAndFeel.h"

namespace
{
// The cell's measures at the reference size, in pixels.
constexpr float sideInset = 10, verticalInset = 9;
constexpr float contentHeight = 97, nameHeight = 14, gap = 1, knobSize = 60;
constexpr float readoutWidth = 53, readoutHeight = 21;
} // namespace

KnobCell::KnobCell (juce::AudioProcessorValueTreeState& parameters, const char* parameterID, const juce::String& name)
{
    using namespace EditorWidgets;

    setInterceptsMouseClicks (false, true);

    showSlider (*this, knob, juce::Slider::RotaryHorizontalVerticalDrag);
    showLabel (*this, nameLabel, withLetterSpacing (name), juce::Justification::centred, GlintcraftLookAndFeel::accent);
    showReadout (*this, valueLabel);

    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (parameters, parameterID, knob);
}

void KnobCell::layOut (juce::Rectangle<int> cell, DesignScale scaled)
{
    using EditorWidgets::centredBoxAt;

    nameLabel.setFont (scaled.font (GlintcraftFonts::medium, 10.0f));
    valueLabel.setFont (scaled.font (GlintcraftFonts::readout, 12.5f));

    // The content block keeps its height and is centred in the cell's inner part.
    const auto inner = cell.reduced (scaled (sideInset), scaled (verticalInset));
    const auto height = scaled (contentHeight);
    juce::Rectangle<int> content { inner.getX(), inner.getCentreY() - height / 2, inner.getWidth(), height };

    const auto nameArea = content.removeFromTop (scaled (nameHeight));
    content.removeFromTop (scaled (gap));
    const auto knobSlot = content.removeFromTop (scaled (knobSize));
    const auto knobArea = centredBoxAt (inner.getCentreX(), knobSlot.getCentreY(), scaled (knobSize), scaled (knobSize));
    content.removeFromTop (scaled (gap));
    const auto readoutArea = centredBoxAt (inner.getCentreX(), content.getCentreY(), scaled (readoutWidth), scaled (readoutHeight));

    // The cell covers its three parts wherever they reach (a low cell, a
    // read-out a pixel taller than its slot), so none of them is cut off.
    const auto area = nameArea.getUnion (knobArea).getUnion (readoutArea);
    setBounds (area);
    nameLabel.setBounds (nameArea - area.getPosition());
    knob.setBounds (knobArea - area.getPosition());
    valueLabel.setBounds (readoutArea - area.getPosition());
}

void KnobCell::updateReadout()
{
    valueLabel.setText (EditorWidgets::percentText (knob.getValue() * 100.0), juce::dontSendNotification);
}
