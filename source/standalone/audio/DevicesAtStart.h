#pragma once

#include "JackLibrary.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <optional>

// What the app's live audio needs before the wrapper's holder opens a device:
// the libjack of this desktop loaded, and at first start the setup to open.
//
// A setup saved for another kind of device is the person's: no JACK client
// is opened (PipeWire's libjack is loaded all the same where PipeWire runs,
// so that the audio settings offer its graph). With a setup saved for JACK,
// the libjack that reaches a running server is loaded. With nothing saved,
// the graph is looked at too, and a running JACK server or PipeWire graph is
// joined (FirstStartDevices). Both run on a thread of their own; the start
// waits for them lookTimeoutMilliseconds at most, so a hung server delays
// the window by that and no more, and the app then opens the default device.
namespace DevicesAtStart
{
using Look = std::function<std::optional<JackLibrary::Graph>()>;

constexpr int lookTimeoutMilliseconds = 3000;

// The default device, when nothing is saved, opens at the rate PipeWire's
// graph and most interfaces run at (through PipeWire's ALSA plug-in nothing
// is then resampled), with periods of this many frames, two of them.
constexpr double defaultDeviceRate = 48000.0;
constexpr int defaultDevicePeriod = 256;

struct Libjack
{
    std::function<bool (bool askSystemServer)> load = JackLibrary::loadForThisDesktop;
    Look look = [] { return JackLibrary::look(); };
};

// Readies SETTINGS (the wrapper's, where "audioSetup" is the saved setup)
// and returns the setup the wrapper opens when nothing is saved (or a setup
// saved for JACK finds no server): input 1 and outputs 1 and 2 of the
// default device, at defaultDeviceRate and defaultDevicePeriod.
juce::AudioDeviceManager::AudioDeviceSetup prepare (juce::PropertySet& settings, Libjack libjack = {},
                                                    int timeoutMilliseconds = lookTimeoutMilliseconds);
} // namespace DevicesAtStart
