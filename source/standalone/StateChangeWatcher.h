#pragma once

#include "PluginProcessor.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <functional>

// Tells the app, on the message thread, whenever something its settings file
// holds may have changed: any parameter (from the window, the macro, an A/B
// recall), a restored state (which may change only the macro offsets or the
// A/B settings, so no parameter reports it), the audio device setup and the
// input mute switch.
class StateChangeWatcher : private juce::AudioProcessorListener,
                           private juce::ValueTree::Listener,
                           private juce::ChangeListener,
                           private juce::Value::Listener,
                           private juce::AsyncUpdater
{
public:
    StateChangeWatcher (juce::AudioDeviceManager& deviceManager, juce::Value& muteInput, std::function<void()> onChange);
    ~StateChangeWatcher() override;

    // One processor at a time: "Reset to default state" replaces it.
    void watch (GlintcraftAudioProcessor& processor);
    void stopWatchingProcessor();

private:
    void changed();

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { changed(); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { changed(); }
    void valueTreeRedirected (juce::ValueTree&) override { changed(); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { changed(); }
    void valueChanged (juce::Value&) override { changed(); }
    void handleAsyncUpdate() override { onChange(); }

    juce::AudioDeviceManager& deviceManager;
    juce::Value muteInput;
    std::function<void()> onChange;
    GlintcraftAudioProcessor* processor = nullptr;

    JUCE_DECLARE_NON_COPYABLE (StateChangeWatcher)
};
