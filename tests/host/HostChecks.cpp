#include "HostChecks.h"

#include "HostedPlugin.h"

#include <atomic>
#include <thread>

namespace HostChecks
{
namespace
{
using HostedPlugin::findBadSample;

constexpr double sampleRates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
constexpr int blockSizes[] = { 1, 32, 64, 256, 512, 1024, 4096 };

// Host-side names, as a DAW lists them.
const juce::StringArray linkedNames { "Spark", "Bite", "Shimmer", "Bloom" };

// Normalised values after a round trip through a format's double-precision
// parameter API and back.
constexpr float valueTolerance = 1.0e-5f;

// Long enough for a message from the plug-in to reach the host through a
// format's queues and the message loop, even on a loaded machine.
constexpr double settleTimeoutMs = 3000.0;

struct Layout
{
    const char* name;
    juce::AudioChannelSet input, output;
};

juce::String describe (double rate, int blockSize, const juce::String& layout)
{
    return juce::String (rate, 0) + " Hz, block " + juce::String (blockSize) + ", " + layout;
}

// A VST3 host must keep every block within the maxSamplesPerBlock it gave in
// setupProcessing, and JUCE's VST3 wrapper copies each block into scratch
// buffers of that size before the plug-in sees it: a larger block overruns the
// wrapper, not the plug-in. LV2 makes no such promise, so there it is sent.
bool acceptsOversizedBlocks (juce::AudioPluginInstance& plugin)
{
    return plugin.getPluginDescription().pluginFormatName != "VST3";
}

bool useLayout (juce::AudioPluginInstance& plugin, const juce::AudioChannelSet& set)
{
    plugin.releaseResources();
    return plugin.setBusesLayout (HostedPlugin::layoutOf (set, set));
}

std::vector<float> hostValues (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    for (auto* parameter : plugin.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

// Sets every parameter to a random value, as automation playback does: any
// value for continuous parameters, one of the steps for switches and choices.
void setRandomValues (juce::AudioPluginInstance& plugin, juce::Random& random)
{
    for (auto* parameter : plugin.getParameters())
    {
        const auto steps = parameter->getNumSteps();
        const auto discrete = parameter->isDiscrete() || parameter->isBoolean() || steps < 1000;
        parameter->setValue (discrete ? static_cast<float> (random.nextInt (steps)) / static_cast<float> (steps - 1) : random.nextFloat());
    }
}

// Automation as some hosts send it: any value between 0 and 1 for every
// parameter, switches and choices included.
void setUnquantisedValues (juce::AudioPluginInstance& plugin, juce::Random& random)
{
    for (auto* parameter : plugin.getParameters())
        parameter->setValue (random.nextFloat());
}

// Sets a parameter the way a host's own control does: one gesture around the change.
void moveLikeAHostControl (juce::AudioProcessorParameter& parameter, float value)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (value);
    parameter.endChangeGesture();
}

// The four stages all working, a part-wet mix, bypass off.
void activateEveryStage (juce::AudioPluginInstance& plugin, juce::Random& random, bool delta)
{
    for (const auto& name : linkedNames)
        if (auto* parameter = HostedPlugin::findParameter (plugin, name))
            parameter->setValue (0.3f + 0.7f * random.nextFloat());

    if (auto* mix = HostedPlugin::findParameter (plugin, "Wet/Dry Mix"))
        mix->setValue (0.7f);
    if (auto* monitor = HostedPlugin::findParameter (plugin, "Monitor Mode"))
        monitor->setValue (delta ? 1.0f : 0.0f);
    if (auto* bypass = HostedPlugin::findParameter (plugin, "Bypass"))
        bypass->setValue (0.0f);
}

// Processes a few blocks on an audio thread while the message loop turns, so
// values set on either side reach the other, as they do in a running DAW. Two
// rounds: what the plug-in announces on its message thread after the first
// blocks reaches an LV2 host only with the blocks after it.
void settle (juce::AudioPluginInstance& plugin)
{
    // What the plug-in has to tell the host goes out first, as it would while
    // a person reaches for the next control.
    HostedPlugin::turnMessageLoop (50);

    for (int round = 0; round < 2; ++round)
    {
        HostedPlugin::runWhileMessageLoopTurns ([&]
                                                {
                                                    juce::AudioBuffer<float> silence (2, 8 * 256);
                                                    silence.clear();
                                                    HostedPlugin::process (plugin, silence, 256);
                                                    std::this_thread::sleep_for (std::chrono::milliseconds (50));
                                                });
    }

    HostedPlugin::turnMessageLoop (50);
}

juce::MemoryBlock saveState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock block;
    plugin.getStateInformation (block);
    return block;
}

void restoreState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& block)
{
    plugin.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// Every host-side value equal to the expected one; reports the first that is not.
bool sameValues (juce::AudioPluginInstance& plugin, const std::vector<float>& expected, CheckLog& log, const juce::String& where)
{
    const auto& parameters = plugin.getParameters();

    if (! log.expect (static_cast<size_t> (parameters.size()) == expected.size(), "the plug-in's parameter count changed", where))
        return false;

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto got = parameters[i]->getValue();
        const auto want = expected[static_cast<size_t> (i)];

        if (std::abs (got - want) > valueTolerance)
            return log.fail ("parameter \"" + parameters[i]->getName (64) + "\" is " + juce::String (got, 6) + " after the restore, saved "
                                 + juce::String (want, 6),
                             where);
    }

    return true;
}

bool sameState (const juce::MemoryBlock& got, const juce::MemoryBlock& want, CheckLog& log, const juce::String& where)
{
    if (got == want)
        return true;

    size_t firstDifference = 0;
    const auto common = juce::jmin (got.getSize(), want.getSize());
    while (firstDifference < common && got[firstDifference] == want[firstDifference])
        ++firstDifference;

    return log.fail ("the state written after a restore differs from the one restored: " + juce::String (got.getSize()) + " bytes against "
                         + juce::String (want.getSize()) + ", first difference at byte " + juce::String (static_cast<juce::int64> (firstDifference)),
                     where);
}

// Opens the editor in a window of its own, as a DAW does; null when the plug-in
// has none or it could not be created.
juce::AudioProcessorEditor* openEditor (juce::AudioPluginInstance& plugin)
{
    auto* editor = plugin.createEditorIfNeeded();

    if (editor != nullptr)
    {
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
    }

    return editor;
}

// A host hides and deletes the editor it was given; the editor tells the
// processor first. The window events still queued are handled in between, as
// in a DAW: JUCE 8.0.6's XEmbedComponent, which hosts the plug-in's window,
// answers a resize with a callback that holds a raw pointer to itself, and
// crashes the host if the component is deleted before that callback runs.
void closeEditor (juce::AudioProcessorEditor* editor)
{
    editor->setVisible (false);
    editor->removeFromDesktop();
    HostedPlugin::turnMessageLoop (30);
    delete editor;
}

// Processes plucks in blocks of blockSize on the calling thread until told to
// stop; the first bad output is kept.
struct RunningAudio
{
    juce::AudioPluginInstance& plugin;
    int blockSize;
    std::atomic<bool> stop { false };
    std::atomic<int> blocksProcessed { 0 };
    std::optional<juce::String> firstBadOutput;
    std::thread thread;

