#include "DevicesAtStart.h"

#include "FirstStartDevices.h"

#include <chrono>
#include <future>
#include <thread>

namespace DevicesAtStart
{
namespace
{
constexpr auto savedSetupKey = "audioSetup";

// Runs TASK on a thread of its own and waits for it MILLISECONDS at most.
// A task still running then is left to finish on its own; what it returns
// goes nowhere.
template <typename Result>
std::optional<Result> runWithin (std::function<Result()> task, int milliseconds)
{
    auto packaged = std::make_shared<std::packaged_task<Result()>> (std::move (task));
    auto result = packaged->get_future();
    std::thread ([packaged] { (*packaged)(); }).detach();

    if (result.wait_for (std::chrono::milliseconds (milliseconds)) != std::future_status::ready)
        return std::nullopt;

    return result.get();
}
} // namespace

juce::AudioDeviceManager::AudioDeviceSetup prepare (juce::PropertySet& settings, Libjack libjack, int timeoutMilliseconds)
{
    // The wrapper stores an empty value when the device it played was its
    // default rather than a chosen one: that is nothing saved either.
    const auto saved = settings.getXmlValue (savedSetupKey);
    const auto firstStart = saved == nullptr;
    const auto savedForServer = saved != nullptr && saved->getStringAttribute ("deviceType") == "JACK";

    if (! firstStart && ! savedForServer)
    {
        libjack.load (false);
        JackLibrary::silenceErrorOutput();
    }
    else
    {
        const auto graph = runWithin<std::optional<JackLibrary::Graph>> (
            [libjack, firstStart]
            {
                libjack.load (true);
                JackLibrary::silenceErrorOutput();
                return firstStart ? libjack.look() : std::nullopt;
            },
            timeoutMilliseconds);

        if (firstStart && graph.has_value())
            FirstStartDevices::chooseJackWhenRunning (settings, *graph);
    }

    auto defaultDevice = FirstStartDevices::guitarChannels();
    defaultDevice.sampleRate = defaultDeviceRate;
    defaultDevice.bufferSize = defaultDevicePeriod;
    return defaultDevice;
}
} // namespace DevicesAtStart
