/*
 * Tests the plugin editor against a live processor: caption spacing, controls writing their
 * parameters, selectors and read-outs that change only when the editor's tick runs, enabling and
 * dimming under bypass and delta, and painting. EditorFixture supplies the processor, the editor
 * and an inspector that finds named children and runs the tick. PlayingWindow adds audio fed in
 * blocks and meters ticked by hand. WindowPixels counts the window's repaint requests and renders
 * what they cover, so the accumulated repaints can be compared with a fresh full snapshot. Tests
 * that build their own editor call editorBeingDeleted before it is destroyed.
 */
#include "EditorTestHelpers.h"
#include "editor/EditorWidgets.h"
#include "ImageTestHelpers.h"
#include "params/ParameterIDs.h"
#include "TestSignals.h"
#include "WindowPixels.h"

#include <atomic>
#include <functional>
#include <thread>

namespace
{
namespace IDs = ParameterIDs;

using PluginEditor = EditorFixture;

// Renders the whole component at scale 1 into a new image, clipped to its bounds. This is the
// reference that a window built up from partial repaints must match pixel for pixel.
juce::Image snapshot (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

// An open window with audio running: the processor fed in blocks the way the
// audio thread feeds it, and the three 33 ms timers (the editor's and the two
// meters') ticked by hand. A resting meter's timer is stopped, so it only ticks
// when the editor's tick wakes it.
class PlayingWindow : public EditorFixture
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;
    static constexpr int blocksPerTick = 3; // about 33 ms at 48 kHz

    // The bus layout is set before prepareToPlay so the processor prepares for two channels in and
    // out. The pluck buffer is filled once here, and play() loops through it.
    PlayingWindow()
    {
        processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        TestSignals::fillPlucks (plucks, sampleRate);
    }

    enum class Sound { plucks, fadingTone, silence };

    // One tick's worth of sound. The tone fades by a quarter of a decibel a tick,
    // less than a pixel of meter, from -6 dB on.
    void play (Sound sound)
    {
        // One block is reused for the three calls. It is cleared each time because processBlock
        // works in place and leaves its output in the buffer.
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;

        for (int i = 0; i < blocksPerTick; ++i)
        {
            block.clear();

            if (sound == Sound::plucks)
            {
                for (int ch = 0; ch < 2; ++ch)
                    block.copyFrom (ch, 0, plucks, ch, position, blockSize);

                // The buffer holds exactly 64 blocks, so position steps 0, 512, … 32256 and wraps
                // to 0. copyFrom therefore never reads past the end.
                position = (position + blockSize) % plucks.getNumSamples();
            }
            else if (sound == Sound::fadingTone)
            {
                // fadingTicks changes only after all three blocks, so every block in one tick has
                // the same gain. For example, on the ninth faded tick fadingTicks is 8, giving -8
                // dB, a gain of about 0.40.
                const auto gain = juce::Decibels::decibelsToGain (-6.0f - 0.25f * (float) fadingTicks);
                TestSignals::fillSine (block, 220.0, sampleRate, gain);
            }

            processor.processBlock (block, midi);
        }

        // Plucks and silence leave the fade where it was, so a later fading tone continues from
        // that level.
        fadingTicks += sound == Sound::fadingTone ? 1 : 0;
    }

    void tick()
    {
        // A resting meter is skipped because its stopped timer would not fire in a real window.
        // Only the editor's tick below can restart it.
        for (auto* meter : { &inputMeter(), &outputMeter() })
            if (! meter->isResting())
                meter->timerCallback();

        inspector.tick();
    }

    // The ticks a still window gets over this long, at whatever pace it keeps.
    void stayStill (int milliseconds)
    {
        // Steps by the interval the editor reports at each pass, and that interval grows once the
        // window rests. At a steady 33 ms, 5000 ms gives 152 ticks; at a slower pace it gives
        // fewer.
        for (int elapsed = 0; elapsed < milliseconds; elapsed += inspector.tickInterval())
            tick();
    }

    LevelMeter& inputMeter() { return inspector.get<LevelMeter> ("inputMeter"); }
    LevelMeter& outputMeter() { return inspector.get<LevelMeter> ("outputMeter"); }

    // 64 blocks of 512 samples is 32768 samples, about 0.68 s at 48 kHz.
    juce::AudioBuffer<float> plucks { 2, 64 * blockSize };
    int position = 0;
    int fadingTicks = 0;
};

} // namespace