    RunningAudio (juce::AudioPluginInstance& p, int size, double sampleRate)
        : plugin (p), blockSize (size)
    {
        thread = std::thread ([this, sampleRate]
                              {
                                  const auto numChannels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
                                  const auto source = HostedPlugin::plucks (numChannels, static_cast<int> (sampleRate / 4), sampleRate, 3);

                                  while (! stop)
                                  {
                                      auto signal = source;
                                      auto bad = HostedPlugin::process (plugin, signal, blockSize, [this] (int) { ++blocksProcessed; });
                                      if (bad && ! firstBadOutput)
                                          firstBadOutput = bad;
                                  }
                              });
    }

    void stopAndJoin()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
    }

    ~RunningAudio() { stopAndJoin(); }
};

// Records what the host hears from each of the four linked parameters.
struct LinkedParameterEars : juce::AudioProcessorParameter::Listener
{
    std::array<std::atomic<int>, 4> calls {};
    std::array<std::atomic<float>, 4> lastValue {};
    std::array<juce::AudioProcessorParameter*, 4> parameters {};

    void parameterValueChanged (int index, float newValue) override
    {
        for (size_t i = 0; i < parameters.size(); ++i)
            if (parameters[i] != nullptr && parameters[i]->getParameterIndex() == index)
            {
                lastValue[i] = newValue;
                ++calls[i];
            }
    }

