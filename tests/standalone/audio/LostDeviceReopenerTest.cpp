/*
 * Tests that LostDeviceReopener reopens a device whose fake server went away, once the server runs
 * again, without changing the saved device state. App opens "USB" on a fake ALSA type. Each test
 * flips the fake's running flag and calls reopenIfLost, which answers true whenever it tried a
 * lost device, even one still away.
 */
#include "FakeAudioServer.h"
#include "standalone/audio/LostDeviceReopener.h"

#include <gtest/gtest.h>

namespace
{
// The app's device manager playing ALSA's "default", chosen and saved.
struct App
{
    App()
    {
        auto type = std::make_unique<FakeAudioServer> ("ALSA");
        type->clients = { "default", "USB" };
        alsa = type.get();
        devices.addAudioDeviceType (std::move (type));

        auto setup = devices.getAudioDeviceSetup();
        setup.outputDeviceName = setup.inputDeviceName = "USB";
        devices.initialise (2, 2, nullptr, false);
        // Passing true records "USB" as the chosen device, so createStateXml holds it and saved()
        // can compare against it.
        devices.setAudioDeviceSetup (setup, true);
    }

    bool plays()
    {
        auto* device = devices.getCurrentAudioDevice();
        // The name check keeps an open fallback to "default" from counting as playing.
        return device != nullptr && device->isOpen() && device->isPlaying() && device->getName() == "USB";
    }

    juce::String saved() { return devices.createStateXml()->toString(); }

    juce::AudioDeviceManager devices;
    FakeAudioServer* alsa = nullptr;
};
} // namespace

TEST (LostDeviceReopener, PlaysAgainWhenTheDeviceComesBackWithTheSetupUnchanged)
{
    App app;
    ASSERT_TRUE (app.plays());
    const auto savedBefore = app.saved();
    LostDeviceReopener reopener (app.devices);

    EXPECT_FALSE (reopener.reopenIfLost()) << "a device that plays is left alone";

    app.alsa->loseServer();
    ASSERT_FALSE (app.plays());
    for (int look = 0; look < 3; ++look)
        EXPECT_TRUE (reopener.reopenIfLost()) << "tried while the device is away";
    EXPECT_FALSE (app.plays());

    app.alsa->running = true;
    EXPECT_TRUE (reopener.reopenIfLost());
    EXPECT_TRUE (app.plays());
    // The state XML text must match exactly, so reopening may not rewrite the chosen names.
    EXPECT_EQ (app.saved(), savedBefore) << "the person's setup is kept as it was";
    EXPECT_FALSE (reopener.reopenIfLost());
}

TEST (LostDeviceReopener, LeavesNoDeviceChosenAlone)
{
    App app;
    auto setup = app.devices.getAudioDeviceSetup();
    // Empty names mean no device is chosen, so the reopener has nothing to bring back.
    setup.outputDeviceName = setup.inputDeviceName = {};
    app.devices.setAudioDeviceSetup (setup, true);
    LostDeviceReopener reopener (app.devices);

    EXPECT_FALSE (reopener.reopenIfLost());
    EXPECT_EQ (app.devices.getCurrentAudioDevice(), nullptr);
}
