#include "PluginProcessor.h"
#include "state/SavedStateReader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// libFuzzer target for setStateInformation. Every input is restored into a
// processor that starts from the same sound state, so a report replays from its
// input file alone. Besides crashes and sanitizer reports, it stops on:
// a value out of range or not finite, an input that is not a state but changed
// something, and an accepted state that does not write itself back byte for byte.
namespace
{
struct Target
{
    juce::ScopedJuceInitialiser_GUI juceServices; // the parameter state runs a timer
    GlintcraftAudioProcessor processor;
    juce::MemoryBlock startingState;

    Target()
    {
        // A used sound: offsets set by hand, B differing from A.
        for (const auto& [id, value] : { std::pair { "presenceAmount", 0.8f }, { "sustainShape", 0.1f }, { "abCompare", 1.0f },
                                         { "stringAge", 0.3f }, { "wetDryMix", 0.4f } })
            processor.parameters.getParameter (id)->setValueNotifyingHost (value);

        processor.getStateInformation (startingState);
    }
};

Target& target()
{
    static Target instance;
    return instance;
}

[[noreturn]] void stop (const char* why)
{
    std::fprintf (stderr, "state fuzzer: %s\n", why);
    std::abort();
}

bool inRange (float value, float minimum, float maximum)
{
    return std::isfinite (value) && value >= minimum && value <= maximum;
}

bool everyValueIsSane (const GlintcraftAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto& ranged = dynamic_cast<const juce::RangedAudioParameter&> (*parameter);
        const auto& range = ranged.getNormalisableRange();
        const auto plain = processor.parameters.getRawParameterValue (ranged.getParameterID())->load();

        if (! inRange (plain, range.start, range.end) || ! inRange (parameter->getValue(), 0.0f, 1.0f))
            return false;
    }

    for (auto control : { MacroLink::presenceLink, MacroLink::attackLink,
                          MacroLink::harmonicLink, MacroLink::sustainLink })
        if (! inRange (processor.getLinkedOffset (control), -1.0f, 1.0f))
            return false;

    for (const auto& snapshot : { processor.getSnapshotA(), processor.getSnapshotB() })
        for (const auto field : { snapshot.stringAge, snapshot.instrument, snapshot.presence, snapshot.attack,
                                  snapshot.harmonic, snapshot.sustain, snapshot.wetDry / 100.0f })
            if (! inRange (field, 0.0f, 1.0f))
                return false;

    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > static_cast<std::size_t> (std::numeric_limits<int>::max()))
        return -1;

    auto& [juceServices, processor, startingState] = target();
    processor.setStateInformation (startingState.getData(), static_cast<int> (startingState.getSize()));

    processor.setStateInformation (data, static_cast<int> (size));

    if (! everyValueIsSane (processor))
        stop ("a value is out of range or not finite after the restore");

    juce::MemoryBlock written;
    processor.getStateInformation (written);

    const auto accepted = SavedStateReader::read (data, static_cast<int> (size)).xml != nullptr;

    if (! accepted)
    {
        if (written != startingState)
            stop ("an input that is not a state changed the processor");
        return 0;
    }

    // What a host does next: save the project and open it again.
    processor.setStateInformation (written.getData(), static_cast<int> (written.getSize()));
    juce::MemoryBlock rewritten;
    processor.getStateInformation (rewritten);

    if (rewritten != written)
        stop ("a restored state does not write itself back byte for byte");

    return 0;
}