    void parameterGestureChanged (int, bool) override {}

    void reset()
    {
        for (auto& c : calls)
            c = 0;
    }
};
} // namespace

//==============================================================================
void layouts (juce::AudioPluginInstance& plugin, CheckLog& log)
{
    using Set = juce::AudioChannelSet;
    const auto isLv2 = plugin.getPluginDescription().pluginFormatName == "LV2";
    const auto isVst3 = plugin.getPluginDescription().pluginFormatName == "VST3";

    const Layout accepted[] = { { "mono", Set::mono(), Set::mono() }, { "stereo", Set::stereo(), Set::stereo() } };
    const Layout refused[] = { { "mono in, stereo out", Set::mono(), Set::stereo() },
                               { "stereo in, mono out", Set::stereo(), Set::mono() },
                               { "no input, stereo out", Set::disabled(), Set::stereo() },
                               { "5.1 in, 5.1 out", Set::create5point1(), Set::create5point1() },
                               { "quadraphonic", Set::quadraphonic(), Set::quadraphonic() } };

    for (const auto& layout : accepted)
    {
        plugin.releaseResources();
        const auto wanted = HostedPlugin::layoutOf (layout.input, layout.output);

        if (! plugin.checkBusesLayoutSupported (wanted))
        {
            // An LV2 bundle declares a fixed set of ports, two in and two out for
            // this one; a mono LV2 host feeds both inputs.
            if (isLv2 && layout.input == Set::mono())
                std::cout << "    mono: the LV2 bundle declares stereo ports only, so an LV2 host cannot ask for mono" << std::endl;
            else
                log.fail (juce::String (layout.name) + " is refused", "buses layout");
            continue;
        }

        log.expect (plugin.setBusesLayout (wanted) && plugin.getBusesLayout() == wanted,
                    juce::String (layout.name) + " is said to be supported but does not apply", "buses layout");
    }

    for (const auto& layout : refused)
    {
        useLayout (plugin, Set::stereo());
        const auto before = plugin.getBusesLayout();
        const auto wanted = HostedPlugin::layoutOf (layout.input, layout.output);
        const auto supported = plugin.checkBusesLayoutSupported (wanted);
        const auto applied = plugin.setBusesLayout (wanted);
        const auto after = plugin.getBusesLayout();

        if (! supported && ! applied && after == before)
            continue;

        // VST3 has no layout without an input: a host switches the input bus off,
        // which a plug-in cannot refuse. Glintcraft then hears silence, and its
        // output must stay clean.
        if (isVst3 && layout.input.isDisabled())
        {
            std::cout << "    no input: VST3 switches the input bus off, which a plug-in cannot refuse; output checked instead" << std::endl;
            plugin.prepareToPlay (48000.0, 256);
            auto signal = HostedPlugin::plucks (2, 48000 / 4, 48000.0, 1);
            HostedPlugin::runWhileMessageLoopTurns ([&]
                                                    {
                                                        if (auto bad = HostedPlugin::process (plugin, signal, 256))
                                                            log.fail (*bad, "input bus switched off");
                                                    });
            continue;
        }

        log.fail (juce::String (layout.name) + " is accepted: " + (supported ? "reported as supported, " : "") + (applied ? "applied, " : "") + "now "
                      + after.getMainInputChannelSet().getDescription() + " in, " + after.getMainOutputChannelSet().getDescription() + " out",
                  "buses layout");
    }

    useLayout (plugin, Set::stereo());
}

