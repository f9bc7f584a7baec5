#include "HeaderBar.h"

#include "BinaryData.h"
#include "EditorWidgets.h"
#include "GlintcraftFonts.h"
#include "GlintcraftLookAndFeel.h"
#include "params/ParameterIDs.h"

namespace
{
// The bar's measures at the reference size, in pixels.
constexpr float sideInset = 34, brandWidth = 180;
constexpr float rightBlockWidth = 250, bypassWidth = 78, abWidth = 70, versionWidth = 70;
constexpr float buttonInset = 24, buttonGap = 12;
constexpr float logoWidth = 46, logoHeight = 32;
} // namespace

HeaderBar::HeaderBar (juce::AudioProcessorValueTreeState& parameters)
{
    using namespace EditorWidgets;

    // Clicks between the parts reach the window, as if the bar were not there.
    setInterceptsMouseClicks (false, true);

    logoImage = juce::ImageFileFormat::loadFrom (BinaryData::ostrel_logo_png, (size_t) BinaryData::ostrel_logo_pngSize);

    showLabel (*this, brandLabel, withLetterSpacing ("OSTREL PRODUCTION"), juce::Justification::centredLeft, Colours::grey);

    bypassButton.setClickingTogglesState (true);
    keepKeyboardFocusAway (bypassButton);
    addAndMakeVisible (bypassButton);
    bypassAttachment = std::make_unique<ButtonAttachment> (parameters, ParameterIDs::bypass, bypassButton);

    // A / B always shows which of two settings is live, so it is drawn lit either way.
    abButton.setClickingTogglesState (true);
    keepKeyboardFocusAway (abButton);
    abButton.getProperties().set (GlintcraftLookAndFeel::alwaysActiveProperty, true);
    addAndMakeVisible (abButton);
    abAttachment = std::make_unique<ButtonAttachment> (parameters, ParameterIDs::abCompare, abButton);

    showLabel (*this, versionLabel, "v" JucePlugin_VersionString, juce::Justification::centredRight, Colours::versionGrey);
}

void HeaderBar::layOut (juce::Rectangle<int> bounds, DesignScale scaled)
{
    setBounds (bounds);

    brandLabel.setFont (scaled.font (GlintcraftFonts::light, 12.0f));
    versionLabel.setFont (scaled.font (GlintcraftFonts::light, 11.0f));

    const auto header = getLocalBounds();
    auto inner = header.reduced (scaled (sideInset), 0);
    brandLabel.setBounds (inner.removeFromLeft (scaled (brandWidth)));

    auto right = inner.removeFromRight (scaled (rightBlockWidth));
    bypassButton.setBounds (right.removeFromRight (scaled (bypassWidth)).reduced (0, scaled (buttonInset)));
    right.removeFromRight (scaled (buttonGap));
    abButton.setBounds (right.removeFromRight (scaled (abWidth)).reduced (0, scaled (buttonInset)));
    right.removeFromRight (scaled (buttonGap));
    versionLabel.setBounds (right.removeFromRight (scaled (versionWidth)));

    // Centred on the whole window, not between the brand and the buttons, which differ in width.
    const auto logoW = (float) scaled (logoWidth);
    const auto logoH = (float) scaled (logoHeight);
    logoArea = { (float) header.getWidth() * 0.5f - logoW * 0.5f, (float) header.getHeight() * 0.5f - logoH * 0.5f, logoW, logoH };
}

void HeaderBar::paint (juce::Graphics& g)
{
    // Most repaints are a button or nothing here at all; the logo is drawn only
    // where the repainted region reaches it.
    if (logoImage.isValid() && g.getClipBounds().intersects (logoArea.getSmallestIntegerContainer()))
        g.drawImage (logoImage, logoArea, juce::RectanglePlacement::centred);
}

void HeaderBar::setCompareEnabled (bool shouldBeEnabled)
{
    abButton.setEnabled (shouldBeEnabled);
}
