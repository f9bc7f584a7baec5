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

bool ServerRejoiner::isPlayingThroughServer()
{
    auto* device = devices.getCurrentAudioDevice();
    return device != nullptr && device->isOpen() && device->getTypeName() == serverType;
}

bool ServerRejoiner::serverOffers (const juce::XmlElement& setup)
{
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
        const auto name = setup.getStringAttribute (isInput ? "audioInputDeviceName" : "audioOutputDeviceName");
        if (name.isNotEmpty() && ! type->getDeviceNames (isInput).contains (name))
            return false;
    }

    return true;
}

bool ServerRejoiner::hasChannelsOf (const juce::XmlElement& setup)
{
    auto* device = devices.getCurrentAudioDevice();

    for (const auto isInput : { true, false })
    {
        const auto attribute = isInput ? "audioDeviceInChans" : "audioDeviceOutChans";
        if (! setup.hasAttribute (attribute))
            continue;

        juce::BigInteger wanted;
        wanted.parseString (setup.getStringAttribute (attribute), 2);
        if ((isInput ? device->getActiveInputChannels() : device->getActiveOutputChannels()) != wanted)
            return false;
    }

    return true;
}

bool ServerRejoiner::rejoinIfServerBack()
{
    // The person's choice decides: a setup saved for another kind of device
    // is none of this class's business.
    const auto saved = devices.createStateXml();
    if (saved == nullptr || saved->getStringAttribute ("deviceType") != serverType || isPlayingThroughServer())
    {
        setupToRejoin.reset();
        serverSeenAtLastLook = false;
        return false;
    }

    if (setupToRejoin == nullptr)
        setupToRejoin = std::make_unique<juce::XmlElement> (*saved);

    if (! serverOffers (*setupToRejoin))
    {
        serverSeenAtLastLook = false;
        return false;
    }

    if (! std::exchange (serverSeenAtLastLook, true))
        return false;

    devices.closeAudioDevice();
    const auto error = devices.initialise (numInputs, numOutputs, setupToRejoin.get(), false);

    // On JACK the connections made are the active channels, and the device
    // manager takes whatever opened as the saved setup. A server that has just
    // started may not take every connection: then the next look tries again
    // with the setup kept here, which puts it back.
    if (error.isNotEmpty() || ! isPlayingThroughServer() || ! hasChannelsOf (*setupToRejoin))
    {
        devices.closeAudioDevice();
        return false;
    }

    setupToRejoin.reset();
    serverSeenAtLastLook = false;
    return true;
}