void ratesBlockSizesAndLayouts (juce::AudioPluginInstance& plugin, CheckLog& log)
{
    const Layout layouts[] = { { "mono", juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono() },
                               { "stereo", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo() } };
    juce::Random random (log.getSeed());
    auto configurations = 0;

    for (const auto& layout : layouts)
    {
        if (! plugin.checkBusesLayoutSupported (HostedPlugin::layoutOf (layout.input, layout.output)))
        {
            std::cout << "    " << layout.name << ": the bundle does not offer it; its processing is not checked" << std::endl;
            continue;
        }

        if (! log.expect (useLayout (plugin, layout.input), "layout refused", layout.name))
            continue;

        const auto numChannels = layout.output.size();

        // One audio thread for the whole table: every rate and block size follows the
        // previous one with prepareToPlay alone, as a host changing its device does.
        HostedPlugin::runWhileMessageLoopTurns ([&]
                                                {
                                                    for (const auto rate : sampleRates)
                                                        for (const auto blockSize : blockSizes)
                                                        {
                                                            const auto delta = (configurations++ % 3) == 2;
                                                            activateEveryStage (plugin, random, delta);
                                                            plugin.prepareToPlay (rate, blockSize);

                                                            // 50 ms of each signal, and at least two blocks.
                                                            const auto length = juce::jmax (2 * blockSize, static_cast<int> (rate / 20));
                                                            auto noise = HostedPlugin::noise (numChannels, length, random.nextInt64());
                                                            auto plucks = HostedPlugin::plucks (numChannels, length, rate, random.nextInt (1000));
                                                            const auto where = describe (rate, blockSize, layout.name) + (delta ? ", Delta monitor" : "");

                                                            if (auto bad = HostedPlugin::process (plugin, noise, blockSize))
                                                                log.fail (*bad, where + ", noise");
                                                            if (auto bad = HostedPlugin::process (plugin, plucks, blockSize))
                                                                log.fail (*bad, where + ", plucks");
                                                        }
                                                });
    }

    std::cout << "    " << configurations << " configurations" << std::endl;
    useLayout (plugin, juce::AudioChannelSet::stereo());
}

void rateChangesAndOversizedBlocks (juce::AudioPluginInstance& plugin, CheckLog& log)
{
    juce::Random random (log.getSeed());
    useLayout (plugin, juce::AudioChannelSet::stereo());

    HostedPlugin::runWhileMessageLoopTurns ([&]
                                            {
                                                // The rate changes under a running plug-in: no releaseResources in between.
                                                for (const auto rate : { 44100.0, 96000.0, 22050.0, 192000.0, 48000.0 })
                                                {
                                                    activateEveryStage (plugin, random, false);
                                                    plugin.prepareToPlay (rate, 512);
                                                    auto signal = HostedPlugin::plucks (2, static_cast<int> (rate / 10), rate, 7);
                                                    if (auto bad = HostedPlugin::process (plugin, signal, 512))
                                                        log.fail (*bad, describe (rate, 512, "stereo") + ", right after a rate change");
                                                }

                                                if (! acceptsOversizedBlocks (plugin))
                                                {
                                                    std::cout << "    blocks above the prepared size: not sent, the VST3 format forbids them" << std::endl;
                                                    return;
                                                }

                                                // Blocks twice the prepared size: the output must be what a host keeping
                                                // to the prepared size would have heard.
                                                for (const auto prepared : { 32, 256, 1024 })
                                                {
                                                    const auto rate = 48000.0;
                                                    const auto source = HostedPlugin::plucks (2, 16 * prepared, rate, 9);

                                                    // The new values reach the plug-in first, so both runs start without a ramp.
                                                    activateEveryStage (plugin, random, false);
                                                    juce::AudioBuffer<float> silence (2, prepared);
                                                    silence.clear();
                                                    HostedPlugin::process (plugin, silence, prepared);

                                                    plugin.releaseResources();
                                                    plugin.prepareToPlay (rate, prepared);
                                                    auto expected = source;
                                                    HostedPlugin::process (plugin, expected, prepared);

                                                    plugin.releaseResources();
                                                    plugin.prepareToPlay (rate, prepared);
                                                    auto oversized = source;
                                                    const auto where = describe (rate, prepared, "stereo") + ", blocks of " + juce::String (2 * prepared);

                                                    if (auto bad = HostedPlugin::process (plugin, oversized, 2 * prepared))
                                                    {
                                                        log.fail (*bad, where);
                                                        continue;
                                                    }

                                                    for (int ch = 0; ch < 2; ++ch)
                                                        for (int i = 0; i < source.getNumSamples(); ++i)
                                                            if (std::abs (oversized.getSample (ch, i) - expected.getSample (ch, i)) > 1.0e-6f)
                                                            {
                                                                log.fail ("output " + juce::String (oversized.getSample (ch, i)) + " differs from "
                                                                              + juce::String (expected.getSample (ch, i)) + " in prepared-size blocks at channel "
                                                                              + juce::String (ch) + ", sample " + juce::String (i),
                                                                          where);
                                                                return;
                                                            }
                                                }
                                            });
}