TEST (PluginEditorLetterSpacing, PutsOneSpaceBetweenNeighbouringCharacters)
{
    // An empty string stays empty and a single character gets no spaces. A space in the text ends
    // up with a spacing space on each side, hence three in a row. The last case has multi-byte
    // UTF-8 characters, which must each count as one character.
    const std::pair<juce::String, juce::String> cases[] {
        { "", "" },
        { "A", "A" },
        { "MIX", "M I X" },
        { "STRING AGE", "S T R I N G   A G E" },
        { "INPUT / OUTPUT", "I N P U T   /   O U T P U T" },
        { juce::String::fromUTF8 ("\xc3\x9c\xe2\x82\xac\xf0\x9f\x8e\xb8"), juce::String::fromUTF8 ("\xc3\x9c \xe2\x82\xac \xf0\x9f\x8e\xb8") },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (EditorWidgets::withLetterSpacing (text), expected) << text;
}

TEST_F (PluginEditor, CaptionsAreSpacedExceptTheProductNameAndVersion)
{
    // The title and version are shown as written, without letter spacing.
    EXPECT_EQ (inspector.label ("titleLabel").getText(), "Glintcraft");
    EXPECT_EQ (inspector.label ("versionLabel").getText(), "v1.6.4");
    EXPECT_EQ (inspector.label ("ioLabel").getText(), "I N P U T   /   O U T P U T");
    EXPECT_EQ (inspector.label ("brandLabel").getText(), "O S T R E L   P R O D U C T I O N");
    EXPECT_EQ (inspector.label ("balancedLabel").getText(), "B A L A N C E D");
    EXPECT_EQ (inspector.button ("abButton").getButtonText(), "A / B");
}

TEST_F (PluginEditor, OpensAt820By626WithEveryChildVisible)
{
    EXPECT_EQ (editor->getWidth(), 820);
    EXPECT_EQ (editor->getHeight(), 626);

    for (auto* child : allDescendants (*editor))
    {
        // The resize corner is left out of the visibility check.
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) == nullptr)
        {
            EXPECT_TRUE (child->isVisible()) << child->getName();
        }
    }

    // Both pointers must be equal, so the label has no look-and-feel of its own and inherits the
    // editor's.
    EXPECT_EQ (&editor->getLookAndFeel(), &inspector.label ("titleLabel").getLookAndFeel()) << "inherited from the editor";
    EXPECT_NE (dynamic_cast<GlintcraftLookAndFeel*> (&editor->getLookAndFeel()), nullptr);
}

