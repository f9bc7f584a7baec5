#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// libjack, loaded at run time under the name JUCE's JACK devices load (so they
// use the same copy: Debian's jackd2 one, or PipeWire's through pw-jack).
namespace JackLibrary
{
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
};

// The client a port belongs to: its name up to the first colon, as JUCE reads it.
juce::String clientOf (const juce::String& portName);

// Opens a client without ports, named CLIENT_NAME, reads the graph and closes
// it. Nothing when libjack is missing or no server answers. May take as long
// as the server takes to answer: never call it on the message thread.
std::optional<Graph> look (const char* clientName = "Glintcraft-look");
} // namespace JackLibrary