void automationEvery32Samples (juce::AudioPluginInstance& plugin, CheckLog& log)
{
    const auto rate = 48000.0;
    useLayout (plugin, juce::AudioChannelSet::stereo());
    plugin.prepareToPlay (rate, 32);
    juce::Random random (log.getSeed());

    for (auto signal : { HostedPlugin::plucks (2, static_cast<int> (rate), rate, 5), HostedPlugin::noise (2, static_cast<int> (rate), log.getSeed()) })
    {
        HostedPlugin::runWhileMessageLoopTurns ([&]
                                                {
                                                    if (auto bad = HostedPlugin::process (plugin, signal, 32, [&] (int block) { (block % 2 == 0 ? setRandomValues : setUnquantisedValues) (plugin, random); }))
                                                        log.fail (*bad, describe (rate, 32, "stereo") + ", every parameter automated every block");
                                                });
    }
}

void parametersFromAnotherThread (juce::AudioPluginInstance& plugin, CheckLog& log)
{
    const auto rate = 48000.0;
    constexpr int numChanges = 5000;
    constexpr int minimumBlocks = 3000; // two seconds of audio at least
    useLayout (plugin, juce::AudioChannelSet::stereo());
    plugin.prepareToPlay (rate, 32);

    HostedPlugin::runWhileMessageLoopTurns ([&]
                                            {
                                                RunningAudio audio (plugin, 32, rate);

                                                // A control surface or a host's worker thread, moving one
                                                // parameter after another as fast as it can.
                                                juce::Random random (log.getSeed());
                                                const auto& parameters = plugin.getParameters();
                                                auto changes = 0;
                                                for (; changes < numChanges || audio.blocksProcessed < minimumBlocks; ++changes)
                                                {
                                                    const auto i = changes;
                                                    moveLikeAHostControl (*parameters[random.nextInt (parameters.size())], random.nextFloat());
                                                    if (i % 16 == 0)
                                                        std::this_thread::yield();
                                                }

                                                audio.stopAndJoin();
                                                if (audio.firstBadOutput)
                                                    log.fail (*audio.firstBadOutput, describe (rate, 32, "stereo") + ", parameters set from another thread");
                                                std::cout << "    " << changes << " changes from another thread during " << audio.blocksProcessed
                                                          << " blocks of 32" << std::endl;
                                            });
}

void stateRoundTrip (juce::AudioPluginInstance& plugin, CheckLog& log)
{
    useLayout (plugin, juce::AudioChannelSet::stereo());
    plugin.prepareToPlay (48000.0, 256);
    juce::Random random (log.getSeed());

    for (int round = 0; round < 8; ++round)
    {
        const auto where = "round " + juce::String (round);
        settle (plugin);

        setRandomValues (plugin, random);
        settle (plugin);
        const auto saved = saveState (plugin);
        const auto expected = hostValues (plugin);

        setRandomValues (plugin, random);
        settle (plugin);
        if (! log.expect (hostValues (plugin) != expected, "the random values equal the saved ones, so nothing would be tested", where))
            return;

        restoreState (plugin, saved);
        settle (plugin);

        if (! sameValues (plugin, expected, log, where) || ! sameState (saveState (plugin), saved, log, where))
            return;
    }
}

