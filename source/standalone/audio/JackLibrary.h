#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// libjack, loaded at run time under the name JUCE's JACK devices load (so they
// use the same copy): Debian's jackd2 one, or PipeWire's own. A desktop as
// installed runs PipeWire with its libjack outside the library path (pw-jack
// puts it first for one program): loadForThisDesktop loads it by its path
// where no JACK server answers, and the loader then hands that copy to
// whoever asks for libjack by name.
namespace JackLibrary
{
// PipeWire's own libjack, in the folder pipewire-jack puts it in beside
// PipeWire's modules, found from where libpipewire is; none when either is
// not installed.
juce::File pipeWireLibrary();

// Whether a PipeWire daemon runs for this user: its socket is there.
bool isPipeWireRunning();

// Loads the libjack the app uses from now on, before anything else loads
// one: PipeWire's own while PipeWire runs and no JACK server answers through
// the system's libjack (asked apart, in a namespace of its own, so that its
// copy stays out of the way), else the system's. A running jackd wins.
// Without ASK_SYSTEM_SERVER no client is opened: PipeWire's is taken
// whenever PipeWire runs. Returns whether it loaded PipeWire's.
bool loadForThisDesktop (bool askSystemServer);

// libjack writes every failed attempt to reach a server to stderr, five lines
// each time: at start without a server, and at every look of ServerRejoiner
// while a saved server is away. JUCE's JACK devices silence it the same way
// once a client of theirs has opened. Loads libjack, if the machine has it,
// and sends its error messages nowhere.
void silenceErrorOutput();

// Whether the machine has libjack.
bool isAvailable();

// The ports of a running server's graph, by full name ("client:port"), each
// list in the order jack_get_ports gives them, which is the order JUCE's JACK
// device numbers a client's channels in.
struct Graph
{
    juce::StringArray outputs; // every port that gives out a signal, of any type
    juce::StringArray inputs; // every port that takes one in, of any type
    juce::StringArray physicalCapture; // audio, physical, giving out: sound cards' inputs
    juce::StringArray physicalPlayback; // audio, physical, taking in: sound cards' outputs
    double sampleRate = 0.0;
    int bufferSize = 0;
    bool isPipeWire = false; // PipeWire's graph, through its own libjack
};

// The client a port belongs to: its name up to the first colon, as JUCE reads it.
juce::String clientOf (const juce::String& portName);

// Opens a client without ports, named CLIENT_NAME, reads the graph and closes
// it. Nothing when libjack is missing or no server answers. May take as long
// as the server takes to answer: never call it on the message thread.
std::optional<Graph> look (const char* clientName = "Glintcraft-look");
} // namespace JackLibrary
