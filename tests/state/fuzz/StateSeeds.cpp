#include "PluginProcessor.h"

#include <iostream>

// Writes real saved states into a folder, the fuzzer's seeds: the defaults and
// sounds made the way a person makes them, with the macro, hand-set offsets
// and the A/B switch.
int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: GlintcraftStateSeeds FOLDER\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceServices;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    const char* const ids[] = { "stringAge", "presenceAmount", "attackRestore", "harmonicExcite", "sustainShape",
                                "instrument", "wetDryMix", "monitorMode", "abCompare", "bypass" };

    for (int seed = 0; seed < 16; ++seed)
    {
        GlintcraftAudioProcessor processor;
        juce::Random random (seed);

        for (int step = 0; step < seed * 3; ++step)
            processor.parameters.getParameter (ids[random.nextInt (static_cast<int> (std::size (ids)))])->setValueNotifyingHost (random.nextFloat());

        juce::MemoryBlock state;
        processor.getStateInformation (state);
        folder.getChildFile ("state-" + juce::String (seed).paddedLeft ('0', 2)).replaceWithData (state.getData(), state.getSize());
    }

    std::cout << "16 saved states in " << folder.getFullPathName() << "\n";
    return 0;
}