void stateRestoredFromAnotherThreadWithEditorOpen (juce::AudioPluginInstance& plugin, CheckLog& log)
{
    useLayout (plugin, juce::AudioChannelSet::stereo());
    plugin.prepareToPlay (48000.0, 256);
    juce::Random random (log.getSeed());

    std::vector<juce::MemoryBlock> states;
    std::vector<std::vector<float>> values;
    for (int i = 0; i < 4; ++i)
    {
        setRandomValues (plugin, random);
        settle (plugin);
        states.push_back (saveState (plugin));
        values.push_back (hostValues (plugin));
    }

    auto* editor = openEditor (plugin);
    if (! log.expect (editor != nullptr, "the plug-in gave no editor", "opening the editor"))
        return;

    constexpr int restores = 40;
    {
        RunningAudio audio (plugin, 256, 48000.0);
        HostedPlugin::runWhileMessageLoopTurns ([&]
                                                {
                                                    // A host's loader thread restoring a project while the window shows.
                                                    for (int i = 0; i < restores; ++i)
                                                    {
                                                        restoreState (plugin, states[static_cast<size_t> (i) % states.size()]);
                                                        std::this_thread::sleep_for (std::chrono::milliseconds (5));
                                                    }
                                                });

        audio.stopAndJoin();
        if (audio.firstBadOutput)
            log.fail (*audio.firstBadOutput, "audio running while states were restored from another thread");
    }

    settle (plugin);
    const auto last = static_cast<size_t> (restores - 1) % states.size();
    if (sameValues (plugin, values[last], log, "after " + juce::String (restores) + " restores from another thread"))
        sameState (saveState (plugin), states[last], log, "after the restores from another thread");

    closeEditor (editor);
    HostedPlugin::turnMessageLoop (50);
}

void macroReachesTheHost (juce::AudioPluginInstance& plugin, CheckLog& log)
{
    useLayout (plugin, juce::AudioChannelSet::stereo());
    plugin.prepareToPlay (48000.0, 256);

    auto* stringAge = HostedPlugin::findParameter (plugin, "String Age");
    LinkedParameterEars ears;
    for (size_t i = 0; i < ears.parameters.size(); ++i)
        ears.parameters[i] = HostedPlugin::findParameter (plugin, linkedNames[static_cast<int> (i)]);

    if (! log.expect (stringAge != nullptr && std::find (ears.parameters.begin(), ears.parameters.end(), nullptr) == ears.parameters.end(),
                      "the host does not list String Age, Spark, Bite, Shimmer and Bloom", "parameter list"))
        return;

    // Hand-set offsets: Spark +0.2, Bite and Shimmer 0, Bloom -0.4. Each control is moved
    // away first, so it really changes and the plug-in takes its offset.
    moveLikeAHostControl (*stringAge, 0.5f);
    settle (plugin);
    const std::array<float, 4> handSet { 0.7f, 0.5f, 0.5f, 0.1f };
    for (size_t i = 0; i < handSet.size(); ++i)
    {
        moveLikeAHostControl (*ears.parameters[i], 0.25f);
        settle (plugin);
        moveLikeAHostControl (*ears.parameters[i], handSet[i]);
        settle (plugin);
    }

    for (auto* parameter : ears.parameters)
        parameter->addListener (&ears);

    struct Move
    {
        const char* how;
        float age;
        std::array<float, 4> expected;
        bool fromAudioThread;
    };

    const Move moves[] = { { "String Age moved by a host control to 0.6", 0.6f, { 0.8f, 0.6f, 0.6f, 0.2f }, false },
                           { "String Age automated to 0.3 on the audio thread", 0.3f, { 0.5f, 0.3f, 0.3f, 0.0f }, true },
                           { "String Age moved by a host control to 0.9", 0.9f, { 1.0f, 0.9f, 0.9f, 0.5f }, false } };

    for (const auto& move : moves)
    {
        ears.reset();

        if (! move.fromAudioThread)
            moveLikeAHostControl (*stringAge, move.age);

        const auto followed = [&]
        {
            for (size_t i = 0; i < 4; ++i)
                if (std::abs (ears.parameters[i]->getValue() - move.expected[i]) > valueTolerance || ears.calls[i] == 0
                    || std::abs (ears.lastValue[i] - move.expected[i]) > valueTolerance)
                    return false;
            return true;
        };

        const auto started = juce::Time::getMillisecondCounterHiRes();
        auto automated = false;

        while (! followed() && juce::Time::getMillisecondCounterHiRes() - started < settleTimeoutMs)
        {
            HostedPlugin::runWhileMessageLoopTurns ([&]
                                                    {
                                                        juce::AudioBuffer<float> silence (2, 256);
                                                        silence.clear();
                                                        HostedPlugin::process (plugin, silence, 256, [&] (int)
                                                                               {
                                                                                   if (move.fromAudioThread && ! automated)
                                                                                       stringAge->setValue (move.age);
                                                                                   automated = true;
                                                                               });
                                                    });
            HostedPlugin::turnMessageLoop (10);
        }

        for (size_t i = 0; i < 4; ++i)
            log.expect (std::abs (ears.parameters[i]->getValue() - move.expected[i]) <= valueTolerance && ears.calls[i] > 0,
                        "the host sees " + linkedNames[static_cast<int> (i)] + " at " + juce::String (ears.parameters[i]->getValue(), 4) + " ("
                            + juce::String (ears.calls[i].load()) + " notifications), expected " + juce::String (move.expected[i], 4),
                        move.how);

        // A host sends what it heard back to the plug-in with the next blocks; that
        // echo must leave the values, and so the hand-set offsets, as they are.
        settle (plugin);
        for (size_t i = 0; i < 4; ++i)
            log.expect (std::abs (ears.parameters[i]->getValue() - move.expected[i]) <= valueTolerance,
                        linkedNames[static_cast<int> (i)] + " moved to " + juce::String (ears.parameters[i]->getValue(), 4)
                            + " once the host sent it back, expected " + juce::String (move.expected[i], 4),
                        move.how);
    }

    for (auto* parameter : ears.parameters)
        parameter->removeListener (&ears);
}

