#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <optional>

// Opens the app's device again when it has gone away: a USB interface
// unplugged, a sound card gone, PipeWire restarted under its ALSA plug-in.
// JUCE's ALSA device stops its thread when the device stops answering (so
// that nothing calls a dead stream), and stays stopped. Once a second this
// looks at the device manager: a device that is open but plays no more is
// closed and its setup opened again, with nothing of it changed, once a
// second until it plays.
//
// JACK devices are ServerRejoiner's; a setup naming no device (the person
// chose none) is left alone. Runs on the message thread, as the device
// manager does.
class LostDeviceReopener : private juce::Timer
{
public:
    explicit LostDeviceReopener (juce::AudioDeviceManager& devices);
    ~LostDeviceReopener() override;

    // One look, as the timer takes it: for the tests. Returns whether it
    // tried to open the device again.
    bool reopenIfLost();

    static constexpr int intervalMilliseconds = 1000;

private:
    void timerCallback() override;

    juce::AudioDeviceManager& devices;
    std::optional<juce::AudioDeviceManager::AudioDeviceSetup> setupToReopen;

    JUCE_DECLARE_NON_COPYABLE (LostDeviceReopener)
};
