#include "FirstStartDevices.h"

namespace FirstStartDevices
{
namespace
{
// The wrapper's own key for the saved device setup.
constexpr auto savedSetupKey = "audioSetup";

// As the device manager keeps channel sets in its saved setups: one digit a
// channel, channel 1 last.
constexpr auto input1Only = "1";
constexpr auto outputs1And2 = "11";
} // namespace

juce::AudioDeviceManager::AudioDeviceSetup guitarChannels()
{
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.inputChannels.parseString (input1Only, 2);
    setup.outputChannels.parseString (outputs1And2, 2);
    setup.useDefaultInputChannels = false;
    setup.useDefaultOutputChannels = false;
    return setup;
}

std::unique_ptr<juce::XmlElement> jackSetup (juce::AudioIODeviceType& jack)
{
    jack.scanForDevices();

    // JACK names a device after the client whose ports it connects to: the
    // inputs come from a client's capture ports, the outputs go to another's
    // (or the same client's) playback ports.
    const auto inputs = jack.getDeviceNames (true);
    const auto outputs = jack.getDeviceNames (false);
    if (inputs.isEmpty() || outputs.isEmpty())
        return nullptr;

    auto setup = std::make_unique<juce::XmlElement> ("DEVICESETUP");
    setup->setAttribute ("deviceType", jack.getTypeName());
    setup->setAttribute ("audioInputDeviceName", inputs[juce::jmax (0, jack.getDefaultDeviceIndex (true))]);
    setup->setAttribute ("audioOutputDeviceName", outputs[juce::jmax (0, jack.getDefaultDeviceIndex (false))]);
    setup->setAttribute ("audioDeviceInChans", input1Only);
    setup->setAttribute ("audioDeviceOutChans", outputs1And2);
    return setup;
}

bool chooseJackWhenRunning (juce::PropertySet& settings, juce::AudioIODeviceType& jack)
{
    // The wrapper stores an empty value when the device it played was its
    // default rather than a chosen one: that is no saved setup either.
    if (settings.getXmlValue (savedSetupKey) != nullptr)
        return false;

    const auto setup = jackSetup (jack);
    if (setup == nullptr)
        return false;

    settings.setValue (savedSetupKey, setup.get());
    return true;
}
} // namespace FirstStartDevices