void offlineExportKeepsTheHostInformed (juce::AudioPluginInstance& plugin, CheckLog& log)
{
    useLayout (plugin, juce::AudioChannelSet::stereo());
    plugin.prepareToPlay (48000.0, 256);

    auto* stringAge = HostedPlugin::findParameter (plugin, "String Age");
    std::array<juce::AudioProcessorParameter*, 4> linked {};
    for (size_t i = 0; i < linked.size(); ++i)
        linked[i] = HostedPlugin::findParameter (plugin, linkedNames[static_cast<int> (i)]);

    if (! log.expect (stringAge != nullptr && std::find (linked.begin(), linked.end(), nullptr) == linked.end(),
                      "the host does not list String Age, Spark, Bite, Shimmer and Bloom", "parameter list"))
        return;

    // Offsets +0.4, 0, 0, -0.4, so that the controls end apart from String Age.
    moveLikeAHostControl (*stringAge, 0.5f);
    settle (plugin);
    const std::array<float, 4> handSet { 0.9f, 0.5f, 0.5f, 0.1f };
    for (size_t i = 0; i < handSet.size(); ++i)
    {
        moveLikeAHostControl (*linked[i], 0.25f);
        settle (plugin);
        moveLikeAHostControl (*linked[i], handSet[i]);
        settle (plugin);
    }

    // The export: String Age automated down to 0 on the processing thread, block
    // after block, while the message thread waits for it to finish.
    constexpr int numBlocks = 200;
    std::thread exporter ([&]
                          {
                              juce::AudioBuffer<float> signal (2, numBlocks * 256);
                              signal.clear();
                              HostedPlugin::process (plugin, signal, 256, [&] (int block)
                                                     {
                                                         const auto age = 0.9f * (1.0f - static_cast<float> (juce::jmin (block, numBlocks - 20)) / static_cast<float> (numBlocks - 20));
                                                         stringAge->setValue (age);
                                                     });
                          });
    exporter.join();

    // What the plug-in holds at String Age 0: each control at its offset, limited.
    const std::array<float, 4> held { 0.4f, 0.0f, 0.0f, 0.0f };

    const auto compare = [&] (const juce::String& when)
    {
        for (size_t i = 0; i < linked.size(); ++i)
            log.expect (std::abs (linked[i]->getValue() - held[i]) <= valueTolerance,
                        "the host shows " + linkedNames[static_cast<int> (i)] + " at " + juce::String (linked[i]->getValue(), 4)
                            + ", the plug-in holds " + juce::String (held[i], 4),
                        when);
    };

    log.expect (std::abs (stringAge->getValue()) <= valueTolerance, "String Age did not reach 0", "after the export");
    compare ("right after the export, before the message thread ran");

    // Late announcements must not bring back values from the middle of the export.
    settle (plugin);
    compare ("after the export, once the message thread ran");
}

