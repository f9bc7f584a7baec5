#include "PluginEditor.h"

#include "BinaryData.h"
#include "GlintcraftFonts.h"
#include "params/ParameterIDs.h"

namespace
{
namespace IDs = ParameterIDs;

// The whole design is drawn for this window; every measure scales with width / 820.
constexpr int referenceWidth = 820;
constexpr int referenceHeight = 626;
constexpr int minimumWidth = 656, minimumHeight = 500;
constexpr int maximumWidth = 1640, maximumHeight = 1252;

constexpr int timerIntervalMs = 33;

// After about a second in which no control moved and both meters came to rest,
// the window rests too: one tick every restIntervalMs watches the parameters and
// the levels, and the first change brings back the 33 ms tick. A change, or sound
// at the input, still reaches the screen within 100 ms: the next rest tick, then
// one refresh of the display (17 ms at 60 Hz).
constexpr int restIntervalMs = 80;
constexpr int stillTicksBeforeResting = 30;

const juce::Colour grey { 0xff808080 };
const juce::Colour taglineGrey { 0xd9808080 };
const juce::Colour versionGrey { 0x99808080 };
const juce::Colour titleWhite { 0xf2ffffff };
const juce::Colour scaleWhite { 0xb2ffffff };
const juce::Colour readoutWhite { 0xebffffff };
const juce::Colour captionLight { 0xffd6d9df };
const juce::Colour macroReadoutColour { 0xffb5ffe9 };

// The design's measures at the reference size, in pixels; resized scales each one.
namespace design
{
constexpr float headerHeight = 78, headerSideInset = 34, brandWidth = 180;
constexpr float headerRightBlockWidth = 250, bypassWidth = 78, abWidth = 70, versionWidth = 70;
constexpr float headerButtonInset = 24, headerButtonGap = 12;
constexpr float logoWidth = 46, logoHeight = 32;

constexpr float bodySideInset = 18, bodyTopGap = 12, footerHeight = 56;
constexpr float titleRowHeight = 68, panelRowHeight = 272, rowGap = 10;

constexpr float titleRowSideInset = 12, titleHeight = 40, titleGap = 2, taglineHeight = 18;
constexpr float selectorWidth = 150, selectorHeight = 31, selectorButtonInset = 3;
constexpr float monitorCaptionHeight = 14, monitorCaptionGap = 5;

constexpr float ioColumnWidth = 164, panelGap = 10;
constexpr float macroPanelSideInset = 24, macroPanelVerticalInset = 18;
constexpr float macroCaptionHeight = 26, macroBottomHeight = 82;
constexpr float readoutBoxWidth = 160, readoutBoxHeight = 58, revivalHeight = 16;
constexpr float macroSliderHeight = 42, scaleGap = 7, scaleRowHeight = 15;

constexpr float ioSideInset = 14, ioVerticalInset = 16, ioCaptionHeight = 22, mixAreaHeight = 100;
constexpr float meterWidth = 19, meterHeight = 82, meterCaptionGap = 5, meterCaptionHeight = 14;
constexpr float mixCaptionHeight = 14, mixGap = 4, mixKnobSize = 52, mixReadoutWidth = 58, mixReadoutHeight = 27;

constexpr float knobCellGap = 9, knobCellSideInset = 10, knobCellVerticalInset = 9;
constexpr float knobContentHeight = 97, knobNameHeight = 14, knobGap = 1, knobSize = 60;
constexpr float knobReadoutWidth = 53, knobReadoutHeight = 21;
} // namespace design

// Fixed, so every paint draws the same curves and a partial repaint matches what is on screen.
constexpr juce::int64 stringArtSeed = 0x4B1D2E37;

void setTextColour (juce::Label& label, juce::Colour colour)
{
    label.setColour (juce::Label::textColourId, colour);
}

// The window has no keyboard shortcuts: a control holding focus after a click
// would let a later Enter or space switch the sound unseen.
void keepKeyboardFocusAway (juce::Component& control)
{
    control.setWantsKeyboardFocus (false);
    control.setMouseClickGrabsKeyboardFocus (false);
}

// The selectors have no attachment: a click writes the choice, and the buttons
// follow the parameter at the next tick.
void writeChoice (juce::AudioProcessorValueTreeState& state, const char* parameterID, float plainValue)
{
    if (auto* parameter = state.getParameter (parameterID))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

float plainValue (juce::AudioProcessorValueTreeState& state, const char* parameterID)
{
    return state.getRawParameterValue (parameterID)->load();
}

// roundToInt rounds ties to even: 12.5 shows as 12%, 13.5 as 14%.
template <typename FloatType>
juce::String percentText (FloatType percent)
{
    return juce::String (juce::roundToInt (percent)) + "%";
}

// A w-by-h box centred on a point, each half rounded down on its own; it keeps
// its size even where the area around it is smaller.
juce::Rectangle<int> centredBoxAt (int centreX, int centreY, int width, int height)
{
    return { centreX - width / 2, centreY - height / 2, width, height };
}

juce::Rectangle<int> centredBox (juce::Rectangle<int> area, int width, int height)
{
    return centredBoxAt (area.getCentreX(), area.getCentreY(), width, height);
}

void drawScrew (juce::Graphics& g, float cx, float cy)
{
    constexpr float radius = 4.5f;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff6a6d73), cx - radius, cy - radius,
                                             juce::Colour (0xff1c1e21), cx + radius, cy + radius, false));
    g.fillEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);

    g.setColour (juce::Colour (0xb2000000));
    g.drawLine (cx - 2.7f, cy + 1.35f, cx + 2.7f, cy - 1.35f, 1.2f);
}