TEST_F (PluginEditor, ControlsDriveTheirParameters)
{
    // A synchronous notification lets the attachment write the parameter before the check that
    // follows. The macro slider drives stringAge.
    inspector.slider ("macroSlider").setValue (0.8, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plainValue (processor, IDs::stringAge), 0.8f);

    const std::pair<const char*, const char*> knobs[] { { "sparkSlider", IDs::presenceAmount }, { "biteSlider", IDs::attackRestore },
                                                        { "shimmerSlider", IDs::harmonicExcite }, { "bloomSlider", IDs::sustainShape } };

    for (const auto& [knob, parameterID] : knobs)
    {
        inspector.slider (knob).setValue (0.25, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (plainValue (processor, parameterID), 0.25f) << knob;
    }

    inspector.slider ("mixSlider").setValue (40.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plainValue (processor, IDs::wetDryMix), 40.0f);

    // Both buttons start off, so one click turns each parameter from 0 to 1.
    clickLikeTheMouse (inspector.button ("abButton"));
    EXPECT_FLOAT_EQ (plainValue (processor, IDs::abCompare), 1.0f);

    clickLikeTheMouse (inspector.button ("bypassButton"));
    EXPECT_FLOAT_EQ (plainValue (processor, IDs::bypass), 1.0f);
}

TEST_F (PluginEditor, SelectorClicksWriteTheParameterAndLeaveTheToggleToTheTimer)
{
    struct Case
    {
        const char* button;
        const char* parameterID;
        float expected;
    };

    // The order matters. Guitar is selected at the start, so bass is clicked first. Its tick then
    // clears guitar's toggle, and the ASSERT on guitar's initial state holds.
    const Case cases[] {
        { "bassButton", IDs::instrument, 1.0f },
        { "guitarButton", IDs::instrument, 0.0f },
        { "deltaButton", IDs::monitorMode, 1.0f },
        { "normalButton", IDs::monitorMode, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button);
        auto& button = inspector.button (c.button);
        ASSERT_FALSE (button.getToggleState());

        clickLikeTheMouse (button);
        EXPECT_FLOAT_EQ (plainValue (processor, c.parameterID), c.expected);
        EXPECT_FALSE (button.getToggleState()) << "the click itself does not toggle";

        inspector.tick();
        EXPECT_TRUE (button.getToggleState()) << "the next tick shows the new choice";
    }
}

TEST_F (PluginEditor, ClickingTheSelectedChoiceWritesItAgain)
{
    struct CountingListener : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++writes; }
        void parameterGestureChanged (int, bool) override { ++gestures; }
        int writes = 0, gestures = 0;
    } listener;

    auto* instrument = processor.parameters.getParameter (IDs::instrument);
    instrument->addListener (&listener);
    // The tick first shows guitar as the selected choice, so the click lands on a button that is
    // already on.
    inspector.tick();

    clickLikeTheMouse (inspector.button ("guitarButton"));
    instrument->removeListener (&listener);

    // Exactly one value write and no gesture, even though the value written equals the current
    // one.
    EXPECT_EQ (listener.writes, 1);
    EXPECT_EQ (listener.gestures, 0) << "no change gesture around a selector write";
    EXPECT_TRUE (inspector.button ("guitarButton").getToggleState());
    EXPECT_FALSE (inspector.button ("bassButton").getToggleState());
}

TEST_F (PluginEditor, SelectorsFollowAParameterChangedFromOutsideAtTheNextTick)
{
    // Set from outside the editor. The buttons pick this up only at the next tick.
    setPlainValue (processor, IDs::instrument, 1.0f);
    setPlainValue (processor, IDs::monitorMode, 1.0f);
    EXPECT_TRUE (inspector.button ("guitarButton").getToggleState()) << "nothing moves before the tick";

    inspector.tick();
    EXPECT_FALSE (inspector.button ("guitarButton").getToggleState());
    EXPECT_TRUE (inspector.button ("bassButton").getToggleState());
    EXPECT_FALSE (inspector.button ("normalButton").getToggleState());
    EXPECT_TRUE (inspector.button ("deltaButton").getToggleState());
}

TEST_F (PluginEditor, AnInstrumentValueOfExactlyHalfShowsGuitar)
{
    // Only a host that writes the raw value can land between the two choices.
    processor.parameters.getRawParameterValue (IDs::instrument)->store (0.5f);
    inspector.tick();

    EXPECT_TRUE (inspector.button ("guitarButton").getToggleState());
    EXPECT_FALSE (inspector.button ("bassButton").getToggleState());
}

TEST_F (PluginEditor, ReadOutsShowWholePercentsWithTiesToEven)
{
    struct Case
    {
        float stringAge;
        const char* expected;
    };

    // In single precision 0.125 and 0.505 give exact halves; 0.135 lands just above 13.5.
    const Case cases[] { { 0.125f, "12%" }, { 0.505f, "50%" }, { 0.135f, "14%" }, { 0.0f, "0%" }, { 1.0f, "100%" } };

    for (const auto& c : cases)
    {
        setPlainValue (processor, IDs::stringAge, c.stringAge);
        inspector.tick();
        EXPECT_EQ (inspector.label ("macroValueLabel").getText(), c.expected) << c.stringAge;
    }

    setPlainValue (processor, IDs::presenceAmount, 0.125f);
    setPlainValue (processor, IDs::wetDryMix, 62.5f);
    inspector.tick();
    EXPECT_EQ (inspector.label ("sparkValueLabel").getText(), "12%");
    EXPECT_EQ (inspector.label ("mixValueLabel").getText(), "62%") << "the mix is already in percent";
}

