// glintcraft-live-probe: what the live tests and scripts/bench-live need
// around the running app.
//
//   signal OUT.wav --channels N --seconds S [--lead SECONDS] [--rate HZ]
//       the benchmarks' plucked strings at 48 kHz (or HZ), as 32-bit float
//       WAV, after SECONDS of silence
//   settings FILE [--state STATE]
//       a settings file as the app writes it: the input unmuted, STATE's bytes
//       as the sound, no device setup (so the app makes its first-start choice)
//   take --play IN.wav --into PORT[,PORT] [--record PORT[,PORT]] [--expect REF.wav]
//        [--delay N | --find-delay] [--seconds S] [--loop] [--settle S] [--name CHECK]
//        [--kept-playing] [--report] [--onsets] [--save RECORDING.wav]
//       plays IN into the ports (each fed by the player alone) from one cycle
//       on, records the other ports on the same clock, and checks the result:
//       equal to REF bit for bit after the graph's delay, or finite and still
//       sounding at the end (--kept-playing); --report prints JACK's DSP load
//       and the xruns seen; --onsets prints, for each recorded port, the
//       first frame that is not silent ("onset PORT FRAME"), and the graph's
//       period as the player last saw it ("period FRAMES"): recording the
//       player's own port beside the app's output gives the frames the app
//       adds
//   through --seconds S
//       a plain pass-through client, "glintcraft-through"
//   decoy --seconds S [--name NAME]
//       an application's client ("glintcraft-decoy"): two audio outputs, an
//       audio input and a MIDI output, for S seconds or until the server goes
//
// Exit status: 0 passed, 1 the check failed, 2 bad use or no server,
// 3 the check failed and the clients saw an xrun (the take may be tried
// again), 4 the server went away during the take.
#include "JackClients.h"
#include "PluckSignal.h"
#include "TakeCheck.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;

enum ExitStatus
{
    passed = 0,
    failed = 1,
    unusable = 2,
    failedAfterXrun = 3,
    serverGone = 4
};

void sleepSeconds (double seconds)
{
    std::this_thread::sleep_for (std::chrono::duration<double> (seconds));
}

// The argument after OPTION ("--seconds 2"), or an empty string.
juce::String valueOf (const juce::ArgumentList& args, const juce::String& option)
{
    for (int i = 0; i + 1 < args.size(); ++i)
        if (args[i].text == option)
            return args[i + 1].text;

    return {};
}

juce::File fileArgument (const juce::ArgumentList& args, const juce::String& option)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (valueOf (args, option));
}

std::optional<TakeCheck::Channels> readWav (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return std::nullopt;

    juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);

    TakeCheck::Channels channels;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        channels.emplace_back (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + buffer.getNumSamples());
    return channels;
}

bool writeWav (const juce::File& file, const TakeCheck::Channels& channels, double rate = sampleRate)
{
    juce::AudioBuffer<float> buffer (static_cast<int> (channels.size()), static_cast<int> (channels.front().size()));
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        std::copy (channels[static_cast<std::size_t> (ch)].begin(), channels[static_cast<std::size_t> (ch)].end(),
                   buffer.getWritePointer (ch));

    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        stream != nullptr ? wav.createWriterFor (stream.get(), rate, static_cast<unsigned int> (buffer.getNumChannels()), 32, {}, 0)
                          : nullptr);
    if (writer == nullptr)
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return false;
    }

    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

int writeSignal (const juce::ArgumentList& args)
{
    const auto channels = valueOf (args, "--channels").getIntValue();
    const auto seconds = valueOf (args, "--seconds").getDoubleValue();
    const auto rate = args.containsOption ("--rate") ? valueOf (args, "--rate").getDoubleValue() : sampleRate;
    const auto lead = static_cast<std::size_t> (juce::roundToInt (valueOf (args, "--lead").getDoubleValue() * rate));
    const auto signal = PluckSignal::generate (rate, juce::jmax (1, channels), juce::roundToInt (seconds * rate));

    TakeCheck::Channels samples;
    for (int ch = 0; ch < signal.getNumChannels(); ++ch)
    {
        samples.emplace_back (lead, 0.0f);
        samples.back().insert (samples.back().end(), signal.getReadPointer (ch), signal.getReadPointer (ch) + signal.getNumSamples());
    }

    return writeWav (juce::File::getCurrentWorkingDirectory().getChildFile (args[1].text), samples, rate) ? passed : unusable;
}