// Stands in for the background plate when its image does not decode.
void drawFallbackPanel (juce::Graphics& g, float w, float h)
{
    constexpr float corner = 10.0f;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a2d32), 0.0f, 0.0f,
                                             juce::Colour (0xff0e0f11), 0.0f, h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);

    g.setColour (juce::Colour (0x12ffffff));
    g.drawRoundedRectangle (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f), corner, 1.0f);
    g.setColour (juce::Colour (0xb2000000));
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), corner, 1.0f);

    constexpr float screwInset = 15.0f;
    drawScrew (g, screwInset, screwInset);
    drawScrew (g, w - screwInset, screwInset);
    drawScrew (g, screwInset, h - screwInset);
    drawScrew (g, w - screwInset, h - screwInset);
}
} // namespace

GlintcraftAudioProcessorEditor::GlintcraftAudioProcessorEditor (GlintcraftAudioProcessor& processor)
    : AudioProcessorEditor (processor),
      parameters (processor.parameters),
      inputMeter ([&processor] { return processor.getInputLevelDb(); }),
      outputMeter ([&processor] { return processor.getOutputLevelDb(); })
{
    setLookAndFeel (&editorLookAndFeel);

    backgroundImage = juce::ImageFileFormat::loadFrom (BinaryData::background_panel_png,
                                                       (size_t) BinaryData::background_panel_pngSize);
    logoImage = juce::ImageFileFormat::loadFrom (BinaryData::ostrel_logo_png,
                                                 (size_t) BinaryData::ostrel_logo_pngSize);

    const auto showLabel = [this] (juce::Label& label, const juce::String& text,
                                   juce::Justification justification, juce::Colour colour)
    {
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (justification);
        setTextColour (label, colour);
        addAndMakeVisible (label);
    };

    const auto showSelector = [this] (juce::TextButton& button, std::function<void()> onClick)
    {
        button.setClickingTogglesState (false);
        GlintcraftLookAndFeel::markAsInstrumentButton (button);
        button.onClick = std::move (onClick);
        keepKeyboardFocusAway (button);
        addAndMakeVisible (button);
    };

    const auto hideTextBox = [] (juce::Slider& slider)
    {
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    };

    const auto left = juce::Justification::centredLeft;
    const auto centred = juce::Justification::centred;
    const auto right = juce::Justification::centredRight;

    showLabel (brandLabel, withLetterSpacing ("OSTREL PRODUCTION"), left, grey);
    showLabel (titleLabel, "Glintcraft", left, titleWhite);
    showLabel (taglineLabel, withLetterSpacing ("RESTORE TIRED STRINGS"), left, taglineGrey);

    showSelector (guitarButton, [this] { writeChoice (parameters, IDs::instrument, 0.0f); });
    showSelector (bassButton, [this] { writeChoice (parameters, IDs::instrument, 1.0f); });

    showLabel (monitorLabel, withLetterSpacing ("MONITOR"), right, grey);
    showSelector (normalButton, [this] { writeChoice (parameters, IDs::monitorMode, 0.0f); });
    showSelector (deltaButton, [this] { writeChoice (parameters, IDs::monitorMode, 1.0f); });

    bypassButton.setClickingTogglesState (true);
    keepKeyboardFocusAway (bypassButton);
    addAndMakeVisible (bypassButton);
    bypassAttachment = std::make_unique<ButtonAttachment> (parameters, IDs::bypass, bypassButton);

    // A / B always shows which of two settings is live, so it is drawn lit either way.
    abButton.setClickingTogglesState (true);
    keepKeyboardFocusAway (abButton);
    abButton.getProperties().set (GlintcraftLookAndFeel::alwaysActiveProperty, true);
    addAndMakeVisible (abButton);
    abAttachment = std::make_unique<ButtonAttachment> (parameters, IDs::abCompare, abButton);

    showLabel (stringAgeLabel, withLetterSpacing ("STRING AGE"), left, captionLight);
    showLabel (macroControlLabel, withLetterSpacing ("MACRO CONTROL"), right, grey);
    showLabel (revivalLabel, withLetterSpacing ("REVIVAL"), centred, GlintcraftLookAndFeel::accent);
    showLabel (macroValueLabel, {}, centred, macroReadoutColour);

    showLabel (deadLabel, withLetterSpacing ("DEAD"), left, scaleWhite);
    showLabel (balancedLabel, withLetterSpacing ("BALANCED"), centred, scaleWhite);
    showLabel (freshLabel, withLetterSpacing ("FRESH"), right, scaleWhite);

    macroSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    hideTextBox (macroSlider);
    keepKeyboardFocusAway (macroSlider);
    addAndMakeVisible (macroSlider);
    stringAgeAttachment = std::make_unique<SliderAttachment> (parameters, IDs::stringAge, macroSlider);

    const auto setupKnob = [&] (juce::Slider& knob, juce::Label& nameLabel, juce::Label& valueLabel, const char* name)
    {
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        hideTextBox (knob);
        keepKeyboardFocusAway (knob);
        addAndMakeVisible (knob);

        showLabel (nameLabel, withLetterSpacing (name), centred, GlintcraftLookAndFeel::accent);

        valueLabel.setJustificationType (centred);
        setTextColour (valueLabel, readoutWhite);
        GlintcraftLookAndFeel::markAsFieldValue (valueLabel);
        addAndMakeVisible (valueLabel);
    };

    setupKnob (sparkSlider, sparkLabel, sparkValueLabel, "SPARK");
    setupKnob (biteSlider, biteLabel, biteValueLabel, "BITE");
    setupKnob (shimmerSlider, shimmerLabel, shimmerValueLabel, "SHIMMER");
    setupKnob (bloomSlider, bloomLabel, bloomValueLabel, "BLOOM");

    presenceAttachment = std::make_unique<SliderAttachment> (parameters, IDs::presenceAmount, sparkSlider);
    attackAttachment = std::make_unique<SliderAttachment> (parameters, IDs::attackRestore, biteSlider);
    harmonicAttachment = std::make_unique<SliderAttachment> (parameters, IDs::harmonicExcite, shimmerSlider);
    sustainAttachment = std::make_unique<SliderAttachment> (parameters, IDs::sustainShape, bloomSlider);

    showLabel (ioLabel, withLetterSpacing ("INPUT / OUTPUT"), left, captionLight);
    showLabel (inLabel, withLetterSpacing ("IN"), centred, grey);
    showLabel (outLabel, withLetterSpacing ("OUT"), centred, grey);

    addAndMakeVisible (inputMeter);
    addAndMakeVisible (outputMeter);

    mixSlider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    hideTextBox (mixSlider);
    keepKeyboardFocusAway (mixSlider);
    addAndMakeVisible (mixSlider);
    mixAttachment = std::make_unique<SliderAttachment> (parameters, IDs::wetDryMix, mixSlider);

    showLabel (mixLabel, withLetterSpacing ("MIX"), centred, grey);

    mixValueLabel.setJustificationType (centred);
    setTextColour (mixValueLabel, readoutWhite);
    GlintcraftLookAndFeel::markAsFieldValue (mixValueLabel);
    addAndMakeVisible (mixValueLabel);

    showLabel (versionLabel, "v" JucePlugin_VersionString, right, versionGrey);

    const auto instrument = plainValue (parameters, IDs::instrument);
    guitarButton.setToggleState (! (instrument > 0.5f), juce::dontSendNotification);
    bassButton.setToggleState (instrument > 0.5f, juce::dontSendNotification);
    updateMonitorButtons();

    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    getConstrainer()->setFixedAspectRatio ((double) referenceWidth / (double) referenceHeight);
    setSize (referenceWidth, referenceHeight);

    // The meters' timers start again with the editor's own. Timers of one period
    // started together fall due together, and JUCE runs timers that are due in
    // one message: one wake-up of its timer thread and of the message thread per
    // tick instead of three. A meter that wakes from rest does so in the editor's
    // tick, which takes up the same period at that moment.
    inputMeter.startTimer (timerIntervalMs);
    outputMeter.startTimer (timerIntervalMs);
    lastWatchedValues = watchedValues();
    startTimer (timerIntervalMs);
}

