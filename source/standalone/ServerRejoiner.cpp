#include "ServerRejoiner.h"

namespace
{
constexpr auto serverType = "JACK";
}

ServerRejoiner::ServerRejoiner (juce::AudioDeviceManager& deviceManager, int numInputChannels, int numOutputChannels)
    : devices (deviceManager), numInputs (numInputChannels), numOutputs (numOutputChannels)
{
    startTimer (intervalMilliseconds);
}

ServerRejoiner::~ServerRejoiner()
{
    stopTimer();
}

bool ServerRejoiner::isPlayingAsSaved (const juce::String& savedType)
{
    auto* device = devices.getCurrentAudioDevice();
    return device != nullptr && device->isOpen() && device->getTypeName() == savedType;
}

bool ServerRejoiner::rejoinIfServerBack()
{
    const auto saved = devices.createStateXml();
    if (saved == nullptr || saved->getStringAttribute ("deviceType") != serverType || isPlayingAsSaved (serverType))
    {
        missingAtLastLook = false;
        return false;
    }

    if (! std::exchange (missingAtLastLook, true))
        return false;

    juce::AudioIODeviceType* type = nullptr;
    for (auto* available : devices.getAvailableDeviceTypes())
        if (available->getTypeName() == serverType)
            type = available;

    if (type == nullptr)
        return false;

    // The scan opens a client of its own: it finds the server's clients only
    // while the server runs.
    type->scanForDevices();

    for (const auto isInput : { true, false })
    {
        const auto name = saved->getStringAttribute (isInput ? "audioInputDeviceName" : "audioOutputDeviceName");
        if (name.isNotEmpty() && ! type->getDeviceNames (isInput).contains (name))
            return false;
    }

    devices.closeAudioDevice();
    const auto error = devices.initialise (numInputs, numOutputs, saved.get(), false);
    missingAtLastLook = false;
    return error.isEmpty() && isPlayingAsSaved (serverType);
}
