/*
 * Parses the command line, finds and loads one plug-in bundle in the chosen format, then runs the
 * selected checks, wrapping each in begin and end on one CheckLog. The first table's checks all
 * share the loaded instance. The module checks run after that instance is destroyed and load their
 * own from the same description. The exit code is 0 when no check failed, 1 on a failed check or
 * load error, and 2 from usage. Everything runs inside a callback queued on the message thread at
 * application start.
 */
#include "CheckLog.h"
#include "HostChecks.h"
#include "HostedPlugin.h"

#include <iostream>

namespace
{
// Used when --seed is absent; CheckLog prints it with each failure so a run can be repeated.
constexpr juce::int64 defaultSeed = 20261212;

struct Check
{
    const char* name;
    void (*run) (juce::AudioPluginInstance&, CheckLog&);
    // When true and DISPLAY is unset, the check is recorded as failed without being run.
    bool needsDisplay;
};

// These run in this order on one instance, so each check starts from the layout, preparation and
// parameter values the previous one left.
constexpr Check checks[] = {
    { "layouts", HostChecks::layouts, false },
    { "rates-block-sizes-layouts", HostChecks::ratesBlockSizesAndLayouts, false },
    { "rate-changes-and-oversized-blocks", HostChecks::rateChangesAndOversizedBlocks, false },
    { "automation-every-32-samples", HostChecks::automationEvery32Samples, false },
    { "parameters-from-another-thread", HostChecks::parametersFromAnotherThread, false },
    { "state-round-trip", HostChecks::stateRoundTrip, false },
    { "state-restored-from-another-thread-with-editor-open", HostChecks::stateRestoredFromAnotherThreadWithEditorOpen, true },
    { "macro-reaches-the-host", HostChecks::macroReachesTheHost, false },
    { "offline-export-keeps-the-host-informed", HostChecks::offlineExportKeepsTheHostInformed, false },
    { "editor-opened-and-closed", HostChecks::editorOpenedAndClosed, true },
};

// Checks that load and remove instances of their own, run once the shared one is gone.
struct ModuleCheck
{
    const char* name;
    void (*run) (juce::AudioPluginFormatManager&, const juce::PluginDescription&, CheckLog&);
    bool needsDisplay;
};

constexpr ModuleCheck moduleChecks[] = {
    { "loaded-opened-closed-and-removed", HostChecks::loadedOpenedClosedAndRemoved, true },
};

int usage()
{
    std::cerr << "usage: GlintcraftHostCheck --vst3 BUNDLE | --lv2 BUNDLE [--seed N] [--only CHECK[,CHECK...]]\n"
                 "Loads the plug-in through JUCE's hosting classes and runs every check; the editor checks need a display\n"
                 "(run under xvfb-run on a machine without one).\n";
    return 2;
}

int runHostChecks (const juce::StringArray& args)
{
    // Yields the argument after the option, or an empty string when the option is absent; an
    // option given last reads past the end, which StringArray answers with an empty string.
    const auto valueOf = [&] (const char* option) { return args.indexOf (option) >= 0 ? args[args.indexOf (option) + 1] : juce::String(); };

    const auto vst3 = valueOf ("--vst3"), lv2 = valueOf ("--lv2"), only = valueOf ("--only");
    // Exactly one of --vst3 and --lv2 must be given; both or neither prints usage and returns 2.
    if (vst3.isEmpty() == lv2.isEmpty())
        return usage();

    const auto seed = valueOf ("--seed").isNotEmpty() ? valueOf ("--seed").getLargeIntValue() : defaultSeed;
    const auto format = vst3.isNotEmpty() ? HostedPlugin::Format::vst3 : HostedPlugin::Format::lv2;
    const auto formatName = format == HostedPlugin::Format::vst3 ? "VST3" : "LV2";
    // Relative bundle paths resolve against the working directory, while getChildFile keeps
    // absolute ones as they are.
    const juce::File bundle (juce::File::getCurrentWorkingDirectory().getChildFile (vst3.isNotEmpty() ? vst3 : lv2));

    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());
    formats.addFormat (new juce::LV2PluginFormat());

    juce::String error;
    const auto description = HostedPlugin::find (formats, format, bundle, error);
    // load is tried only when find gave a description; either failure leaves its reason in error
    // and exits with 1 before any check runs.
    auto plugin = description != nullptr ? HostedPlugin::load (formats, *description, error) : nullptr;
    if (plugin == nullptr)
    {
        std::cout << "FAILURE " << formatName << " loading: " << error << "\n    where: " << bundle.getFullPathName() << std::endl;
        return 1;
    }

    std::cout << "Loaded " << plugin->getName() << " (" << formatName << ") from " << bundle.getFullPathName() << ", "
              << plugin->getParameters().size() << " parameters, seed " << seed << std::endl;

    // Only whether DISPLAY is set is tested, not whether the display can be opened.
    const auto hasDisplay = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
    CheckLog log (formatName, seed);
    auto ran = 0;

    const auto run = [&] (const auto& check, const auto& runCheck)
    {
        // Names must match exactly; a check left out neither runs nor counts toward ran.
        if (only.isNotEmpty() && ! juce::StringArray::fromTokens (only, ",", {}).contains (check.name))
            return;

        log.begin (check.name);
        if (check.needsDisplay && ! hasDisplay)
            log.fail ("needs a display for the editor; run under xvfb-run", "environment");
        else
            runCheck();
        // end reports a failure if either the display guard or the check itself called fail.
        log.end();
        ++ran;
    };

    for (const auto& check : checks)
        run (check, [&] { check.run (*plugin, log); });

    // The shared instance is released and destroyed here, so the module checks load and remove
    // instances with no other one alive.
    plugin->releaseResources();
    plugin.reset();

    for (const auto& check : moduleChecks)
        run (check, [&] { check.run (formats, *description, log); });

    // An --only list that matched no name prints usage and returns 2, so a misspelt check name
    // cannot look like a pass.
    if (ran == 0)
        return usage();

    std::cout << formatName << " host checks: " << log.getPassedChecks() << " passed, " << log.getFailedChecks() << " failed" << std::endl;
    return log.getFailedChecks() == 0 ? 0 : 1;
}

// An application, as a DAW is: JUCE then sets up X11 for several threads and
// installs its X error handlers, which a plain console program does not get.
// The checks run on the message thread once the loop has started.
class HostCheckApplication : public juce::JUCEApplicationBase
{
public:
    const juce::String getApplicationName() override { return "GlintcraftHostCheck"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        // Queued so the checks start once the message loop turns, which several checks need; the
        // value stored here becomes the process exit code, and quit ends the loop.
        juce::MessageManager::callAsync ([this]
                                         {
                                             setApplicationReturnValue (runHostChecks (getCommandLineParameterArray()));
                                             quit();
                                         });
    }

    void shutdown() override {}
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override { quit(); }
    void suspended() override {}
    void resumed() override {}
    void unhandledException (const std::exception*, const juce::String&, int) override {}
};
} // namespace

START_JUCE_APPLICATION (HostCheckApplication)
