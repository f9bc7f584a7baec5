/*
 * Each test works in a fresh temporary folder: it writes input audio or state files there, starts
 * the tool as a child process and inspects its exit code, its combined text output and the files
 * it leaves. Successful renders are read back and compared bit for bit with renderDirectly, which
 * applies state, settings and block size to a processor in this process in the same order.
 * Refusals are checked for their exact exit code, their message prefix and an unchanged folder
 * listing. The interruption, terminal and full-disk tests drive the tool through a shell, script
 * and unshare, and the last two skip themselves where their tool or root is absent.
 */
#include "params/ParameterIDs.h"
#include "ProcessorFixture.h"
#include "TestSignals.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <unistd.h>

// Runs the built glintcraft-render program as a user would and holds its output
// against the processor run directly in this process.
namespace
{
namespace IDs = ParameterIDs;

// The exit codes the tool is expected to return: 1 when a file cannot be read, written or used, 2
// when the command line itself is wrong.
constexpr int exitFileError = 1;
constexpr int exitUsageError = 2;

struct Run
{
    // Stays -1 when the process cannot be started, so any check for exit code 0 fails with empty
    // output.
    int exitCode = -1;
    juce::String output;    // stdout and stderr together
};

Run runTool (const juce::StringArray& arguments)
{
    // The tool's path comes from GLINTCRAFT_RENDER_TOOL; the test's own arguments follow it.
    juce::StringArray command { GLINTCRAFT_RENDER_TOOL };
    command.addArray (arguments);

    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {};

    Run run;
    // All output is read before waiting, so a tool that fills the pipe is not left blocked; the
    // wait is then capped at 60 s.
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    run.exitCode = static_cast<int> (process.getExitCode());
    return run;
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // The file is deleted first because tests reuse names like in.wav across cases and the output
    // stream would otherwise write after the old contents.
    file.deleteFile();
    auto stream = file.createOutputStream();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (audio.getNumChannels()), 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    // The writer now owns the stream; releasing only after the null check leaves a failed open's
    // stream to the unique_ptr.
    stream.release();
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

struct WavContents
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    unsigned int bitsPerSample = 0;
    bool isFloat = false;
};

WavContents readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    WavContents contents;
    // When no reader can be made the result has no channels and a rate of 0, so the comparisons
    // that follow fail instead of crashing.
    if (reader == nullptr)
        return contents;

    contents.audio.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&contents.audio, 0, contents.audio.getNumSamples(), 0, true, true);
    contents.sampleRate = reader->sampleRate;
    contents.bitsPerSample = reader->bitsPerSample;
    contents.isFloat = reader->usesFloatingPointData;
    return contents;
}

juce::AudioBuffer<float> plucks (int numChannels, double sampleRate, double seconds)
{
    juce::AudioBuffer<float> audio (numChannels, static_cast<int> (sampleRate * seconds));
    // The fixed seed 7 gives the tool and renderDirectly the same input from the same call.
    TestSignals::fillPlucks (audio, sampleRate, 7);
    return audio;
}

void useChannelCount (GlintcraftAudioProcessor& processor, int numChannels)
{
    // Any count other than 1 gets stereo; the layout must match the input so the processor handles
    // every channel.
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor.setBusesLayout (layout);
}

struct Setting
{
    const char* id;
    // A plain value in the parameter's own units, converted to normalised only inside
    // setPlainValue.
    float value;
};

// What the program should do, done in this process: state, settings, prepare, blocks.
juce::AudioBuffer<float> renderDirectly (const juce::AudioBuffer<float>& input, double sampleRate, int blockSize,
                                         const std::vector<Setting>& settings, const juce::MemoryBlock* state = nullptr)
{
    GlintcraftAudioProcessor processor;
    useChannelCount (processor, input.getNumChannels());

    // The state goes in before the settings so each setting overrides the stored value, as --set
    // must after --state.
    if (state != nullptr)
        processor.setStateInformation (state->getData(), static_cast<int> (state->getSize()));

    for (const auto& setting : settings)
        setPlainValue (processor, setting.id, setting.value);

    // Prepared after all values are in place, so the first block already plays them.
    processor.prepareToPlay (sampleRate, blockSize);

    // A copy of the input that is processed in place.
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        // The last block is what remains: 1.3 s at 44.1 kHz is 57,330 samples, which at block 300
        // gives 191 full blocks and one of 30.
        const auto length = juce::jmin (blockSize, output.getNumSamples() - start);
        // Refers to output's memory at offset start without copying, so processBlock writes the
        // result straight into output.
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
        processor.processBlock (block, midi);
    }

    return output;
}