GlintcraftAudioProcessorEditor::~GlintcraftAudioProcessorEditor()
{
    // No tick may run, and no child may paint with the look-and-feel, once teardown starts.
    stopTimer();
    setLookAndFeel (nullptr);
}

juce::String GlintcraftAudioProcessorEditor::withLetterSpacing (const juce::String& text)
{
    juce::String spaced;

    for (auto character = text.getCharPointer(); ! character.isEmpty();)
    {
        if (spaced.isNotEmpty())
            spaced += ' ';

        spaced += juce::String::charToString (character.getAndAdvance());
    }

    return spaced;
}

//==============================================================================
void GlintcraftAudioProcessorEditor::resized()
{
    // One factor from the width serves both directions: the window keeps its ratio.
    const auto scale = (float) getWidth() / (float) referenceWidth;
    const auto scaled = [scale] (float referenceMeasure) { return juce::roundToInt (referenceMeasure * scale); };

    const auto setFont = [scale] (juce::Label& label, juce::Font (*getter) (float), float referenceHeight)
    {
        label.setFont (getter (referenceHeight * scale));
    };

    setFont (brandLabel, GlintcraftFonts::light, 12.0f);
    setFont (titleLabel, GlintcraftFonts::display, 33.0f);
    setFont (taglineLabel, GlintcraftFonts::light, 11.0f);
    setFont (versionLabel, GlintcraftFonts::light, 11.0f);
    setFont (stringAgeLabel, GlintcraftFonts::display, 13.0f);
    setFont (macroControlLabel, GlintcraftFonts::medium, 9.5f);
    setFont (revivalLabel, GlintcraftFonts::medium, 9.5f);
    setFont (macroValueLabel, GlintcraftFonts::readout, 32.0f);

    for (auto* label : { &deadLabel, &balancedLabel, &freshLabel, &sparkLabel, &biteLabel, &shimmerLabel, &bloomLabel })
        setFont (*label, GlintcraftFonts::medium, 10.0f);

    for (auto* label : { &sparkValueLabel, &biteValueLabel, &shimmerValueLabel, &bloomValueLabel })
        setFont (*label, GlintcraftFonts::readout, 12.5f);

    setFont (ioLabel, GlintcraftFonts::display, 13.0f);

    for (auto* label : { &inLabel, &outLabel, &monitorLabel, &mixLabel })
        setFont (*label, GlintcraftFonts::medium, 9.5f);

    setFont (mixValueLabel, GlintcraftFonts::readout, 14.5f);

    using namespace design;
    auto bounds = getLocalBounds();

    // Header: brand on the left; BYPASS, A / B and the version on the right; the logo centred.
    auto header = bounds.removeFromTop (scaled (headerHeight));
    auto headerInner = header.reduced (scaled (headerSideInset), 0);
    brandLabel.setBounds (headerInner.removeFromLeft (scaled (brandWidth)));

    auto headerRight = headerInner.removeFromRight (scaled (headerRightBlockWidth));
    bypassButton.setBounds (headerRight.removeFromRight (scaled (bypassWidth)).reduced (0, scaled (headerButtonInset)));
    headerRight.removeFromRight (scaled (headerButtonGap));
    abButton.setBounds (headerRight.removeFromRight (scaled (abWidth)).reduced (0, scaled (headerButtonInset)));
    headerRight.removeFromRight (scaled (headerButtonGap));
    versionLabel.setBounds (headerRight.removeFromRight (scaled (versionWidth)));

    // Centred on the whole window, not between the brand and the buttons, which differ in width.
    const auto logoW = (float) scaled (logoWidth);
    const auto logoH = (float) scaled (logoHeight);
    logoArea = { (float) getWidth() * 0.5f - logoW * 0.5f, (float) header.getHeight() * 0.5f - logoH * 0.5f, logoW, logoH };

    // Body rows: title, panels, knobs; the footer strip stays empty.
    auto body = bounds.reduced (scaled (bodySideInset), 0);
    body.removeFromTop (scaled (bodyTopGap));
    body.removeFromBottom (scaled (footerHeight));
    const auto titleRow = body.removeFromTop (scaled (titleRowHeight));
    body.removeFromTop (scaled (rowGap));
    auto panelRow = body.removeFromTop (scaled (panelRowHeight));
    body.removeFromTop (scaled (rowGap));
    auto knobRow = body;

    // Title row: name and tagline, the instrument selector centred on the row, the monitor selector on the right.
    auto titleInner = titleRow.reduced (scaled (titleRowSideInset), 0);
    auto monitorColumn = titleInner.removeFromRight (scaled (selectorWidth));
    titleLabel.setBounds (titleInner.removeFromTop (scaled (titleHeight)));
    titleInner.removeFromTop (scaled (titleGap));
    taglineLabel.setBounds (titleInner.removeFromTop (scaled (taglineHeight)));

    const auto placeSelector = [&] (juce::Rectangle<int> strip, juce::Button& leftButton, juce::Button& rightButton)
    {
        leftButton.setBounds (strip.removeFromLeft (strip.getWidth() / 2).reduced (scaled (selectorButtonInset)));
        rightButton.setBounds (strip.reduced (scaled (selectorButtonInset)));
    };

    placeSelector (centredBox (titleRow, scaled (selectorWidth), scaled (selectorHeight)), guitarButton, bassButton);

    monitorLabel.setBounds (monitorColumn.removeFromTop (scaled (monitorCaptionHeight)));
    monitorColumn.removeFromTop (scaled (monitorCaptionGap));
    placeSelector (monitorColumn.removeFromTop (scaled (selectorHeight)), normalButton, deltaButton);

    // Macro panel: captions, string art with the read-out over it, slider and scale.
    auto ioColumn = panelRow.removeFromRight (scaled (ioColumnWidth));
    panelRow.removeFromRight (scaled (panelGap));
    auto macroPanel = panelRow.reduced (scaled (macroPanelSideInset), scaled (macroPanelVerticalInset));

    auto captionStrip = macroPanel.removeFromTop (scaled (macroCaptionHeight));
    stringAgeLabel.setBounds (captionStrip.removeFromLeft (captionStrip.getWidth() / 2));
    macroControlLabel.setBounds (captionStrip);
    auto macroBottom = macroPanel.removeFromBottom (scaled (macroBottomHeight));
    stringArtArea = macroPanel;

    auto readoutBox = centredBox (stringArtArea, scaled (readoutBoxWidth), scaled (readoutBoxHeight));
    revivalLabel.setBounds (readoutBox.removeFromTop (scaled (revivalHeight)));
    macroValueLabel.setBounds (readoutBox);

    macroSlider.setBounds (macroBottom.removeFromTop (scaled (macroSliderHeight)));
    macroBottom.removeFromTop (scaled (scaleGap));
    auto scaleRow = macroBottom.removeFromTop (scaled (scaleRowHeight));
    const auto third = scaleRow.getWidth() / 3;
    deadLabel.setBounds (scaleRow.removeFromLeft (third));
    freshLabel.setBounds (scaleRow.removeFromRight (third));
    balancedLabel.setBounds (scaleRow); // takes what the division by 3 dropped

    // Input/output panel: caption, two meters of fixed size, the mix knob below.
    auto ioInner = ioColumn.reduced (scaled (ioSideInset), scaled (ioVerticalInset));
    const auto ioCentreX = ioInner.getCentreX();
    ioLabel.setBounds (ioInner.removeFromTop (scaled (ioCaptionHeight)));
    auto mixArea = ioInner.removeFromBottom (scaled (mixAreaHeight));
    auto meterArea = ioInner;

    const auto placeMeter = [&] (LevelMeter& meter, juce::Label& caption, juce::Rectangle<int> side)
    {
        // Fixed (scaled) sizes, however tall the meter area is.
        const auto w = scaled (meterWidth);
        const auto h = scaled (meterHeight);
        meter.setBounds (side.getCentreX() - w / 2, side.getY(), w, h);
        caption.setBounds (side.getX(), side.getY() + h + scaled (meterCaptionGap), side.getWidth(), scaled (meterCaptionHeight));
    };

    placeMeter (inputMeter, inLabel, meterArea.removeFromLeft (meterArea.getWidth() / 2));
    placeMeter (outputMeter, outLabel, meterArea);

    mixLabel.setBounds (mixArea.removeFromTop (scaled (mixCaptionHeight)));
    mixArea.removeFromTop (scaled (mixGap));
    const auto mixSlot = mixArea.removeFromTop (scaled (mixKnobSize));
    mixSlider.setBounds (centredBoxAt (ioCentreX, mixSlot.getCentreY(), scaled (mixKnobSize), scaled (mixKnobSize)));
    mixArea.removeFromTop (scaled (mixGap));
    mixValueLabel.setBounds (centredBoxAt (ioCentreX, mixArea.getCentreY(), scaled (mixReadoutWidth), scaled (mixReadoutHeight)));

    // Knob row: four cells, the last absorbing what the division leaves over.
    const auto layoutKnobCell = [&] (juce::Rectangle<int> cell, juce::Label& nameLabel, juce::Slider& knob, juce::Label& valueLabel)
    {
        const auto inner = cell.reduced (scaled (knobCellSideInset), scaled (knobCellVerticalInset));
        const auto contentHeight = scaled (knobContentHeight);
        juce::Rectangle<int> content { inner.getX(), inner.getCentreY() - contentHeight / 2, inner.getWidth(), contentHeight };

        nameLabel.setBounds (content.removeFromTop (scaled (knobNameHeight)));
        content.removeFromTop (scaled (knobGap));
        const auto knobSlot = content.removeFromTop (scaled (knobSize));
        knob.setBounds (centredBoxAt (inner.getCentreX(), knobSlot.getCentreY(), scaled (knobSize), scaled (knobSize)));
        content.removeFromTop (scaled (knobGap));
        valueLabel.setBounds (centredBoxAt (inner.getCentreX(), content.getCentreY(), scaled (knobReadoutWidth), scaled (knobReadoutHeight)));
    };

    const auto gap = scaled (knobCellGap);
    const auto cellWidth = (knobRow.getWidth() - 3 * gap) / 4;
    const auto nextCell = [&]
    {
        auto cell = knobRow.removeFromLeft (cellWidth);
        knobRow.removeFromLeft (gap);
        return cell;
    };

    layoutKnobCell (nextCell(), sparkLabel, sparkSlider, sparkValueLabel);
    layoutKnobCell (nextCell(), biteLabel, biteSlider, biteValueLabel);
    layoutKnobCell (nextCell(), shimmerLabel, shimmerSlider, shimmerValueLabel);
    layoutKnobCell (knobRow, bloomLabel, bloomSlider, bloomValueLabel);
}

