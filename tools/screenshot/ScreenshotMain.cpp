// Renders the editor to PNG files at its smallest, reference and largest sizes,
// the way the window shows them once its timers have run: read-outs filled in,
// meters showing a signal that has gone through the processor.

#include "PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <iostream>

namespace
{
constexpr int referenceWidth = 820;
constexpr int referenceHeight = 626;
constexpr int sizes[][2] { { 656, 500 }, { referenceWidth, referenceHeight }, { 1640, 1252 } };

// Long enough for several 33 ms ticks of the editor and the meters.
constexpr int settleMs = 250;

// A plucked-string stand-in: a decaying 110 Hz tone with a few harmonics, peaking near -8 dBFS.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int pluckBlocks = 8;

void fillPluckBlock (juce::AudioBuffer<float>& buffer, int block)
{
    for (int i = 0; i < blockSize; ++i)
    {
        const auto t = (double) (block * blockSize + i) / sampleRate;
        const auto phase = juce::MathConstants<double>::twoPi * 110.0 * t;
        const auto tone = std::sin (phase) + 0.4 * std::sin (2.0 * phase) + 0.2 * std::sin (3.0 * phase);
        const auto sample = (float) (0.3 * std::exp (-4.0 * t) * tone);
        buffer.setSample (0, i, sample);
        buffer.setSample (1, i, sample);
    }
}

// Plays the pluck through the processor, then keeps its last block playing
// while the window settles, as a running audio device would: the meters show
// the highest peak since their last tick, so the sound must still be there
// when they look.
class SignalFeeder : private juce::Timer
{
public:
    explicit SignalFeeder (GlintcraftAudioProcessor& processorToFeed)
        : processor (processorToFeed)
    {
        processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        for (int block = 0; block < pluckBlocks; ++block)
            playBlock (block);

        startTimer (10);
    }

    ~SignalFeeder() override { stopTimer(); }

private:
    void timerCallback() override { playBlock (pluckBlocks - 1); }

    void playBlock (int block)
    {
        fillPluckBlock (buffer, block);
        processor.processBlock (buffer, midi);
    }

    GlintcraftAudioProcessor& processor;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
};

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}
} // namespace

int main (int argc, char** argv)
{
    const auto outputDirectory = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "screenshots");

    if (! outputDirectory.createDirectory())
    {
        std::cerr << "cannot create " << outputDirectory.getFullPathName() << "\n";
        return 1;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    int failures = 0;

    {
        GlintcraftAudioProcessor processor;
        SignalFeeder feeder (processor);
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());

        const auto capture = [&]
        {
            for (const auto& [width, height] : sizes)
            {
                editor->setSize (width, height);
                const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
                const auto file = outputDirectory.getChildFile ("glintcraft-" + juce::String (width) + "x" + juce::String (height) + ".png");

                if (writePng (image, file))
                    std::cout << file.getFullPathName() << "\n";
                else
                    ++failures;
            }

            juce::MessageManager::getInstance()->stopDispatchLoop();
        };

        // The editor's read-outs and the meters fill in on their timers; let them run first.
        juce::Timer::callAfterDelay (settleMs, capture);
        juce::MessageManager::getInstance()->runDispatchLoop();

        processor.editorBeingDeleted (editor.get());
        editor.reset();
        processor.releaseResources();
    }

    return failures == 0 ? 0 : 1;
}
