#pragma once

// libjack writes every failed attempt to reach a server to stderr, five lines
// each time: at start without a server, and at every look of ServerRejoiner
// while a saved server is away. JUCE's JACK devices silence it the same way
// once a client of theirs has opened.
namespace JackLibrary
{
// Loads libjack, if the machine has it (JUCE's JACK devices then use the same
// copy), and sends its error messages nowhere.
void silenceErrorOutput();
} // namespace JackLibrary
