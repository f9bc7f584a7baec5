// glintcraft-settings-probe FILE PARAMETER_ID
// Prints one parameter's value from the state the standalone app keeps in its
// settings file ("filterState"), so the scripts that drive the app can see
// what it saved. Exits 1, saying why, when the file, the state or the
// parameter is not there.
#include "state/SavedStateReader.h"

#include <juce_data_structures/juce_data_structures.h>

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: glintcraft-settings-probe SETTINGS_FILE PARAMETER_ID\n";
        return 2;
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (! file.existsAsFile())
    {
        std::cerr << "no settings file " << file.getFullPathName() << "\n";
        return 1;
    }

    juce::PropertiesFile settings (file, juce::PropertiesFile::Options {});
    juce::MemoryBlock block;

    if (! settings.isValidFile())
    {
        std::cerr << "unreadable settings file " << file.getFullPathName() << "\n";
        return 1;
    }

    if (! block.fromBase64Encoding (settings.getValue ("filterState")) || block.isEmpty())
    {
        std::cerr << "no filterState in " << file.getFullPathName() << "\n";
        return 1;
    }

    const auto state = SavedStateReader::read (block.getData(), (int) block.getSize()).xml;
    const auto value = state != nullptr ? SavedStateReader::readParameterValue (*state, argv[2]) : std::nullopt;

    if (! value.has_value())
    {
        std::cerr << "no value of " << argv[2] << " in the saved state\n";
        return 1;
    }

    std::cout << *value << "\n";
    return 0;
}