//==============================================================================
void GlintcraftAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, { 0.0f, 0.0f, w, h }, juce::RectanglePlacement::stretchToFit);
    else
        drawFallbackPanel (g, w, h);

    // Most repaints are a meter or a read-out. A layer that lies wholly outside
    // the repainted region is skipped, string-art paths and all: the clip would
    // throw its pixels away.
    const auto repaintedArea = g.getClipBounds();

    if (repaintedArea.intersects (stringArtArea))
        drawStringArt (g, stringArtArea);

    if (logoImage.isValid() && repaintedArea.intersects (logoArea.getSmallestIntegerContainer()))
        g.drawImage (logoImage, logoArea, juce::RectanglePlacement::centred);
}

void GlintcraftAudioProcessorEditor::drawStringArt (juce::Graphics& g, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return;

    const auto x = (float) area.getX();
    const auto y = (float) area.getY();
    const auto w = (float) area.getWidth();
    const auto h = (float) area.getHeight();

    // The rotated strings reach past the area's ends; the clip keeps them inside.
    juce::Graphics::ScopedSaveState savedState (g);
    juce::Path clip;
    clip.addRectangle (area);
    g.reduceClipRegion (clip);

    const juce::PathStrokeType thinStroke (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    juce::Random random (stringArtSeed);

    // Five faint noise curves across the panel, each from its own nine draws of the generator.
    for (int i = 0; i < 5; ++i)
    {
        const auto index = (float) i;
        const auto baseY = (index * 0.17f + 0.16f) * h + y;
        const auto amplitude = (random.nextFloat() * 0.05f + 0.05f) * h;

        juce::Path curve;
        curve.startNewSubPath (x, baseY);

        for (int j = 0; j < 4; ++j)
        {
            const auto segment = (float) j;
            const auto controlX = (segment + 0.5f) * w * 0.25f + x;
            const auto controlY = (2.0f * random.nextFloat() - 1.0f) * amplitude + baseY;
            const auto endX = (segment + 1.0f) * w * 0.25f + x;
            const auto endY = (2.0f * random.nextFloat() - 1.0f) * amplitude + baseY;
            curve.quadraticTo (controlX, controlY, endX, endY);
        }

        g.setColour (GlintcraftLookAndFeel::accent.withAlpha ((4.0f - index) * 0.015f + 0.1f));
        g.strokePath (curve, thinStroke);
    }

    // Wide faint strokes under a thin bright one make each string glow.
    const auto drawString = [&] (float heightFraction, float angleDegrees)
    {
        const auto stringY = y + h * heightFraction;
        juce::Path string;
        string.startNewSubPath (x + w * 0.08f, stringY);
        string.lineTo (x + w * 0.92f, stringY);
        string.applyTransform (juce::AffineTransform::rotation (angleDegrees * 0.017453292f, x + w * 0.5f, y + h * 0.5f));

        constexpr std::pair<juce::uint8, float> glowLayers[] { { 0x04, 7.0f }, { 0x06, 5.0f }, { 0x0d, 3.0f }, { 0x8c, 1.0f } };

        for (const auto& [alpha, thickness] : glowLayers)
        {
            g.setColour (GlintcraftLookAndFeel::accent.withAlpha (alpha));
            g.strokePath (string, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }
    };

    drawString (0.39f, -3.0f);
    drawString (0.58f, 2.0f);
}

//==============================================================================
void GlintcraftAudioProcessorEditor::timerCallback()
{
    // The product is taken in single precision, where 0.125 and 0.505 give exact halves.
    macroValueLabel.setText (percentText (plainValue (parameters, IDs::stringAge) * 100.0f), juce::dontSendNotification);

    updateAdvancedLabel (sparkValueLabel, sparkSlider);
    updateAdvancedLabel (biteValueLabel, biteSlider);
    updateAdvancedLabel (shimmerValueLabel, shimmerSlider);
    updateAdvancedLabel (bloomValueLabel, bloomSlider);

    // The mix parameter already runs from 0 to 100.
    mixValueLabel.setText (percentText (mixSlider.getValue()), juce::dontSendNotification);

    const auto instrument = plainValue (parameters, IDs::instrument);
    guitarButton.setToggleState (! (instrument > 0.5f), juce::dontSendNotification);
    bassButton.setToggleState (instrument > 0.5f, juce::dontSendNotification);

    updateMonitorButtons();

    inputMeter.wakeIfMoved();
    outputMeter.wakeIfMoved();
    restOrWake();
}

GlintcraftAudioProcessorEditor::WatchedValues GlintcraftAudioProcessorEditor::watchedValues() const
{
    return { plainValue (parameters, IDs::stringAge), plainValue (parameters, IDs::instrument),
             plainValue (parameters, IDs::monitorMode), plainValue (parameters, IDs::bypass),
             sparkSlider.getValue(), biteSlider.getValue(), shimmerSlider.getValue(),
             bloomSlider.getValue(), mixSlider.getValue() };
}

void GlintcraftAudioProcessorEditor::restOrWake()
{
    const auto values = watchedValues();
    const auto changed = values != lastWatchedValues;
    lastWatchedValues = values;
    stillTicks = changed ? 0 : juce::jmin (stillTicks + 1, stillTicksBeforeResting);

    const auto resting = stillTicks >= stillTicksBeforeResting && inputMeter.isResting() && outputMeter.isResting();
    const auto interval = resting ? restIntervalMs : timerIntervalMs;

    if (getTimerInterval() != interval)
        startTimer (interval);
}

void GlintcraftAudioProcessorEditor::updateAdvancedLabel (juce::Label& label, juce::Slider& knob)
{
    // Taken from the knob, not the parameter, so the read-out follows a drag in progress.
    label.setText (percentText (knob.getValue() * 100.0), juce::dontSendNotification);
}

void GlintcraftAudioProcessorEditor::updateMonitorButtons()
{
    const auto monitorMode = juce::roundToInt (plainValue (parameters, IDs::monitorMode));
    const auto bypassed = plainValue (parameters, IDs::bypass) > 0.5f;

    normalButton.setToggleState (monitorMode == 0, juce::dontSendNotification);
    deltaButton.setToggleState (monitorMode == 1, juce::dontSendNotification);

    // Delta plays only what the effect adds, so the mix has nothing to do there; bypass
    // silences the whole effect, and the monitor and A / B with it.
    const auto active = ! bypassed;
    const auto mixActive = active && monitorMode == 0;

    mixSlider.setEnabled (mixActive);
    mixLabel.setEnabled (mixActive);
    const auto mixAlpha = mixActive ? 1.0f : 0.7f;
    mixSlider.setAlpha (mixAlpha);
    mixLabel.setAlpha (mixAlpha);

    normalButton.setEnabled (active);
    deltaButton.setEnabled (active);
    abButton.setEnabled (active);
}
