/*
 * Builds the right-hand panel: two captions over a pair of LevelMeters fed by the level functions
 * passed in, and the mix knob linked to the wet/dry parameter with its read-out. The constructor
 * only creates and links the parts. layOut must then give the panel its bounds and set every font
 * and position through DesignScale. The owner drives everything else from outside: it starts and
 * wakes the meters, refreshes the read-out from the knob, and dims the mix.
 */
#include "InputOutputPanel.h"

#include "EditorWidgets.h"
#include "GlintcraftFonts.h"
#include "params/ParameterIDs.h"

namespace
{
// The panel's measures at the reference size, in pixels.
constexpr float sideInset = 14, verticalInset = 16, captionHeight = 22, mixAreaHeight = 100;
// The meter and its caption keep these sizes at any panel height, so extra height becomes empty
// space under the captions.
constexpr float meterWidth = 19, meterHeight = 82, meterCaptionGap = 5, meterCaptionHeight = 14;
constexpr float mixCaptionHeight = 14, mixGap = 4, mixKnobSize = 52, mixReadoutWidth = 58, mixReadoutHeight = 27;
} // namespace

InputOutputPanel::InputOutputPanel (juce::AudioProcessorValueTreeState& parameters,
                                    std::function<float()> inputLevelDb, std::function<float()> outputLevelDb)
    : inputMeter (std::move (inputLevelDb)),
      outputMeter (std::move (outputLevelDb))
{
    using namespace EditorWidgets;

    // Clicks on the panel's empty area pass through to what lies beneath, while its child controls
    // still receive them.
    setInterceptsMouseClicks (false, true);

    const auto centred = juce::Justification::centred;
    showLabel (*this, ioLabel, withLetterSpacing ("INPUT / OUTPUT"), juce::Justification::centredLeft, Colours::captionLight);
    showLabel (*this, inLabel, withLetterSpacing ("IN"), centred, Colours::grey);
    showLabel (*this, outLabel, withLetterSpacing ("OUT"), centred, Colours::grey);

    addAndMakeVisible (inputMeter);
    addAndMakeVisible (outputMeter);

    showSlider (*this, mixSlider, juce::Slider::RotaryHorizontalVerticalDrag);
    // The attachment takes the slider's range and value from the wet/dry parameter and keeps the
    // two in step both ways.
    mixAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (parameters, ParameterIDs::wetDryMix, mixSlider);

    showLabel (*this, mixLabel, withLetterSpacing ("MIX"), centred, Colours::grey);
    showReadout (*this, mixValueLabel);
}

void InputOutputPanel::layOut (juce::Rectangle<int> bounds, DesignScale scaled)
{
    using EditorWidgets::centredBoxAt;

    setBounds (bounds);

    ioLabel.setFont (scaled.font (GlintcraftFonts::display, 13.0f));

    for (auto* label : { &inLabel, &outLabel, &mixLabel })
        label->setFont (scaled.font (GlintcraftFonts::medium, 9.5f));

    mixValueLabel.setFont (scaled.font (GlintcraftFonts::readout, 14.5f));

    // Caption, two meters of fixed size, the mix knob below.
    auto inner = getLocalBounds().reduced (scaled (sideInset), scaled (verticalInset));
    // Taken before anything is cut away, so the knob and its read-out share one centre line with
    // the whole panel.
    const auto centreX = inner.getCentreX();
    ioLabel.setBounds (inner.removeFromTop (scaled (captionHeight)));
    // The mix area keeps its fixed height; the meters get whatever height is left between it and
    // the caption.
    auto mixArea = inner.removeFromBottom (scaled (mixAreaHeight));
    auto meterArea = inner;

    const auto placeMeter = [&] (LevelMeter& meter, juce::Label& caption, juce::Rectangle<int> side)
    {
        // Fixed (scaled) sizes, however tall the meter area is.
        const auto w = scaled (meterWidth);
        const auto h = scaled (meterHeight);
        // Centred in its half and aligned to the top. For example, a 60-pixel half centred at x =
        // 30 with a 19-pixel meter puts it at x = 21, since 19 / 2 rounds down to 9.
        meter.setBounds (side.getCentreX() - w / 2, side.getY(), w, h);
        caption.setBounds (side.getX(), side.getY() + h + scaled (meterCaptionGap), side.getWidth(), scaled (meterCaptionHeight));
    };

    // The input takes the left half, rounded down, so an odd pixel of width goes to the output
    // side.
    placeMeter (inputMeter, inLabel, meterArea.removeFromLeft (meterArea.getWidth() / 2));
    placeMeter (outputMeter, outLabel, meterArea);

    mixLabel.setBounds (mixArea.removeFromTop (scaled (mixCaptionHeight)));
    mixArea.removeFromTop (scaled (mixGap));
    const auto mixSlot = mixArea.removeFromTop (scaled (mixKnobSize));
    mixSlider.setBounds (centredBoxAt (centreX, mixSlot.getCentreY(), scaled (mixKnobSize), scaled (mixKnobSize)));
    mixArea.removeFromTop (scaled (mixGap));
    // At the reference size 100 - 14 - 4 - 52 - 4 leaves 26 pixels, so the 27-pixel read-out
    // reaches about a pixel past what remains.
    mixValueLabel.setBounds (centredBoxAt (centreX, mixArea.getCentreY(), scaled (mixReadoutWidth), scaled (mixReadoutHeight)));
}

void InputOutputPanel::startMeters (int intervalMs)
{
    // Restarting a running timer resets it, so this replaces the 33 ms interval each meter set in
    // its own constructor.
    inputMeter.startTimer (intervalMs);
    outputMeter.startTimer (intervalMs);
}

void InputOutputPanel::wakeMetersIfMoved()
{
    // A meter whose timer is still running returns at once; only a resting one reads its level
    // here.
    inputMeter.wakeIfMoved();
    outputMeter.wakeIfMoved();
}

void InputOutputPanel::updateMixReadout()
{
    // Unlike the knob cells, there is no multiplication by 100.
    mixValueLabel.setText (EditorWidgets::percentText (mixSlider.getValue()), juce::dontSendNotification);
}

void InputOutputPanel::setMixActive (bool active)
{
    mixSlider.setEnabled (active);
    mixLabel.setEnabled (active);
    // The read-out keeps full opacity; only the knob and its caption dim.
    const auto alpha = active ? 1.0f : 0.7f;
    mixSlider.setAlpha (alpha);
    mixLabel.setAlpha (alpha);
}