TEST_F (PluginEditor, KnobReadOutsFollowTheKnobNotTheParameter)
{
    // While a knob is dragged it leads its parameter; the read-out shows the knob.
    auto& knob = inspector.slider ("bloomSlider");
    // With no notification the attachment does not write, so the parameter stays at 0.5 while the
    // read-out shows the knob's 33%.
    knob.setValue (0.33, juce::dontSendNotification);
    inspector.tick();

    EXPECT_EQ (inspector.label ("bloomValueLabel").getText(), "33%");
    EXPECT_FLOAT_EQ (plainValue (processor, IDs::sustainShape), 0.5f);
}

TEST_F (PluginEditor, BypassAndDeltaDisableAndDimWhatTheyMakeIrrelevant)
{
    struct Case
    {
        bool bypass;
        bool delta;
        bool mixActive;
        bool monitorAndAbActive;
    };

    // Bypass or delta disables the mix. Only bypass disables normal, delta and A/B.
    const Case cases[] {
        { false, false, true, true },
        { true, false, false, false },
        { false, true, false, true },
        { true, true, false, false },
    };

    const char* alwaysEnabled[] { "bypassButton", "guitarButton", "bassButton", "macroSlider", "sparkSlider", "biteSlider",
                                  "shimmerSlider", "bloomSlider", "mixValueLabel", "macroValueLabel", "sparkValueLabel" };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("bypass ") + (c.bypass ? "on" : "off") + ", " + (c.delta ? "delta" : "normal"));
        setPlainValue (processor, IDs::bypass, c.bypass ? 1.0f : 0.0f);
        setPlainValue (processor, IDs::monitorMode, c.delta ? 1.0f : 0.0f);
        // stringAge differs between bypassed and active cases, so the read-out check proves it is
        // updated while controls are disabled.
        setPlainValue (processor, IDs::stringAge, c.bypass ? 0.25f : 0.75f);
        inspector.tick();

        for (const auto* mixPart : { "mixSlider", "mixLabel" })
        {
            EXPECT_EQ (inspector.child (mixPart).isEnabled(), c.mixActive) << mixPart;
            // A dimmed mix part has alpha (255 - 77) / 255, about 0.698.
            EXPECT_FLOAT_EQ (inspector.child (mixPart).getAlpha(), c.mixActive ? 1.0f : (255.0f - 77.0f) / 255.0f) << mixPart;
        }

        for (const auto* button : { "normalButton", "deltaButton", "abButton" })
            EXPECT_EQ (inspector.child (button).isEnabled(), c.monitorAndAbActive) << button;

        for (const auto* child : alwaysEnabled)
        {
            EXPECT_TRUE (inspector.child (child).isEnabled()) << child;
            EXPECT_FLOAT_EQ (inspector.child (child).getAlpha(), 1.0f) << child;
        }

        EXPECT_EQ (inspector.button ("deltaButton").getToggleState(), c.delta) << "Delta shows even while disabled";
        EXPECT_EQ (inspector.label ("macroValueLabel").getText(), c.bypass ? "25%" : "75%") << "read-outs keep updating";
    }
}

TEST_F (PluginEditor, TheConstructorShowsTheCurrentChoicesBeforeAnyTick)
{
    setPlainValue (processor, IDs::instrument, 1.0f);
    setPlainValue (processor, IDs::monitorMode, 1.0f);
    setPlainValue (processor, IDs::bypass, 1.0f);

    // A second editor on the same processor, checked before it has ever ticked. It has to be
    // announced to the processor with editorBeingDeleted before it leaves scope.
    GlintcraftAudioProcessorEditor second (processor);
    GlintcraftEditorInspector secondInspector (second);

    EXPECT_TRUE (secondInspector.button ("bassButton").getToggleState());
    EXPECT_TRUE (secondInspector.button ("deltaButton").getToggleState());
    EXPECT_FALSE (secondInspector.child ("abButton").isEnabled());
    EXPECT_TRUE (secondInspector.button ("bypassButton").getToggleState()) << "through its attachment";

    processor.editorBeingDeleted (&second);
}

