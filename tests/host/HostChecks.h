#pragma once

#include "CheckLog.h"

#include <juce_audio_processors/juce_audio_processors.h>

// What a DAW does to a plug-in, one function per behaviour. Each runs on the
// message thread, starts its own audio and worker threads where a host would,
// and reports to the log.
namespace HostChecks
{
void layouts (juce::AudioPluginInstance& plugin, CheckLog& log);
void ratesBlockSizesAndLayouts (juce::AudioPluginInstance& plugin, CheckLog& log);
void rateChangesAndOversizedBlocks (juce::AudioPluginInstance& plugin, CheckLog& log);
void automationEvery32Samples (juce::AudioPluginInstance& plugin, CheckLog& log);
void parametersFromAnotherThread (juce::AudioPluginInstance& plugin, CheckLog& log);
void stateRoundTrip (juce::AudioPluginInstance& plugin, CheckLog& log);
void stateRestoredFromAnotherThreadWithEditorOpen (juce::AudioPluginInstance& plugin, CheckLog& log);
void macroReachesTheHost (juce::AudioPluginInstance& plugin, CheckLog& log);
void offlineExportKeepsTheHostInformed (juce::AudioPluginInstance& plugin, CheckLog& log);
void editorOpenedAndClosed (juce::AudioPluginInstance& plugin, CheckLog& log);

// Checks that load the plug-in themselves, as often as they need. They run once
// no other instance is left, so that removing the last one unloads the module.
void loadedOpenedClosedAndRemoved (juce::AudioPluginFormatManager& formats, const juce::PluginDescription& description, CheckLog& log);
} // namespace HostChecks
