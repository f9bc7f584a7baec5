#include "PluginEditor.h"

#include "BinaryData.h"
#include "EditorWidgets.h"
#include "StringArt.h"
#include "params/ParameterIDs.h"

namespace
{
namespace IDs = ParameterIDs;
using EditorWidgets::plainValue;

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

// The window's rows at the reference size, in pixels; each panel has its own measures.
constexpr float headerHeight = 78;
constexpr float bodySideInset = 18, bodyTopGap = 12, footerHeight = 56;
constexpr float titleRowHeight = 68, panelRowHeight = 272, rowGap = 10;
constexpr float ioColumnWidth = 164, panelGap = 10, knobCellGap = 9;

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
      header (parameters),
      titleRow (parameters),
      macroPanel (parameters),
      sparkCell (parameters, IDs::presenceAmount, "SPARK"),
      biteCell (parameters, IDs::attackRestore, "BITE"),
      shimmerCell (parameters, IDs::harmonicExcite, "SHIMMER"),
      bloomCell (parameters, IDs::sustainShape, "BLOOM"),
      ioPanel (parameters,
               [&processor] { return processor.takeInputLevelDb(); },
               [&processor] { return processor.takeOutputLevelDb(); })
{
    // Every panel and control inherits the window's look-and-feel.
    setLookAndFeel (&editorLookAndFeel);

    backgroundImage = juce::ImageFileFormat::loadFrom (BinaryData::background_panel_png,
                                                       (size_t) BinaryData::background_panel_pngSize);

    addAndMakeVisible (header);
    addAndMakeVisible (titleRow);
    addAndMakeVisible (macroPanel);

    for (auto* cell : knobCells)
        addAndMakeVisible (*cell);

    addAndMakeVisible (ioPanel);

    titleRow.showInstrument (plainValue (parameters, IDs::instrument));
    updateActiveControls();

    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    getConstrainer()->setFixedAspectRatio ((double) DesignScale::referenceWidth / (double) DesignScale::referenceHeight);
    setSize (DesignScale::referenceWidth, DesignScale::referenceHeight);

    // The meters' timers start again with the editor's own. Timers of one period
    // started together fall due together, and JUCE runs timers that are due in
    // one message: one wake-up of its timer thread and of the message thread per
    // tick instead of three. A meter that wakes from rest does so in the editor's
    // tick, which takes up the same period at that moment.
    ioPanel.startMeters (timerIntervalMs);
    lastWatchedValues = watchedValues();

    // The levels hold their highest peak until a meter takes it; what was held
    // while no window was open is old news.
    processor.takeInputLevelDb();
    processor.takeOutputLevelDb();
    startTimer (timerIntervalMs);
}

GlintcraftAudioProcessorEditor::~GlintcraftAudioProcessorEditor()
{
    // No tick may run, and no child may paint with the look-and-feel, once teardown starts.
    stopTimer();
    setLookAndFeel (nullptr);
}

//==============================================================================
void GlintcraftAudioProcessorEditor::resized()
{
    // One factor from the width serves both directions: the window keeps its ratio.
    const DesignScale scaled (getWidth());
    auto bounds = getLocalBounds();

    header.layOut (bounds.removeFromTop (scaled (headerHeight)), scaled);

    // Body rows: title, panels, knobs; the footer strip stays empty.
    auto body = bounds.reduced (scaled (bodySideInset), 0);
    body.removeFromTop (scaled (bodyTopGap));
    body.removeFromBottom (scaled (footerHeight));
    titleRow.layOut (body.removeFromTop (scaled (titleRowHeight)), scaled);
    body.removeFromTop (scaled (rowGap));
    auto panelRow = body.removeFromTop (scaled (panelRowHeight));
    body.removeFromTop (scaled (rowGap));
    auto knobRow = body;

    ioPanel.layOut (panelRow.removeFromRight (scaled (ioColumnWidth)), scaled);
    panelRow.removeFromRight (scaled (panelGap));
    macroPanel.layOut (panelRow, scaled);

    // Knob row: four cells, the last absorbing what the division leaves over.
    const auto gap = scaled (knobCellGap);
    const auto cellWidth = (knobRow.getWidth() - 3 * gap) / 4;

    for (auto* cell : { &sparkCell, &biteCell, &shimmerCell })
    {
        cell->layOut (knobRow.removeFromLeft (cellWidth), scaled);
        knobRow.removeFromLeft (gap);
    }

    bloomCell.layOut (knobRow, scaled);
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

    // Most repaints are a meter or a read-out. The string art is skipped where it
    // lies wholly outside the repainted region, paths and all: the clip would
    // throw its pixels away. It is drawn here, in the window's own coordinates,
    // under the String Age panel's read-out.
    const auto stringArtArea = macroPanel.getStringArtArea();

    if (g.getClipBounds().intersects (stringArtArea))
        StringArt::draw (g, stringArtArea);
}

//==============================================================================
void GlintcraftAudioProcessorEditor::timerCallback()
{
    macroPanel.showMacroValue (plainValue (parameters, IDs::stringAge));

    for (auto* cell : knobCells)
        cell->updateReadout();

    ioPanel.updateMixReadout();
    titleRow.showInstrument (plainValue (parameters, IDs::instrument));
    updateActiveControls();

    ioPanel.wakeMetersIfMoved();
    restOrWake();
}

GlintcraftAudioProcessorEditor::WatchedValues GlintcraftAudioProcessorEditor::watchedValues() const
{
    return { plainValue (parameters, IDs::stringAge), plainValue (parameters, IDs::instrument),
             plainValue (parameters, IDs::monitorMode), plainValue (parameters, IDs::bypass),
             sparkCell.getValue(), biteCell.getValue(), shimmerCell.getValue(),
             bloomCell.getValue(), ioPanel.getMixValue() };
}

void GlintcraftAudioProcessorEditor::restOrWake()
{
    const auto values = watchedValues();
    const auto changed = values != lastWatchedValues;
    lastWatchedValues = values;
    stillTicks = changed ? 0 : juce::jmin (stillTicks + 1, stillTicksBeforeResting);

    const auto resting = stillTicks >= stillTicksBeforeResting && ioPanel.areMetersResting();
    const auto interval = resting ? restIntervalMs : timerIntervalMs;

    if (getTimerInterval() != interval)
        startTimer (interval);
}

void GlintcraftAudioProcessorEditor::updateActiveControls()
{
    const auto monitorMode = juce::roundToInt (plainValue (parameters, IDs::monitorMode));
    const auto bypassed = plainValue (parameters, IDs::bypass) > 0.5f;

    // Delta plays only what the effect adds, so the mix has nothing to do there; bypass
    // silences the whole effect, and the monitor and A / B with it.
    const auto active = ! bypassed;

    titleRow.showMonitorMode (monitorMode, active);
    ioPanel.setMixActive (active && monitorMode == 0);
    header.setCompareEnabled (active);
}