TEST_F (PluginEditor, TwoPaintsGiveIdenticalPixels)
{
    const auto first = snapshot (*editor);
    const auto second = snapshot (*editor);
    EXPECT_TRUE (samePixels (first, second));
}

TEST_F (PluginEditor, WithoutTheBackgroundPlateTheDrawnPanelAndItsScrewsAppear)
{
    // With the background image dropped, paint draws the panel, its gradient and its screws
    // itself.
    inspector.dropBackgroundImage();

    for (const auto width : { 656, 820, 1640 })
    {
        // Heights keep the 820 by 626 proportion. For example, 656 gives 656 × 626 / 820 ≈ 500.8,
        // rounded to 501.
        editor->setSize (width, juce::roundToInt (width * 626.0 / 820.0));
        SCOPED_TRACE (width);

        // The image starts fully transparent, so anything the rounded corners leave undrawn keeps
        // alpha 0.
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            editor->paint (g);
        }

        const auto w = editor->getWidth();
        const auto h = editor->getHeight();

        // The panel's gradient runs from 0xff2a2d32 at the top to 0xff0e0f11 at the bottom.
        EXPECT_NEAR (image.getPixelAt (w / 3, 40).getRed(), 0x29, 3);
        EXPECT_NEAR (image.getPixelAt (w / 3, h - 40).getRed(), 0x10, 3);
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded corners";

        // Each screw is a lit disc 15 px in from its corner; its upper left is brighter than the panel around it.
        for (const auto& [cx, cy] : { std::pair { 15, 15 }, std::pair { w - 15, 15 }, std::pair { 15, h - 15 }, std::pair { w - 15, h - 15 } })
        {
            // A point 3 px left of and 2 px above the screw's centre is compared with one 9 px to
            // its right, beyond the disc.
            const auto screw = image.getPixelAt (cx - 3, cy - 2).getBrightness();
            const auto beside = image.getPixelAt (cx + 9, cy).getBrightness();
            EXPECT_GT (screw, beside + 0.1f) << cx << ", " << cy;
        }
    }
}

TEST_F (PluginEditor, StringArtStaysInsideItsArea)
{
    juce::Image image (juce::Image::ARGB, 400, 300, true, juce::SoftwareImageType());
    const juce::Rectangle<int> area (60, 80, 250, 60);
    {
        juce::Graphics g (image);
        // The 400 × 300 image is much larger than the 250 × 60 area, so any stray drawing would
        // show up outside it.
        inspector.drawStringArt (g, area);
    }

    int drawnInside = 0;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto alpha = image.getPixelAt (x, y).getAlpha();

            // The ASSERT stops at the first stray pixel instead of reporting thousands.
            if (area.contains (x, y))
                drawnInside += alpha > 0 ? 1 : 0;
            else
                ASSERT_EQ (alpha, 0) << "drawn outside at " << x << ", " << y;
        }
    }

    // The area holds 15000 pixels, and at least 500 of them must be drawn.
    EXPECT_GT (drawnInside, 500);

    juce::Image untouched (juce::Image::ARGB, 50, 50, true, juce::SoftwareImageType());
    {
        juce::Graphics g (untouched);
        // A zero-height area must leave the image untouched.
        inspector.drawStringArt (g, { 10, 10, 30, 0 });
    }
    EXPECT_EQ (untouched.getPixelAt (25, 10).getAlpha(), 0) << "an empty area draws nothing";
}