int writeSettings (const juce::ArgumentList& args)
{
    juce::PropertiesFile settings (juce::File::getCurrentWorkingDirectory().getChildFile (args[1].text), juce::PropertiesFile::Options {});

    if (args.containsOption ("--state"))
    {
        juce::MemoryBlock state;
        if (! fileArgument (args, "--state").loadFileAsData (state) || state.isEmpty())
        {
            std::cerr << "cannot read the state file\n";
            return unusable;
        }

        settings.setValue ("filterState", state.toBase64Encoding());
    }

    settings.setValue ("shouldMuteInput", false);
    return settings.save() ? passed : unusable;
}

juce::StringArray portList (const juce::ArgumentList& args, const juce::String& option)
{
    return args.containsOption (option) ? juce::StringArray::fromTokens (valueOf (args, option), ",", {})
                                        : juce::StringArray {};
}

struct LoadReport
{
    double sum = 0.0, peak = 0.0;
    int count = 0;

    void add (float load)
    {
        sum += static_cast<double> (load);
        peak = juce::jmax (peak, static_cast<double> (load));
        ++count;
    }
};

int take (const juce::ArgumentList& args)
{
    const auto name = args.containsOption ("--name") ? valueOf (args, "--name") : juce::String ("take");
    const auto signal = readWav (fileArgument (args, "--play"));
    const auto into = portList (args, "--into");
    const auto recordFrom = portList (args, "--record");
    const auto loop = args.containsOption ("--loop");

    if (! signal.has_value() || into.isEmpty())
    {
        std::cerr << name << ": nothing to play (--play, --into)\n";
        return unusable;
    }

    std::optional<TakeCheck::Channels> expected;
    if (args.containsOption ("--expect"))
    {
        expected = readWav (fileArgument (args, "--expect"));
        if (! expected.has_value())
        {
            std::cerr << name << ": cannot read the expected output\n";
            return unusable;
        }
    }

    // The player has a port for each destination, each playing the signal's
    // channel of the same number (or its last one).
    TakeCheck::Channels playing;
    for (int i = 0; i < into.size(); ++i)
        playing.push_back ((*signal)[std::min (static_cast<std::size_t> (i), signal->size() - 1)]);

    TakeClock clock;
    Player player (playing, loop, clock);
    if (! player.isOpen())
    {
        std::cerr << name << ": no JACK server\n";
        return unusable;
    }

    // The server's rate, which the signal and the expected output share.
    const auto serverRate = static_cast<double> (jack_get_sample_rate (player.get()));
    const auto period = static_cast<std::size_t> (jack_get_buffer_size (player.get()));
    const auto maximumDelay = 4 * period;
    const auto seconds = valueOf (args, "--seconds").getDoubleValue();
    const auto length = expected.has_value() ? expected->front().size() + maximumDelay
                        : seconds > 0.0      ? static_cast<std::size_t> (seconds * serverRate)
                                             : signal->front().size();

    std::unique_ptr<Recorder> recorder;
    if (! recordFrom.isEmpty())
        recorder = std::make_unique<Recorder> (recordFrom.size(), length, clock);

    if (! player.activate() || (recorder != nullptr && ! recorder->activate()))
    {
        std::cerr << name << ": cannot activate the clients\n";
        return unusable;
    }

    for (int i = 0; i < into.size(); ++i)
    {
        if (! player.connectAlone (player.portName (false, i), into[i].toStdString()))
        {
            std::cerr << name << ": cannot connect to " << into[i] << "\n";
            return unusable;
        }
    }

    for (int i = 0; recorder != nullptr && i < recordFrom.size(); ++i)
    {
        if (! recorder->connect (recordFrom[i].toStdString(), recorder->portName (true, i)))
        {
            std::cerr << name << ": cannot record " << recordFrom[i] << "\n";
            return unusable;
        }
    }

    // A new connection makes the app start its audio again, which prepares the
    // processor afresh on its message thread: the take starts after that.
    sleepSeconds (args.containsOption ("--settle") ? valueOf (args, "--settle").getDoubleValue() : 1.0);

    const auto xrunsBefore = player.xruns() + (recorder != nullptr ? recorder->xruns() : 0);
    clock.armed = true;

    LoadReport load;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto duration = (recorder != nullptr ? static_cast<double> (length) / serverRate : seconds) * 1000.0;

    while (! player.serverGone())
    {
        sleepSeconds (0.1);
        load.add (jack_cpu_load (player.get()));

        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;
        if (recorder != nullptr ? recorder->isFull() : elapsed >= duration)
            break;

        // A take that cannot fill its recording in twice its length plus
        // ten seconds never will: the graph stopped carrying it.
        if (elapsed > 2.0 * duration + 10000.0)
        {
            std::cerr << name << ": the recording stopped filling\n";
            return failed;
        }
    }

    if (player.serverGone())
    {
        std::cerr << name << ": the JACK server went away\n";
        return serverGone;
    }

    const auto xruns = player.xruns() + (recorder != nullptr ? recorder->xruns() : 0) - xrunsBefore;

    if (args.containsOption ("--report"))
        std::cout << "dsp-load-mean " << (load.count > 0 ? load.sum / load.count : 0.0) << " dsp-load-peak " << load.peak
                  << " xruns " << xruns << std::endl;

    if (args.containsOption ("--onsets"))
        std::cout << "period " << jack_get_buffer_size (player.get()) << std::endl;

    if (recorder != nullptr && args.containsOption ("--onsets"))
    {
        for (int i = 0; i < recordFrom.size(); ++i)
        {
            const auto& samples = recorder->recording()[static_cast<std::size_t> (i)];
            const auto onset = std::find_if (samples.begin(), samples.end(), [] (float x) { return x != 0.0f; });
            std::cout << "onset " << recordFrom[i] << " "
                      << (onset != samples.end() ? std::to_string (onset - samples.begin()) : std::string ("none")) << std::endl;
        }
    }

    if (recorder == nullptr)
        return passed;

    if (args.containsOption ("--save"))
        writeWav (fileArgument (args, "--save"), recorder->recording(), serverRate);

    std::optional<std::string> problem;
    if (expected.has_value())
    {
        auto delay = static_cast<std::size_t> (valueOf (args, "--delay").getIntValue());
        if (args.containsOption ("--find-delay"))
        {
            if (const auto found = TakeCheck::findDelay (recorder->recording(), *expected, maximumDelay))
                delay = *found;
            std::cout << "graph delay " << delay << std::endl;
        }

        problem = TakeCheck::compare (name.toStdString(), recorder->recording(), *expected, delay, serverRate);
    }

    if (! problem.has_value() && args.containsOption ("--kept-playing"))
        problem = TakeCheck::checkKeptPlaying (name.toStdString(), recorder->recording(), static_cast<std::size_t> (serverRate / 2),
                                               serverRate);

    if (! problem.has_value())
        return passed;

    std::cout << "FAIL: " << *problem << " (xruns seen by the clients: " << xruns << ")" << std::endl;
    return xruns > 0 ? failedAfterXrun : failed;
}

