// Opens the editor in a desktop window, plays silence or plucked strings through
// its processor in real time, and reports the CPU time the process, its audio
// thread and the X server used over a fixed span, as % of one core, and how
// often a second the message thread was woken. Then, as a host would from a
// thread of its own, it switches the instrument to bass, and reports how long
// the window took to paint the switched selector.
//
//   glintcraft-bench-gui idle|playing WIDTHxHEIGHT [--seconds S] [--warm-up S] [--x-server-pid PID]
//                        [--most-wake-ups N]
//
// Prints one row of a Markdown table; scripts/bench-gui prints the header. A
// line starting "bench-gui:" on the error stream, and a non-zero status, say
// that the window was woken more than N times a second or did not show the
// switch within five seconds.

#include "AudioFeeder.h"
#include "params/ParameterIDs.h"
#include "ProcStats.h"
#include "PluckSignal.h"
#include "PluginProcessor.h"

#include <iostream>
#include <memory>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;
constexpr int signalSeconds = 10; // looped

struct Options
{
    bool playing = false;
    int width = 820, height = 626;
    double seconds = 20.0;
    double warmUpSeconds = 3.0;
    pid_t xServerPid = 0;
    int mostWakeUps = 0; // no limit
};

bool parse (const juce::StringArray& args, Options& options)
{
    if (args.size() < 2 || (args[0] != "idle" && args[0] != "playing"))
        return false;

    options.playing = args[0] == "playing";
    options.width = args[1].upToFirstOccurrenceOf ("x", false, false).getIntValue();
    options.height = args[1].fromFirstOccurrenceOf ("x", false, false).getIntValue();

    for (int i = 2; i + 1 < args.size(); i += 2)
    {
        if (args[i] == "--seconds")
            options.seconds = args[i + 1].getDoubleValue();
        else if (args[i] == "--warm-up")
            options.warmUpSeconds = args[i + 1].getDoubleValue();
        else if (args[i] == "--x-server-pid")
            options.xServerPid = args[i + 1].getIntValue();
        else if (args[i] == "--most-wake-ups")
            options.mostWakeUps = args[i + 1].getIntValue();
        else
            return false;
    }

    return options.width > 0 && options.height > 0 && options.seconds > 0.0 && (args.size() % 2) == 0;
}

juce::AudioBuffer<float> signalFor (const Options& options)
{
    if (options.playing)
        return PluckSignal::generate (sampleRate, numChannels, signalSeconds * (int) sampleRate);

    juce::AudioBuffer<float> silence (numChannels, blockSize);
    silence.clear();
    return silence;
}

// The editor in a window of its own, as the standalone app shows it. It can
// tell when a frame it paints first shows a given state of the editor.
class BenchWindow : public juce::DocumentWindow
{
public:
    explicit BenchWindow (juce::AudioProcessorEditor& editor)
        : DocumentWindow ("Glintcraft", juce::Colours::black, juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar (true);
        setContentNonOwned (&editor, true);
        setTopLeftPosition (0, 0);
        setVisible (true);
    }

    void closeButtonPressed() override { juce::JUCEApplication::quit(); }

    // Called once, from the first paint after which shown() holds.
    void whenPainted (std::function<bool()> shown, std::function<void()> then)
    {
        awaitedState = std::move (shown);
        onPainted = std::move (then);
    }

    void paintOverChildren (juce::Graphics&) override
    {
        if (awaitedState && awaitedState())
        {
            awaitedState = nullptr;
            onPainted();
        }
    }

private:
    std::function<bool()> awaitedState;
    std::function<void()> onPainted;
};

// The button with this caption, in whichever of the editor's panels it sits.
juce::Button* findButton (juce::Component& parent, const juce::String& caption)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == caption)
            return button;

        if (auto* inside = findButton (*child, caption))
            return inside;
    }

    return nullptr;
}

struct CpuReading
{
    double process = 0.0, audioThread = 0.0, xServer = 0.0, wallSeconds = 0.0;
    long long messageThreadWakeUps = 0;

    // The message thread is the process's first thread, whose id is the process id.
    static CpuReading now (pid_t audioThreadId, pid_t xServerPid)
    {
        return { ProcStats::cpuSecondsOfProcess (getpid()), ProcStats::cpuSecondsOfThread (getpid(), audioThreadId),
                 xServerPid > 0 ? ProcStats::cpuSecondsOfProcess (xServerPid) : 0.0,
                 juce::Time::getMillisecondCounterHiRes() / 1000.0,
                 ProcStats::wakeUpsOfThread (getpid(), getpid()) };
    }
};

