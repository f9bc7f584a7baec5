#pragma once

#include "StandaloneWrapper.h"

#include <functional>

// JUCE's holder of the processor and the audio device, telling the app when
// "Reset to default state" replaces the processor, so that whatever listens
// to it can let go of the old one and take up the new one.
class GlintcraftPluginHolder : public juce::StandalonePluginHolder
{
public:
    using StandalonePluginHolder::StandalonePluginHolder;

    std::function<void()> onProcessorGoing, onProcessorCreated;

    void deletePlugin() override
    {
        if (onProcessorGoing != nullptr)
            onProcessorGoing();

        StandalonePluginHolder::deletePlugin();
    }

    void createPlugin() override
    {
        StandalonePluginHolder::createPlugin();

        if (onProcessorCreated != nullptr)
            onProcessorCreated();
    }
};
