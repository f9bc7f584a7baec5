#pragma once

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// The test's own JACK clients. A player feeds a signal into ports of the
// graph and a recorder takes what other ports give out; being two clients,
// JACK runs the player, then whatever sits between them (the app), then the
// recorder, so one cycle carries a block all the way through. Both place
// every sample by the server's frame time, so a recording lines up with the
// signal sample for sample however the cycles fall.
class JackClient
{
public:
    JackClient (const std::string& name, int numInputs, int numOutputs);
    virtual ~JackClient();

    JackClient (const JackClient&) = delete;
    JackClient& operator= (const JackClient&) = delete;

    bool isOpen() const noexcept { return client != nullptr; }
    jack_client_t* get() const noexcept { return client; }
    std::string portName (bool input, int index) const;
    bool activate();

    // Connects SOURCE to DESTINATION after letting go of every other source
    // that feeds DESTINATION, so the signal reaches it alone.
    bool connectAlone (const std::string& source, const std::string& destination);
    bool connect (const std::string& source, const std::string& destination);

    int xruns() const noexcept { return xrunCount.load(); }
    bool serverGone() const noexcept { return shutDown.load(); }

protected:
    // Every subclass calls this first in its destructor: JACK must stop
    // calling process before the subclass's members go.
    void deactivate();

    virtual void process (jack_nframes_t numFrames, jack_nframes_t cycleStart) = 0;

    jack_client_t* client = nullptr;
    std::vector<jack_port_t*> inputs, outputs;

private:
    static int processCallback (jack_nframes_t numFrames, void* self);
    static int xrunCallback (void* self);
    static void shutdownCallback (void* self);

    std::atomic<int> xrunCount { 0 };
    std::atomic<bool> shutDown { false };
};

// Where a take starts on the server's clock, shared by player and recorder.
struct TakeClock
{
    std::atomic<bool> armed { false };
    std::atomic<bool> started { false };
    std::atomic<std::uint32_t> startFrame { 0 };

    // Position of a cycle's first frame in the take, or a negative number
    // before the take starts.
    std::int64_t positionOf (jack_nframes_t frame) const noexcept;
};

class Player final : public JackClient
{
public:
    // SIGNAL: one vector per output port. LOOP plays it again and again.
    Player (std::vector<std::vector<float>> signal, bool loop, TakeClock& clock);
    ~Player() override { deactivate(); }

private:
    void process (jack_nframes_t numFrames, jack_nframes_t cycleStart) override;

    std::vector<std::vector<float>> signal;
    bool loop;
    TakeClock& clock;
};

class Recorder final : public JackClient
{
public:
    Recorder (int numChannels, std::size_t length, TakeClock& clock);
    ~Recorder() override { deactivate(); }

    bool isFull() const noexcept { return filledUpTo.load() >= length; }
    const std::vector<std::vector<float>>& recording() const noexcept { return channels; }

private:
    void process (jack_nframes_t numFrames, jack_nframes_t cycleStart) override;

    std::vector<std::vector<float>> channels;
    std::size_t length;
    TakeClock& clock;
    std::atomic<std::size_t> filledUpTo { 0 };
};

// What a player has running besides the app: an application with two audio
// outputs giving out silence, an audio input, and a MIDI output. The live
// tests start it before the app, so that the app's first start has more
// than the hardware to choose from.
class Decoy final : public JackClient
{
public:
    explicit Decoy (const std::string& name);
    ~Decoy() override { deactivate(); }

private:
    void process (jack_nframes_t numFrames, jack_nframes_t cycleStart) override;

    jack_port_t* midiOutput = nullptr;
};

// Copies its inputs to its outputs and does nothing else: the reference the
// live benchmark measures the app against.
class PassThrough final : public JackClient
{
public:
    explicit PassThrough (int numChannels);
    ~PassThrough() override { deactivate(); }

private:
    void process (jack_nframes_t numFrames, jack_nframes_t cycleStart) override;
};