TEST_F (PlayingWindow, AStillWindowAsksForNoRepaint)
{
    auto& window = WindowPixels::attachTo (*editor);
    // Bypass is on and stringAge is moved before any tick, so the first ticks also have read-outs
    // and dimming to settle.
    setPlainValue (processor, IDs::stringAge, 0.3f);
    setPlainValue (processor, IDs::bypass, 1.0f);

    // Levels held where a block left them; then silence, once the held peaks
    // have fallen to the bottom (a second of hold and at most two of falling).
    for (const auto sound : { Sound::plucks, Sound::silence })
    {
        play (sound);

        // 200 ticks let the levels reach a steady state: held for plucks, at the bottom and
        // resting for silence. After that, 60 more ticks must ask for no repaint.
        for (int i = 0; i < 200; ++i)
            tick();

        const auto requestsBefore = window.requests();

        for (int i = 0; i < 60; ++i)
            tick();

        EXPECT_EQ (window.requests(), requestsBefore) << (sound == Sound::plucks ? "level held" : "silence");
    }
}

TEST_F (PlayingWindow, AfterManyTicksTheWindowEqualsAFreshPaint)
{
    auto& window = WindowPixels::attachTo (*editor);
    // Rendering after every tick makes the window build its picture only from the regions the
    // editor asked to repaint.
    window.render();

    // Playing with the controls moving now and then, a slow fade, then silence
    // while the peaks fall and rest.
    for (int i = 1; i <= 400; ++i)
    {
        play (i <= 150 ? Sound::plucks : i <= 250 ? Sound::fadingTone : Sound::silence);

        if (i % 40 == 0)
        {
            setPlainValue (processor, IDs::stringAge, (float) i / 400.0f);
            // Every 40 ticks the control state changes. For example, tick 40 gives stringAge 0.1
            // with delta, and tick 80 gives 0.2 with normal.
            setPlainValue (processor, IDs::monitorMode, (float) ((i / 40) % 2));
        }

        tick();
        window.render();

        if (i % 7 == 0)
        {
            // Every seventh tick the accumulated window must equal a fresh full paint.
            ASSERT_TRUE (samePixels (window.render(), snapshot (*editor))) << "after " << i << " ticks";
        }
    }
}

TEST_F (PlayingWindow, RepaintingAnyRegionAloneMatchesAFullPaint)
{
    auto& window = WindowPixels::attachTo (*editor);
    const auto full = snapshot (*editor);

    const auto stringArt = inspector.stringArtArea();
    const auto logo = inspector.logoArea().getSmallestIntegerContainer();
    const auto meter = inspector.boundsInWindow ("inputMeter");

    // Regions that touch the string art or the logo only in part, or not at all.
    const juce::Rectangle<int> regions[] {
        { stringArt.getX() - 2, stringArt.getCentreY(), 4, 6 },          // across its left edge
        { stringArt.getRight() - 1, stringArt.getBottom() - 1, 6, 6 }, // its last pixel
        { logo.getRight() - 2, logo.getBottom() - 2, 5, 5 },           // the logo's corner
        meter,
        { 0, 0, editor->getWidth(), 3 },
    };

    for (const auto& region : regions)
    {
        // Each region starts from a full repaint, so the rendered window differs from the snapshot
        // only if repainting that region alone paints something different.
        window.ask (editor->getLocalBounds());
        window.render();

        window.ask (region);
        EXPECT_TRUE (samePixels (window.render(), full)) << region.toString();
    }
}

// The levels keep their highest peak until a meter takes it. A window opened
// long after the last sound starts from silence, not from that old peak.
TEST (PluginEditorLifetime, AWindowOpenedAfterTheSoundStartsFromSilence)
{
    // A processor built here so one loud block can run before any editor exists.
    GlintcraftAudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> loud (2, 512);
    TestSignals::fillSine (loud, 220.0, 48000.0, 0.5f);
    juce::MidiBuffer midi;
    processor.processBlock (loud, midi);

    // The unique_ptr owns the editor, and editorBeingDeleted tells the processor before it is
    // destroyed.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    GlintcraftEditorInspector inspector (dynamic_cast<GlintcraftAudioProcessorEditor&> (*editor));
    auto& meter = inspector.get<LevelMeter> ("inputMeter");
    // The first meter read after opening reports -100 dB for both level and peak, although the
    // processor has already seen a loud block.
    meter.timerCallback();
    EXPECT_EQ (meter.getCurrentDb(), -100.0f);
    EXPECT_EQ (meter.getPeakDb(), -100.0f);
    processor.editorBeingDeleted (editor.get());
}

