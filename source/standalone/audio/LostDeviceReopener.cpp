#include "LostDeviceReopener.h"

LostDeviceReopener::LostDeviceReopener (juce::AudioDeviceManager& deviceManager) : devices (deviceManager)
{
    startTimer (intervalMilliseconds);
}

LostDeviceReopener::~LostDeviceReopener()
{
    stopTimer();
}

bool LostDeviceReopener::reopenIfLost()
{
    if (devices.getCurrentAudioDeviceType() == "JACK")
    {
        setupToReopen.reset();
        return false;
    }

    auto* device = devices.getCurrentAudioDevice();
    if (device != nullptr && device->isOpen() && device->isPlaying())
    {
        setupToReopen.reset();
        return false;
    }

    // A device that failed to open leaves the device manager with no device
    // names: the setup to open is the one it had when the device was lost.
    if (! setupToReopen.has_value())
    {
        const auto setup = devices.getAudioDeviceSetup();
        if (device == nullptr || (setup.inputDeviceName.isEmpty() && setup.outputDeviceName.isEmpty()))
            return false;

        setupToReopen = setup;
    }

    // Opened again without being taken for a choice: the saved setup stays
    // the person's.
    devices.closeAudioDevice();
    auto setup = *setupToReopen;
    devices.setAudioDeviceSetup (setup, false);
    return true;
}

void LostDeviceReopener::timerCallback()
{
    reopenIfLost();
}
