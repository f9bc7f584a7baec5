#pragma once

#include "standalone/audio/JackLibrary.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <optional>

// A device type for the tests of the app's device choices: its devices exist
// while its server runs, and when the server stops they close themselves for
// good, as JUCE's JACK devices do. Every device remembers the channels it was
// opened with. Its graph, as ServerRejoiner looks at it, has two physical
// capture and two physical playback ports for each client.
class FakeAudioServer : public juce::AudioIODeviceType
{
public:
    class Device : public juce::AudioIODevice
    {
    public:
        Device (FakeAudioServer& serverToUse, const juce::String& deviceName)
            : AudioIODevice (deviceName, serverToUse.getTypeName()), server (serverToUse)
        {
            server.devices.add (this);
        }

        ~Device() override
        {
            close();
            server.devices.removeFirstMatchingValue (this);
        }

        juce::StringArray getOutputChannelNames() override { return { "1", "2" }; }
        juce::StringArray getInputChannelNames() override { return { "1", "2" }; }
        juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
        juce::Array<int> getAvailableBufferSizes() override { return { 256 }; }
        int getDefaultBufferSize() override { return 256; }

        juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double, int) override
        {
            if (! server.running)
                return "no server";

            ++server.opens;
            openedInputs = inputs;
            openedOutputs = outputs;
            if (server.patchbayConnectsInput2)
                openedInputs.setBit (1);
            if (server.connectionsToRefuse > 0)
            {
                // As a JACK server that has just started: a connection fails,
                // and the channel stays inactive.
                --server.connectionsToRefuse;
                openedOutputs.clearBit (0);
            }
            opened = true;
            return {};
        }

        void close() override
        {
            stop();
            opened = false;
        }

        bool isOpen() override { return opened; }

        void start (juce::AudioIODeviceCallback* newCallback) override
        {
            if (opened && newCallback != nullptr && newCallback != callback)
            {
                newCallback->audioDeviceAboutToStart (this);
                callback = newCallback;
            }
        }

        void stop() override
        {
            if (auto* old = std::exchange (callback, nullptr))
                old->audioDeviceStopped();
        }

        bool isPlaying() override { return callback != nullptr; }
        juce::String getLastError() override { return {}; }
        int getCurrentBufferSizeSamples() override { return 256; }
        double getCurrentSampleRate() override { return 48000.0; }
        int getCurrentBitDepth() override { return 32; }
        juce::BigInteger getActiveOutputChannels() const override { return openedOutputs; }
        juce::BigInteger getActiveInputChannels() const override { return openedInputs; }
        int getOutputLatencyInSamples() override { return 0; }
        int getInputLatencyInSamples() override { return 0; }

        juce::BigInteger openedInputs, openedOutputs;

    private:
        FakeAudioServer& server;
        bool opened = false;
        juce::AudioIODeviceCallback* callback = nullptr;
    };

    explicit FakeAudioServer (const juce::String& name = "JACK") : AudioIODeviceType (name) {}

    void scanForDevices() override
    {
        ++scans;
        names = running ? clients : juce::StringArray {};
    }

    juce::StringArray getDeviceNames (bool) const override { return names; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override
    {
        return device != nullptr ? names.indexOf (device->getName()) : -1;
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }

    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        return new Device (*this, outputName.isNotEmpty() ? outputName : inputName);
    }

    // What a look at the server sees (counted as a scan).
    std::optional<JackLibrary::Graph> look()
    {
        ++scans;
        if (! running)
            return std::nullopt;

        JackLibrary::Graph graph;
        for (const auto& client : clients)
        {
            for (const auto* port : { ":capture_1", ":capture_2" })
                graph.outputs.add (client + port);
            for (const auto* port : { ":playback_1", ":playback_2" })
                graph.inputs.add (client + port);
        }
        graph.physicalCapture = graph.outputs;
        graph.physicalPlayback = graph.inputs;
        return graph;
    }

    // The server goes away: its devices close and stay closed.
    void stopServer()
    {
        running = false;
        for (auto* device : devices)
            device->close();
    }

    bool running = true;
    int connectionsToRefuse = 0;      // output 1 fails to connect at the next opens
    bool patchbayConnectsInput2 = false; // a patchbay adds input 2 to every open
    juce::StringArray clients { "system" };
    int scans = 0, opens = 0;

private:
    juce::StringArray names;
    juce::Array<Device*> devices;
};