void editorOpenedAndClosed (juce::AudioPluginInstance& plugin, CheckLog& log)
{
    useLayout (plugin, juce::AudioChannelSet::stereo());
    plugin.prepareToPlay (48000.0, 256);

    const auto openAndClose = [&] (int times, const juce::String& where)
    {
        for (int i = 0; i < times; ++i)
        {
            auto* editor = openEditor (plugin);
            if (! log.expect (editor != nullptr, "the plug-in gave no editor", where + ", opening " + juce::String (i)))
                return;

            HostedPlugin::turnMessageLoop (40);
            closeEditor (editor);
            HostedPlugin::turnMessageLoop (10);

            if (! log.expect (plugin.getActiveEditor() == nullptr, "the plug-in still reports an editor after it was deleted",
                              where + ", closing " + juce::String (i)))
                return;
        }
    };

    openAndClose (10, "idle");

    // JUCE 8.0.6 walks the processor's listener list on the audio thread without
    // a lock (AudioProcessorParameter::sendValueChangedMessageToListeners), so an
    // editor that added or removed a processor listener while audio runs could
    // crash the host; JUCE's generic editor did, in LV2, about one run in seven.
    // Glintcraft's editor adds none: its controls listen to their parameters,
    // under the parameters' own locks.
    RunningAudio audio (plugin, 256, 48000.0);
    openAndClose (10, "while processing");
    audio.stopAndJoin();
    if (audio.firstBadOutput)
        log.fail (*audio.firstBadOutput, "audio running while the editor opened and closed");
}

void loadedOpenedClosedAndRemoved (juce::AudioPluginFormatManager& formats, const juce::PluginDescription& description, CheckLog& log)
{
    // A person opens the plug-in's window, closes it and removes the plug-in, time
    // after time. The removal comes in a message of its own right after the window
    // closed, as a click does, while the messages the plug-in posted as its view went
    // away still wait in its queue: the host's loop finds both ready in one turn.
    // A VST3 plug-in's queue is one of the descriptors it hands to the host's run
    // loop; JUCE 8.0.6's Linux event loop still called its callback after the removal
    // had unregistered it, into the host's run loop that the unload had deleted.
    constexpr int rounds = 10;

    for (int round = 0; round < rounds; ++round)
    {
        const auto where = "round " + juce::String (round);
        juce::String error;
        auto instance = HostedPlugin::load (formats, description, error);

        if (! log.expect (instance != nullptr, "the plug-in did not load again: " + error, where))
            return;

        instance->prepareToPlay (48000.0, 256);
        auto* editor = openEditor (*instance);

        if (! log.expect (editor != nullptr, "the plug-in gave no editor", where))
            return;

        HostedPlugin::turnMessageLoop (40);
        closeEditor (editor);

        std::atomic<bool> removed { false };
        juce::MessageManager::callAsync ([&]
                                         {
                                             instance.reset();
                                             removed = true;
                                         });

        while (! removed)
            HostedPlugin::turnMessageLoop (5);
    }

    std::cout << "    " << rounds << " rounds of loading, opening, closing and removing" << std::endl;
}
} // namespace HostChecks
