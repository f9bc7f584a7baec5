#include "StateChangeWatcher.h"

StateChangeWatcher::StateChangeWatcher (juce::AudioDeviceManager& devices, juce::Value& muteInputValue, std::function<void()> callback)
    : deviceManager (devices), onChange (std::move (callback))
{
    deviceManager.addChangeListener (this);
    muteInput.referTo (muteInputValue);
    muteInput.addListener (this);
}

StateChangeWatcher::~StateChangeWatcher()
{
    stopWatchingProcessor();
    muteInput.removeListener (this);
    deviceManager.removeChangeListener (this);
    cancelPendingUpdate();
}

void StateChangeWatcher::watch (GlintcraftAudioProcessor& processorToWatch)
{
    stopWatchingProcessor();
    processor = &processorToWatch;
    processor->addListener (this);
    // The tree itself, not a copy: a restore replaces it, and only listeners
    // on this object hear that.
    processor->parameters.state.addListener (this);
}

void StateChangeWatcher::stopWatchingProcessor()
{
    if (processor == nullptr)
        return;

    processor->parameters.state.removeListener (this);
    processor->removeListener (this);
    processor = nullptr;
}

void StateChangeWatcher::changed()
{
    // Parameters change on the message thread in this app; should one ever
    // change elsewhere, the news is passed over rather than acted on there.
    if (juce::MessageManager::existsAndIsCurrentThread())
        onChange();
    else
        triggerAsyncUpdate();
}