TEST (PluginEditorLifetime, SurvivesManyOpeningsWhileAudioRuns)
{
    GlintcraftAudioProcessor processor;
    constexpr int blockSize = 256;
    processor.setPlayConfigDetails (2, 2, 48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);

    // Shared with the audio thread: running stops its loop, and blocks counts the blocks it has
    // processed.
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        // A fixed seed gives the same noise in [-0.5, 0.5) on each run.
        juce::Random random (7);

        while (running.load())
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, random.nextFloat() - 0.5f);

            processor.processBlock (buffer, midi);
            ++blocks;
        }
    });

    // Each pass opens an editor at a new size, from 656 px wide up to 1616, ticks it once, moves a
    // parameter, and closes it while the audio thread keeps calling processBlock.
    for (int i = 0; i < 25; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setSize (656 + 40 * i, juce::roundToInt ((656 + 40 * i) * 626.0 / 820.0));
        // A temporary inspector runs one tick before the editor is closed.
        GlintcraftEditorInspector (dynamic_cast<GlintcraftAudioProcessorEditor&> (*editor)).tick();
        setPlainValue (processor, ParameterIDs::stringAge, (float) i / 25.0f);
        processor.editorBeingDeleted (editor.get());
    }

    // The audio thread is stopped and joined before releaseResources, so processBlock never runs
    // after it.
    running = false;
    audio.join();
    processor.releaseResources();

    EXPECT_GT (blocks.load(), 0);
}

namespace
{
// The longest a frame waits for the display once it is asked for, at 60 Hz.
constexpr int refreshPeriodMs = 17;
// The editor's tick interval while the window is not resting.
constexpr int editorTickMs = 33;
} // namespace