juce::String percentOfCore (double cpuSeconds, double wallSeconds)
{
    return juce::String (100.0 * cpuSeconds / wallSeconds, 2);
}

// A JUCE application, as the standalone app is: JUCE sets up the X connection
// for threads and its error handling only for one.
class BenchGuiApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "glintcraft-bench-gui"; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        if (! parse (getCommandLineParameterArray(), options))
        {
            std::cerr << "usage: glintcraft-bench-gui idle|playing WIDTHxHEIGHT [--seconds S] [--warm-up S] [--x-server-pid PID]\n";
            finish (2);
            return;
        }

        processor.setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        editor.reset (processor.createEditorIfNeeded());
        editor->setSize (options.width, options.height);

        if (editor->getWidth() != options.width || editor->getHeight() != options.height)
        {
            std::cerr << "the editor does not take the size " << options.width << " x " << options.height << "\n";
            finish (2);
            return;
        }

        window = std::make_unique<BenchWindow> (*editor);
        feeder = std::make_unique<AudioFeeder> (processor, signalFor (options), sampleRate, blockSize);

        // The first paints, font loading and the meters' first second are not what is measured.
        juce::Timer::callAfterDelay ((int) (options.warmUpSeconds * 1000.0), [this]
        {
            start = CpuReading::now (feeder->threadId(), options.xServerPid);
            juce::Timer::callAfterDelay ((int) (options.seconds * 1000.0), [this] { report(); });
        });
    }

    void shutdown() override
    {
        window.reset();

        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());

        editor.reset();
        feeder.reset();
        processor.releaseResources();
    }

private:
    void report()
    {
        const auto end = CpuReading::now (feeder->threadId(), options.xServerPid);
        const auto wall = end.wallSeconds - start.wallSeconds;
        const auto process = end.process - start.process;
        const auto audio = end.audioThread - start.audioThread;
        const auto wakeUps = juce::roundToInt ((double) (end.messageThreadWakeUps - start.messageThreadWakeUps) / wall);

        row << "| " << (options.playing ? "playing" : "idle") << " | "
            << options.width << " x " << options.height << " | "
            << percentOfCore (process, wall) << " | "
            << percentOfCore (audio, wall) << " | "
            << percentOfCore (process - audio, wall) << " | "
            << (options.xServerPid > 0 ? percentOfCore (end.xServer - start.xServer, wall) : juce::String ("-")) << " | "
            << wakeUps << " | ";

        if (options.mostWakeUps > 0 && wakeUps > options.mostWakeUps)
        {
            complaints << "bench-gui: the message thread was woken " << wakeUps << " times a second, more than "
                       << options.mostWakeUps << "\n";
        }

        switchInstrumentAsAHost();
    }

    // The selectors have no attachment: only the editor's own tick shows the
    // switch, so this measures how late a tick and then a frame come.
    void switchInstrumentAsAHost()
    {
        auto* bass = findButton (*editor, "BASS");

        if (bass == nullptr)
        {
            complaints << "bench-gui: the editor has no BASS button\n";
            printAndFinish();
            return;
        }

        window->whenPainted ([bass] { return bass->getToggleState(); }, [this]
        {
            row << juce::String (juce::Time::getMillisecondCounterHiRes() - switchedAt, 1);
            printAndFinish();
        });

        juce::Timer::callAfterDelay (5000, [this]
        {
            if (! finished)
            {
                row << "never";
                complaints << "bench-gui: the window did not show the host's switch within five seconds\n";
                printAndFinish();
            }
        });

        std::thread host ([this]
        {
            auto* instrument = processor.parameters.getParameter (ParameterIDs::instrument);
            switchedAt = juce::Time::getMillisecondCounterHiRes();
            instrument->setValueNotifyingHost (1.0f);
        });
        host.join();
    }

    void printAndFinish()
    {
        finished = true;
        std::cout << row.str() << " |" << std::endl;
        std::cerr << complaints.str();
        finish (complaints.str().empty() ? 0 : 1);
    }

    void finish (int status)
    {
        setApplicationReturnValue (status);
        quit();
    }

    Options options;
    GlintcraftAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<BenchWindow> window;
    std::unique_ptr<AudioFeeder> feeder;
    CpuReading start;
    std::ostringstream row, complaints;
    double switchedAt = 0.0;
    bool finished = false;
};

juce::JUCEApplicationBase* createApplication()
{
    return new BenchGuiApplication();
}
} // namespace

// What START_JUCE_APPLICATION expands to; that macro is refused in code built
// with the plug-in's definitions.
int main (int argc, char** argv)
{
    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}

