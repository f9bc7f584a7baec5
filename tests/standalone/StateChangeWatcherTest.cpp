/*
 * Checks that StateChangeWatcher calls its callback for each kind of change the settings file
 * holds: a parameter, the A / B switch, a replaced state tree and a device setup change. It also
 * checks that watching a new processor stops the watcher from hearing the old one.
 */
#include "params/ParameterIDs.h"
#include "standalone/StateChangeWatcher.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = ParameterIDs;

// The watcher is declared last, so it is built after, and destroyed before, the device manager,
// value and counter it uses.
struct WatchedApp
{
    GlintcraftAudioProcessor processor;
    juce::AudioDeviceManager devices;
    juce::Value muteInput { true };
    int changes = 0;
    StateChangeWatcher watcher { devices, muteInput, [this] { ++changes; } };
};
} // namespace

TEST (StateChangeWatcher, HearsEveryKindOfChangeTheSettingsFileHolds)
{
    WatchedApp app;
    app.watcher.watch (app.processor);

    const struct
    {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        { "a parameter", [&] { app.processor.parameters.getParameter (IDs::instrument)->setValueNotifyingHost (1.0f); } },
        { "the A / B switch", [&] { app.processor.parameters.getParameter (IDs::abCompare)->setValueNotifyingHost (1.0f); } },
        // A restore can change only the macro offsets or the A / B settings,
        // which no parameter reports; replacing the tree must be heard itself.
        { "a restored state", [&] { app.processor.parameters.replaceState (app.processor.parameters.copyState()); } },
        { "the audio device setup", [&] { app.devices.sendSynchronousChangeMessage(); } },
    };

    for (const auto& c : cases)
    {
        const auto before = app.changes;
        c.change();
        // The test uses GT rather than EQ because a single change may reach the callback more than
        // once.
        EXPECT_GT (app.changes, before) << c.what;
    }
}

TEST (StateChangeWatcher, LetsGoOfAProcessorThatIsReplaced)
{
    WatchedApp app;
    GlintcraftAudioProcessor replacement;
    app.watcher.watch (app.processor);
    // Watching a second processor replaces the first rather than adding to it.
    app.watcher.watch (replacement);

    app.processor.parameters.getParameter (IDs::instrument)->setValueNotifyingHost (1.0f);
    EXPECT_EQ (app.changes, 0) << "the old processor is no longer watched";

    replacement.parameters.getParameter (IDs::instrument)->setValueNotifyingHost (1.0f);
    EXPECT_EQ (app.changes, 1);

    // After this no processor is watched, so a bypass change goes unheard.
    app.watcher.stopWatchingProcessor();
    replacement.parameters.getParameter (IDs::bypass)->setValueNotifyingHost (1.0f);
    EXPECT_EQ (app.changes, 1);
}
