#pragma once
// Temporary stand-in until the real look-and-feel is merged.
#include <juce_gui_basics/juce_gui_basics.h>

class GlintcraftLookAndFeel : public juce::LookAndFeel_V4
{
public:
    static void markAsInstrumentButton (juce::Button& b) { b.getProperties().set ("glintcraftInstrumentButton", true); }
    static void markAsFieldValue (juce::Label& l) { l.getProperties().set ("glintcraftFieldValue", true); }
};