int passThrough (const juce::ArgumentList& args)
{
    PassThrough through (2);
    if (! through.isOpen() || ! through.activate())
    {
        std::cerr << "no JACK server\n";
        return unusable;
    }

    const auto seconds = valueOf (args, "--seconds").getDoubleValue();
    const auto started = juce::Time::getMillisecondCounterHiRes();
    while (! through.serverGone() && juce::Time::getMillisecondCounterHiRes() - started < seconds * 1000.0)
        sleepSeconds (0.1);

    return passed;
}
int decoy (const juce::ArgumentList& args)
{
    Decoy client (args.containsOption ("--name") ? valueOf (args, "--name").toStdString() : std::string ("glintcraft-decoy"));
    if (! client.isOpen() || ! client.activate())
    {
        std::cerr << "no JACK server\n";
        return unusable;
    }

    const auto seconds = valueOf (args, "--seconds").getDoubleValue();
    const auto started = juce::Time::getMillisecondCounterHiRes();
    while (! client.serverGone() && juce::Time::getMillisecondCounterHiRes() - started < seconds * 1000.0)
        sleepSeconds (0.1);

    return passed;
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ArgumentList args (argc, argv);
    const auto command = args.size() > 0 ? args[0].text : juce::String();

    if (command == "signal" && args.size() > 1)
        return writeSignal (args);
    if (command == "settings" && args.size() > 1)
        return writeSettings (args);
    if (command == "take")
        return take (args);
    if (command == "through")
        return passThrough (args);
    if (command == "decoy")
        return decoy (args);

    std::cerr << "usage: glintcraft-live-probe signal|settings|take|through|decoy ... (see the source's head)\n";
    return unusable;
}