juce::StringArray setArguments (const std::vector<Setting>& settings)
{
    juce::StringArray arguments;
    for (const auto& setting : settings)
        arguments.addArray ({ "--set", juce::String (setting.id) + "=" + juce::String (setting.value) });
    return arguments;
}

class RenderTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Used only as a unique name: the directory is created under it and removed with
        // everything in it after each test.
        folder = juce::File::createTempFile ("glintcraft-render-test");
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    juce::StringArray filesInFolder() const
    {
        juce::StringArray names;
        // The first pass skips hidden entries and the second adds names starting with a dot, so a
        // hidden temporary file left by the tool still shows up.
        for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false))
            names.add (entry.getFileName());
        for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, ".*"))
            names.addIfNotAlreadyThere (entry.getFileName());
        // A fixed order lets two listings be compared with EXPECT_EQ.
        names.sort (false);
        return names;
    }

    juce::File folder;
};
} // namespace

TEST_F (RenderTool, WritesWhatTheProcessorProducesSampleForSample)
{
    struct Case
    {
        int numChannels;
        double sampleRate;
        int blockSize;
        std::vector<Setting> settings;
    };

    // Cases vary channel count, rate, block size and settings; at 22,050 Hz, 1.3 s is 28,665
    // samples, so block 4096 gives six full blocks and one of 4,089.
    const std::vector<Case> cases {
        { 2, 48000.0, 512, {} },
        { 1, 44100.0, 300, { { IDs::presenceAmount, 0.7f }, { IDs::stringAge, 0.8f } } },
        { 2, 96000.0, 32, { { IDs::instrument, 1.0f }, { IDs::wetDryMix, 40.0f }, { IDs::sustainShape, 1.0f } } },
        { 1, 22050.0, 4096, { { IDs::monitorMode, 1.0f }, { IDs::attackRestore, 0.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.numChannels) + " channel(s), " + juce::String (c.sampleRate) + " Hz, block " + juce::String (c.blockSize));

        // Not a whole number of blocks: the last block is shorter.
        const auto input = plucks (c.numChannels, c.sampleRate, 1.3);
        writeWav (file ("in.wav"), input, c.sampleRate);

        auto arguments = setArguments (c.settings);
        arguments.addArray ({ "--block", juce::String (c.blockSize), file ("in.wav").getFullPathName(), file ("out.wav").getFullPathName() });
        const auto run = runTool (arguments);
        // ASSERT ends the whole test, leaving the later cases unrun, since without a render there
        // is nothing to compare.
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto rendered = readWav (file ("out.wav"));
        EXPECT_EQ (rendered.sampleRate, c.sampleRate);
        EXPECT_EQ (rendered.bitsPerSample, 32u);
        EXPECT_TRUE (rendered.isFloat);
        // The reference uses the same block size, since processing in different blocks need not
        // give the same bits.
        EXPECT_TRUE (TestSignals::bitIdentical (rendered.audio, renderDirectly (input, c.sampleRate, c.blockSize, c.settings)));

        // Peaks over all channels, in dB to one decimal, as the summary line is expected to print
        // them.
        const auto inputPeak = juce::String (juce::Decibels::gainToDecibels (input.getMagnitude (0, input.getNumSamples())), 1);
        const auto outputPeak = juce::String (juce::Decibels::gainToDecibels (rendered.audio.getMagnitude (0, rendered.audio.getNumSamples())), 1);
        EXPECT_TRUE (run.output.contains ("Rendered 1.3 s of audio")) << run.output;
        EXPECT_TRUE (run.output.contains ("peak in " + inputPeak + " dBFS, out " + outputPeak + " dBFS")) << run.output;
        EXPECT_TRUE (run.output.contains ("x real time")) << run.output;
    }
}

// The bounds of the rates it takes are rates it renders.
TEST_F (RenderTool, RendersAtTheLowestAndTheHighestRate)
{
    // 0.05 s is 400 samples at the lowest rate and 38,400 at the highest.
    for (const auto rate : { 8000.0, 768000.0 })
    {
        SCOPED_TRACE (juce::String (rate) + " Hz");
        const auto input = plucks (1, rate, 0.05);
        writeWav (file ("in.wav"), input, rate);

        const auto run = runTool ({ file ("in.wav").getFullPathName(), file ("out.wav").getFullPathName() });
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto rendered = readWav (file ("out.wav"));
        EXPECT_EQ (rendered.sampleRate, rate);
        // Compared against block 512 with no --block given, so the tool's default block must
        // behave the same.
        EXPECT_TRUE (TestSignals::bitIdentical (rendered.audio, renderDirectly (input, rate, 512, {})));
    }
}

TEST_F (RenderTool, ReadsSixteenBitAiffInput)
{
    const auto input = plucks (2, 44100.0, 0.5);
    {
        auto stream = file ("in.aiff").createOutputStream();
        juce::AiffAudioFormat aiff;
        // Written at 16 bits, so only the shape of the output is checked below, not its samples.
        std::unique_ptr<juce::AudioFormatWriter> writer (aiff.createWriterFor (stream.get(), 44100.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        writer->writeFromAudioSampleBuffer (input, 0, input.getNumSamples());
    }

    const auto run = runTool ({ "--quiet", file ("in.aiff").getFullPathName(), file ("out.wav").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto rendered = readWav (file ("out.wav"));
    // Stereo in gives stereo out, and the length is unchanged by the conversion.
    EXPECT_EQ (rendered.audio.getNumChannels(), 2);
    EXPECT_EQ (rendered.audio.getNumSamples(), input.getNumSamples());
}

// The settings land as the editor's would: the macro moves the four linked
// controls, a control set by hand keeps its offset, and --save-state writes it all.
TEST_F (RenderTool, SetsParametersAsTheEditorDoesAndSavesTheState)
{
    writeWav (file ("in.wav"), plucks (2, 44100.0, 0.2), 44100.0);

    // presenceAmount is set before stringAge, so its offset is taken against the macro's default
    // and then carried when the macro moves.
    const auto run = runTool ({ "--set", "presenceAmount=0.7", "--set", "stringAge=0.8", "--save-state", file ("after.state").getFullPathName(),
                                file ("in.wav").getFullPathName(), file ("out.wav").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    juce::MemoryBlock saved;
    ASSERT_TRUE (file ("after.state").loadFileAsData (saved));

    GlintcraftAudioProcessor restored;
    restored.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    EXPECT_FLOAT_EQ (plainValue (restored, IDs::stringAge), 0.8f);
    // The stored offset is 0.7 minus the default 0.5, so moving the macro to 0.8 gives 1.0.
    EXPECT_FLOAT_EQ (plainValue (restored, IDs::presenceAmount), 1.0f) << "offset 0.2 plus 0.8, limited";
    // Controls not set by hand follow the macro exactly: attack, harmonic and sustain all read
    // 0.8.
    EXPECT_FLOAT_EQ (plainValue (restored, IDs::attackRestore), 0.8f);
    EXPECT_FLOAT_EQ (plainValue (restored, IDs::harmonicExcite), 0.8f);
    EXPECT_FLOAT_EQ (plainValue (restored, IDs::sustainShape), 0.8f);
    EXPECT_NEAR (restored.getLinkedOffset (MacroLink::presenceLink), 0.2f, 1.0e-6f);

    // The very bytes the processor itself writes after the same settings.
    GlintcraftAudioProcessor direct;
    setPlainValue (direct, IDs::presenceAmount, 0.7f);
    setPlainValue (direct, IDs::stringAge, 0.8f);
    juce::MemoryBlock expected;
    direct.getStateInformation (expected);
    // Equal bytes mean the tool applies --set through the same path as setPlainValue and saves
    // with getStateInformation.
    EXPECT_EQ (saved, expected);
}

TEST_F (RenderTool, RestoresAStateBeforeTheSettings)
{
    GlintcraftAudioProcessor source;
    setPlainValue (source, IDs::instrument, 1.0f);
    setPlainValue (source, IDs::sustainShape, 0.9f);
    setPlainValue (source, IDs::stringAge, 0.3f);
    juce::MemoryBlock state;
    source.getStateInformation (state);
    ASSERT_TRUE (file ("saved.state").replaceWithData (state.getData(), state.getSize()));

    const auto input = plucks (2, 48000.0, 0.7);
    writeWav (file ("in.wav"), input, 48000.0);

    // wetDryMix 70 lands on top of the restored state, overriding whatever it held.
    const std::vector<Setting> settings { { IDs::wetDryMix, 70.0f } };
    auto arguments = setArguments (settings);
    arguments.addArray ({ "--state", file ("saved.state").getFullPathName(), file ("in.wav").getFullPathName(), file ("out.wav").getFullPathName() });
    const auto run = runTool (arguments);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // A usable state must restore without the tool printing any warning.
    EXPECT_FALSE (run.output.contains ("warning")) << run.output;

    EXPECT_TRUE (TestSignals::bitIdentical (readWav (file ("out.wav")).audio, renderDirectly (input, 48000.0, 512, settings, &state)));
}

// A state file the processor would ignore must not turn into a render with the
// defaults and exit status 0: in a batch loop that silently writes wrong files.
TEST_F (RenderTool, RefusesAStateFileTheProcessorWouldIgnore)
{
    GlintcraftAudioProcessor source;
    setPlainValue (source, IDs::stringAge, 0.8f);
    juce::MemoryBlock good;
    source.getStateInformation (good);
    // Skips the 8 bytes of header and length and the trailing zero byte to get the XML text
    // between them.
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (good.getData()) + 8, static_cast<int> (good.getSize()) - 9);

    const auto block = [] (const juce::String& xmlText)
    {
        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), result);
        return result;
    };

    auto wrongMagic = good;
    // Only the first header byte changes, so the rest of the block is still valid.
    static_cast<char*> (wrongMagic.getData())[0] = 'W';

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        juce::String problem;
    };

    const std::vector<Case> cases {
        { "empty", {}, "it is empty" },
        { "wrong magic", wrongMagic, "it does not start with a state block's header" },
        { "cut short", juce::MemoryBlock (good.getData(), good.getSize() / 2), "it is cut short" },
        { "another root tag", block ("<PRESET/>"), "its root element is <PRESET>, not <PARAMETERS>" },
        { "a parameter named twice", block (text.replace ("<PARAM id=\"bypass\" value=\"0.0\"/>",
                                                          "<PARAM id=\"bypass\" value=\"0.0\"/><PARAM id=\"bypass\" value=\"1.0\"/>")),
          "it names a parameter twice" },
    };

    writeWav (file ("in.wav"), plucks (1, 44100.0, 0.2), 44100.0);
    // A sentinel for an earlier render that a refused run must leave exactly as it was.
    ASSERT_TRUE (file ("existing.wav").replaceWithText ("an earlier render"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Deleted and recreated on every case because appendData adds to what is there; the empty
        // case leaves a zero-byte file.
        file ("bad.state").deleteFile();
        ASSERT_TRUE (file ("bad.state").create());
        ASSERT_TRUE (file ("bad.state").appendData (c.bytes.getData(), c.bytes.getSize()));
        // Taken after bad.state is written, so the only allowed difference is none at all.
        const auto before = filesInFolder();

        // Each bad state is tried against a new output and against an existing one.
        for (const auto* output : { "out.wav", "existing.wav" })
        {
            const auto run = runTool ({ "--state", file ("bad.state").getFullPathName(), file ("in.wav").getFullPathName(), file (output).getFullPathName() });
            // A state that cannot be used is a file error, not a usage error.
            EXPECT_EQ (run.exitCode, exitFileError) << run.output;
            EXPECT_TRUE (run.output.startsWith ("glintcraft-render: state file " + file ("bad.state").getFullPathName() + " cannot be used: " + c.problem))
                << run.output;
            EXPECT_EQ (filesInFolder(), before);
        }

        EXPECT_EQ (file ("existing.wav").loadFileAsString(), "an earlier render");
    }
}

// Values that had to be limited do not make a state unusable: it renders as the
// processor plays it.
TEST_F (RenderTool, RendersAStateWhoseValuesWereLimited)
{
    GlintcraftAudioProcessor source;
    setPlainValue (source, IDs::presenceAmount, 0.9f);
    auto xml = [&]
    {
        juce::MemoryBlock block;
        source.getStateInformation (block);
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    }();
    // Out-of-range values: an offset of 7.5, a snapshot wet/dry of 250 and an infinite wet/dry
    // parameter.
    xml->setAttribute ("presenceOffset", "7.5");
    xml->setAttribute ("snapBWetDry", "250");
    // Finds the PARAM child whose id is wetDryMix and overwrites its stored value.
    xml->getChildByAttribute ("id", IDs::wetDryMix)->setAttribute ("value", "inf");

    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*xml, state);
    ASSERT_TRUE (file ("limited.state").replaceWithData (state.getData(), state.getSize()));

    const auto input = plucks (2, 48000.0, 0.5);
    writeWav (file ("in.wav"), input, 48000.0);

    const auto run = runTool ({ "--state", file ("limited.state").getFullPathName(), file ("in.wav").getFullPathName(), file ("out.wav").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // The reference restores the same bytes, so the tool must accept the state exactly as the
    // processor plays it.
    EXPECT_TRUE (TestSignals::bitIdentical (readWav (file ("out.wav")).audio, renderDirectly (input, 48000.0, 512, {}, &state)));
}

// Every refusal names what is wrong, exits non-zero and leaves the folder as it
// was: no OUTPUT, no temporary file, an existing OUTPUT untouched.
TEST_F (RenderTool, RefusesBadRequestsWithoutWritingAnything)
{
    writeWav (file ("in.wav"), plucks (2, 44100.0, 0.2), 44100.0);
    // Fixtures that fail only on their audio properties: three channels, and rates below and above
    // the accepted range.
    writeWav (file ("three.wav"), plucks (3, 44100.0, 0.1), 44100.0);
    writeWav (file ("4k.wav"), plucks (1, 4000.0, 0.1), 4000.0);
    writeWav (file ("1M.wav"), plucks (1, 1000000.0, 0.01), 1000000.0);
    ASSERT_TRUE (file ("text.wav").replaceWithText ("not audio"));
    ASSERT_TRUE (file ("folder.wav").createDirectory());
    ASSERT_TRUE (file ("existing.wav").replaceWithText ("an earlier render"));
    // sub exists so that sub/../in.wav resolves to the input and must be recognised as the same
    // file.
    ASSERT_TRUE (file ("sub").createDirectory());

    const auto in = file ("in.wav").getFullPathName();
    const auto out = file ("out.wav").getFullPathName();

    struct Case
    {
        juce::StringArray arguments;
        juce::String message;
        int exitCode;
    };

    // The final two cases point at existing.wav, one failing on its arguments and one on its
    // input, so neither kind of refusal may touch an existing OUTPUT.
    const std::vector<Case> cases {
        { { "--set", "loudness=1", in, out }, "unknown parameter ID \"loudness\"", exitUsageError },
        { { "--set", "stringAge=0.5dB", in, out }, "the value for stringAge is not a number: \"0.5dB\"", exitUsageError },
        { { "--set", "stringAge=nan", in, out }, "not a number", exitUsageError },
        { { "--set", "stringAge", in, out }, "--set expects ID=VALUE", exitUsageError },
        { { "--set", "wetDryMix=101", in, out }, "wetDryMix takes 0 to 100 %, got 101", exitUsageError },
        { { "--set", "presenceAmount=-0.1", in, out }, "presenceAmount takes 0 to 1, got -0.1", exitUsageError },
        { { "--set", "instrument=0.5", in, out }, "instrument takes 0 to 1 (0 Guitar, 1 Bass), got 0.5", exitUsageError },
        { { "--set", "instrument=2", in, out }, "instrument takes 0 to 1", exitUsageError },
        { { "--block", "0", in, out }, "--block expects a whole number", exitUsageError },
        { { "--block", "64.5", in, out }, "--block expects a whole number", exitUsageError },
        { { "--loud", in, out }, "unknown option --loud", exitUsageError },
        { { in }, "INPUT and OUTPUT are required", exitUsageError },
        { { in, out, out }, "too many files", exitUsageError },
        { { in, "--state" }, "--state needs a value", exitUsageError },
        { { in, in }, "INPUT and OUTPUT are the same file", exitUsageError },
        { { in, file ("sub").getFullPathName() + "/../in.wav" }, "same file", exitUsageError },
        { { file ("missing.wav").getFullPathName(), out }, "cannot read INPUT " + file ("missing.wav").getFullPathName() + ": no such file", exitFileError },
        { { file ("text.wav").getFullPathName(), out }, "not a WAV or AIFF file", exitFileError },
        { { file ("three.wav").getFullPathName(), out }, "has 3 channels; only mono and stereo", exitFileError },
        { { file ("4k.wav").getFullPathName(), out }, "has a sample rate of 4000 Hz; only rates from 8000 Hz to 768000 Hz", exitFileError },
        { { file ("1M.wav").getFullPathName(), out }, "has a sample rate of 1000000 Hz", exitFileError },
        { { in, file ("no-such-folder/out.wav").getFullPathName() }, "its folder does not exist", exitFileError },
        { { in, file ("folder.wav").getFullPathName() }, "is a directory", exitFileError },
        { { "--state", file ("missing.state").getFullPathName(), in, out }, "cannot read state file", exitFileError },
        { { "--save-state", file ("no-such-folder/s.state").getFullPathName(), in, out }, "--save-state: cannot write", exitFileError },
        { { "--set", "bypass=3", in, file ("existing.wav").getFullPathName() }, "bypass takes 0 to 1", exitUsageError },
        { { file ("three.wav").getFullPathName(), file ("existing.wav").getFullPathName() }, "3 channels", exitFileError },
    };

    // Taken once before all cases; every refusal must leave exactly this listing.
    const auto before = filesInFolder();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        const auto run = runTool (c.arguments);
        EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        // Every message starts with the program's name, whatever the error.
        EXPECT_TRUE (run.output.startsWith ("glintcraft-render: ")) << run.output;
        EXPECT_EQ (filesInFolder(), before);
        EXPECT_EQ (file ("existing.wav").loadFileAsString(), "an earlier render");
    }
}

TEST_F (RenderTool, ListsEveryParameterAndPrintsUsage)
{
    const auto list = runTool ({ "--list" });
    ASSERT_EQ (list.exitCode, 0) << list.output;

    // A heading, then the ten parameters in host order, each row starting with its ID.
    const auto lines = juce::StringArray::fromLines (list.output.trimEnd());
    const juce::StringArray ids { IDs::stringAge, IDs::instrument, IDs::presenceAmount, IDs::attackRestore, IDs::harmonicExcite,
                                  IDs::sustainShape, IDs::wetDryMix, IDs::monitorMode, IDs::abCompare, IDs::bypass };
    // One heading line plus one row per parameter, with nothing after once trailing whitespace is
    // trimmed.
    ASSERT_EQ (lines.size(), ids.size() + 1) << list.output;
    for (int i = 0; i < ids.size(); ++i)
        EXPECT_TRUE (lines[i + 1].startsWith (ids[i] + " ")) << lines[i + 1];

    // The stringAge row shows its name and ends with its default, 0.5.
    EXPECT_TRUE (lines[1].containsWholeWord ("String Age") && lines[1].trimEnd().endsWith (" 0.5")) << lines[1];
    EXPECT_TRUE (lines[2].contains ("0 to 1 (0 Guitar, 1 Bass)")) << lines[2];
    EXPECT_TRUE (lines[3].contains ("Spark")) << lines[3];
    // The wetDryMix row shows its unit and ends with its default of 100.
    EXPECT_TRUE (lines[7].contains ("Wet/Dry Mix") && lines[7].contains ("0 to 100 %") && lines[7].trimEnd().endsWith (" 100")) << lines[7];

    const auto help = runTool ({ "--help" });
    EXPECT_EQ (help.exitCode, 0);
    EXPECT_TRUE (help.output.startsWith ("Usage: glintcraft-render [options] INPUT OUTPUT")) << help.output;
}

// A batch that is stopped half-way must not leave a temporary file behind.
TEST_F (RenderTool, AnInterruptedRenderLeavesNothingBehind)
{
    // Long enough at block 1 to be stopped mid-render, whatever the machine.
    writeWav (file ("in.wav"), plucks (1, 48000.0, 60.0), 48000.0);

    // Paths are single-quoted because the command goes through a shell.
    const auto command = juce::String (GLINTCRAFT_RENDER_TOOL) + " --block 1 " + file ("in.wav").getFullPathName().quoted ('\'')
                         + " " + file ("out.wav").getFullPathName().quoted ('\'');
    juce::ChildProcess shell;
    // The tool runs in the background; after 0.3 s it gets SIGTERM, and the shell waits for it and
    // prints its exit status.
    ASSERT_TRUE (shell.start (juce::StringArray { "/bin/sh", "-c", command + " & sleep 0.3; kill -TERM $!; wait $!; echo exit=$?" }));
    const auto output = shell.readAllProcessOutput();

    EXPECT_TRUE (output.contains ("interrupted; OUTPUT was not written")) << output;
    // The expected exit status is 130.
    EXPECT_TRUE (output.contains ("exit=130")) << output;
    // Only in.wav may remain: no OUTPUT and no temporary file.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "only the input";
}

// The bar is for people watching a terminal; a batch log gets only the summary.
TEST_F (RenderTool, DrawsProgressOnlyOnATerminal)
{
    const juce::File script ("/usr/bin/script");
    if (! script.existsAsFile())
        GTEST_SKIP() << "needs util-linux's script to provide a terminal";

    writeWav (file ("in.wav"), plucks (2, 44100.0, 2.0), 44100.0);
    const auto command = juce::String (GLINTCRAFT_RENDER_TOOL) + " " + file ("in.wav").getFullPathName().quoted ('\'')
                         + " " + file ("out.wav").getFullPathName().quoted ('\'');

    const auto onTerminal = [&] (const juce::String& extra)
    {
        juce::ChildProcess process;
        // -q quiet, -e to pass on the command's exit code, -c for the command, and /dev/null as
        // the typescript, so the tool runs on a pseudo-terminal and its output comes back here.
        process.start (juce::StringArray { script.getFullPathName(), "-qec", command + extra, "/dev/null" });
        return process.readAllProcessOutput();
    };

    const auto shown = onTerminal ({});
    EXPECT_TRUE (shown.contains ("] 100%")) << shown;
    EXPECT_TRUE (shown.contains (" elapsed ")) << shown;
    EXPECT_TRUE (shown.contains ("Rendered 2.0 s of audio")) << shown;

    const auto quiet = onTerminal (" --quiet");
    // With --quiet no bar is drawn, yet the summary still is.
    EXPECT_FALSE (quiet.contains ("%")) << quiet;
    EXPECT_TRUE (quiet.contains ("Rendered 2.0 s of audio")) << quiet;

    // runTool reads through a pipe, so the tool sees no terminal and draws no bar.
    const auto piped = runTool ({ file ("in.wav").getFullPathName(), file ("out.wav").getFullPathName() });
    EXPECT_FALSE (piped.output.contains ("%")) << piped.output;
}

// A disk that fills up during the render's last chunk: the samples still in
// the stream's buffer and the WAV header's lengths only reach the disk at the
// very end. Whichever write fails, the render fails, the earlier OUTPUT stays
// as it was and no temporary file is left. The disk is a small tmpfs in a
// mount namespace of the test's own, sized to leave the file a few pages short
// (the end), or half of it (mid-way). Needs root for the mount; about 1 s.
TEST_F (RenderTool, ADiskThatFillsUpKeepsTheEarlierOutput)
{
    // GTEST_SKIP returns from the test when not running as root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small disk needs root";

    // 0.5 s of mono float: 352,800 bytes of samples, which leaves the last
    // 25 kB in the stream's 32 kB buffer until the end.
    writeWav (file ("in.wav"), plucks (1, 44100.0, 0.5), 44100.0);
    const auto full = runTool ({ file ("in.wav").getFullPathName(), file ("full.wav").getFullPathName() });
    ASSERT_EQ (full.exitCode, 0) << full.output;
    constexpr juce::int64 page = 4096;
    // Rounds up to whole pages: a file of 10,000 bytes needs 3 pages of 4,096.
    const auto pagesNeeded = (file ("full.wav").getSize() + page - 1) / page;
    // The remainder past the last whole 32,768-byte chunk must be at least four pages, so the
    // shortest disks still fail inside that final chunk.
    ASSERT_GE (file ("full.wav").getSize() % 32768, 4 * page) << "the fixture's last chunk must outsize the shortfall";

    struct Case
    {
        const char* where;
        juce::int64 pagesShort;
    };

    for (const auto& c : { Case { "the last page", 1 }, Case { "the last chunk", 3 }, Case { "mid-way", pagesNeeded / 2 } })
    {
        SCOPED_TRACE (c.where);
        // One page for the earlier render already there, the rest for the new one.
        const auto diskBytes = (1 + pagesNeeded - c.pagesShort) * page;
        const auto disk = file ("disk");
        ASSERT_TRUE (disk.createDirectory());

        // set -e stops the script if the mount or the sentinel write fails; set +e then lets the
        // tool's failure through so its exit status, the kept contents and the file list are
        // printed. $1 is the disk, $2 the tool, $3 the input.
        const auto script = juce::String ("set -e; mount -t tmpfs -o size=") + juce::String (diskBytes) + " tmpfs \"$1\"; "
                            "printf 'an earlier render' > \"$1/out.wav\"; "
                            "set +e; \"$2\" \"$3\" \"$1/out.wav\" 2>&1; echo \"exit=$?\"; "
                            "echo \"kept=$(cat \"$1/out.wav\")\"; echo \"files=$(ls -A \"$1\" | tr '\\n' ' ')\"";
        juce::ChildProcess shell;
        // A private mount namespace keeps the tmpfs out of sight of the rest of the system, and it
        // goes away when the forked shell ends; the second sh is the script's $0.
        ASSERT_TRUE (shell.start (juce::StringArray { "unshare", "--mount", "--propagation", "private", "--fork", "sh", "-c", script,
                                                      "sh", disk.getFullPathName(), GLINTCRAFT_RENDER_TOOL,
                                                      file ("in.wav").getFullPathName() }));
        const auto output = shell.readAllProcessOutput();
        shell.waitForProcessToFinish (60000);

        EXPECT_TRUE (output.contains ("exit=1")) << output;
        EXPECT_TRUE (output.contains ("glintcraft-render: writing the output failed")) << output;
        EXPECT_FALSE (output.contains ("Rendered")) << output;
        EXPECT_TRUE (output.contains ("kept=an earlier render")) << output;
        // The trailing space and newline mean out.wav is the only entry, with no temporary file
        // beside it.
        EXPECT_TRUE (output.contains ("files=out.wav \n")) << output;
        // Only the empty mount point remains here, removed so the next case can create it again.
        ASSERT_TRUE (disk.deleteRecursively());
    }
}