TEST_F (PlayingWindow, AfterFiveStillSecondsAChangeFromOutsideIsOnScreenAtTheNextTick)
{
    auto& window = WindowPixels::attachTo (*editor);
    juce::MemoryBlock savedAt20Percent;

    struct Case
    {
        const char* what;
        std::function<void()> setUp, change;
        const char* readOutLabel;
        const char* readOut;
    };

    const Case cases[] {
        { "a host, from its own thread", [] {}, [this]
          {
              // The host's writes happen on another thread, which is joined before the tick, so
              // they land before the editor looks.
              std::thread host ([this]
              {
                  setPlainValue (processor, IDs::stringAge, 0.7f);
                  setPlainValue (processor, IDs::instrument, 1.0f);
              });
              host.join();
          }, "macroValueLabel", "70%" },
        { "the A / B switch", [this]
          {
              // Set at 40% on A, then switched to B and moved to 90%. Switching back to A must
              // bring the read-out to 40%.
              setPlainValue (processor, IDs::stringAge, 0.4f);
              setPlainValue (processor, IDs::abCompare, 1.0f);
              setPlainValue (processor, IDs::stringAge, 0.9f);
          }, [this] { setPlainValue (processor, IDs::abCompare, 0.0f); }, "macroValueLabel", "40%" },
        { "a restore", [&]
          {
              // Saved at 20% with guitar, then moved to 60% with bass. Restoring the state must
              // show 20% and guitar again.
              setPlainValue (processor, IDs::stringAge, 0.2f);
              setPlainValue (processor, IDs::instrument, 0.0f);
              processor.getStateInformation (savedAt20Percent);
              setPlainValue (processor, IDs::stringAge, 0.6f);
              setPlainValue (processor, IDs::instrument, 1.0f);
          }, [&] { processor.setStateInformation (savedAt20Percent.getData(), (int) savedAt20Percent.getSize()); },
          "macroValueLabel", "20%" },
        { "a host's mix change", [] {}, [this] { setPlainValue (processor, IDs::wetDryMix, 40.0f); }, "mixValueLabel", "40%" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // setUp runs before the still period, so its changes settle before the window rests.
        c.setUp();
        stayStill (5000);
        window.render();

        ASSERT_TRUE (inputMeter().isResting() && outputMeter().isResting());
        const auto restInterval = inspector.tickInterval();
        EXPECT_GT (restInterval, editorTickMs) << "a still window ticks more slowly";
        // The slow interval must leave room for one refresh, so it can be at most 83 ms.
        EXPECT_LE (restInterval + refreshPeriodMs, 100) << "the next tick and one refresh";

        const auto requestsBefore = window.requests();
        c.change();
        // A single tick must be enough for the new read-out, a repaint request, matching pixels
        // and a return to the 33 ms interval.
        tick();

        EXPECT_EQ (inspector.label (c.readOutLabel).getText(), c.readOut);
        EXPECT_GT (window.requests(), requestsBefore) << "the window asks to be painted";
        EXPECT_TRUE (samePixels (window.render(), snapshot (*editor)));
        EXPECT_EQ (inspector.tickInterval(), editorTickMs) << "back to the 33 ms tick";
    }

    EXPECT_TRUE (inspector.button ("guitarButton").getToggleState()) << "the restored instrument";
}

// A resting window looks at the levels every 80 ms; a pluck shorter than that
// falls between two looks whenever the blocks after it are silent. The meters
// must still see it: the levels hold the highest peak since they were last read.
TEST_F (PlayingWindow, TheMetersStartAtALoudBlockBetweenSilentOnes)
{
    auto& window = WindowPixels::attachTo (*editor);
    play (Sound::plucks);
    tick();
    play (Sound::silence);
    // The pluck and its silence are followed by 8000 ms of ticks, so the meters rest and the
    // editor slows down.
    stayStill (8000); // the peaks' hold and fall, then five still seconds
    window.render();
    ASSERT_TRUE (inputMeter().isResting() && outputMeter().isResting());
    ASSERT_GT (inspector.tickInterval(), editorTickMs);

    juce::AudioBuffer<float> loud (2, blockSize);
    TestSignals::fillSine (loud, 220.0, sampleRate, 0.5f);
    // A sine with amplitude 0.5 peaks at about -6 dB.
    const auto loudDb = juce::Decibels::gainToDecibels (loud.getMagnitude (0, blockSize));
    juce::MidiBuffer midi;
    // Three blocks pass with no tick between them, and only the middle one is loud. The meters
    // must still find it at the next tick.
    for (const auto isLoud : { false, true, false })
    {
        juce::AudioBuffer<float> block (2, blockSize);
        block.clear();
        if (isLoud)
            block.makeCopyOf (loud);
        processor.processBlock (block, midi);
    }

    const auto requestsBefore = window.requests();
    tick();

    for (auto* meter : { &inputMeter(), &outputMeter() })
    {
        EXPECT_GT (meter->getCurrentDb(), -40.0f);
        // On the first read after waking, the peak equals the current level.
        EXPECT_FLOAT_EQ (meter->getPeakDb(), meter->getCurrentDb());
    }

    // The input meter shows exactly the loud block's peak, not a level smoothed by the silent
    // blocks around it.
    EXPECT_FLOAT_EQ (inputMeter().getCurrentDb(), loudDb);
    EXPECT_GT (window.requests(), requestsBefore);
    EXPECT_TRUE (samePixels (window.render(), snapshot (*editor)));
    EXPECT_EQ (inspector.tickInterval(), editorTickMs);

    // The sound stops: the peaks are held and fall at the 33 ms tick, then all rests again.
    play (Sound::silence);
    // One tick into silence the input meter is still falling, so it is not resting yet.
    tick();
    EXPECT_FALSE (inputMeter().isResting());
    stayStill (8000);
    EXPECT_TRUE (inputMeter().isResting() && outputMeter().isResting());
    EXPECT_GT (inspector.tickInterval(), editorTickMs);
}
