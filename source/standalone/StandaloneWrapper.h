#pragma once

// JUCE's standalone wrapper classes (StandalonePluginHolder and
// StandaloneFilterWindow), which the app reuses as they are.
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>
