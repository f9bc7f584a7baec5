/*
 * Builds the ten parameters in the order hosts index them, each keyed by its ParameterIDs string
 * and the shared version hint. Their defaults match SoundSnapshot's, so a fresh A/B setting equals
 * a fresh state.
 */
#include "ParameterLayout.h"

#include "ParameterIDs.h"

namespace ParameterLayout
{
juce::AudioProcessorValueTreeState::ParameterLayout create()
{
    using namespace juce;
    namespace IDs = ParameterIDs;
    // Every ID gets the same version hint.
    const auto id = [] (const char* name) { return ParameterID { name, IDs::versionHint }; };
    const NormalisableRange<float> unitRange { 0.0f, 1.0f };

    std::vector<std::unique_ptr<RangedAudioParameter>> params;
    // Marked meta because String Age moves the four linked controls through MacroLink.
    params.push_back (std::make_unique<AudioParameterFloat> (id (IDs::stringAge), "String Age", unitRange, 0.5f,
                                                             AudioParameterFloatAttributes().withMeta (true)));
    params.push_back (std::make_unique<AudioParameterChoice> (id (IDs::instrument), "Instrument", StringArray { "Guitar", "Bass" }, 0));
    params.push_back (std::make_unique<AudioParameterFloat> (id (IDs::presenceAmount), "Spark", unitRange, 0.5f));
    params.push_back (std::make_unique<AudioParameterFloat> (id (IDs::attackRestore), "Bite", unitRange, 0.5f));
    params.push_back (std::make_unique<AudioParameterFloat> (id (IDs::harmonicExcite), "Shimmer", unitRange, 0.5f));
    params.push_back (std::make_unique<AudioParameterFloat> (id (IDs::sustainShape), "Bloom", unitRange, 0.5f));
    // Plain range 0 to 100 with a percent label, unlike the 0..1 controls. Its default of 100 is
    // SoundSnapshot's wetDry default.
    params.push_back (std::make_unique<AudioParameterFloat> (id (IDs::wetDryMix), "Wet/Dry Mix", NormalisableRange<float> { 0.0f, 100.0f }, 100.0f,
                                                             AudioParameterFloatAttributes().withLabel ("%")));
    params.push_back (std::make_unique<AudioParameterChoice> (id (IDs::monitorMode), "Monitor Mode", StringArray { "Normal", "Delta" }, 0));
    // Also meta, because switching A/B writes the other sound parameters.
    params.push_back (std::make_unique<AudioParameterBool> (id (IDs::abCompare), "A/B Compare", false,
                                                            AudioParameterBoolAttributes().withMeta (true)));
    params.push_back (std::make_unique<AudioParameterBool> (id (IDs::bypass), "Bypass", false));

    // The parameters are taken in vector order, which becomes each one's index.
    return { params.begin(), params.end() };
}
} // namespace ParameterLayout
