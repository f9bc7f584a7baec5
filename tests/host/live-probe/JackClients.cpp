/*
 * Wraps JACK clients for a live probe, each opening a client on a running server, registering
 * numbered audio ports and routing JACK's callbacks back to the object. Player and Recorder share
 * a TakeClock. The Player starts the clock on its first cycle after the clock is armed, and both
 * then map JACK frame times to positions in the take, so playback and recording line up sample for
 * sample. PassThrough copies inputs to outputs, and Decoy outputs silence on two audio ports and
 * an empty MIDI port. Ports and callbacks are set up in the constructor, before activate is
 * called.
 */
#include "JackClients.h"

#include <jack/midiport.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

JackClient::JackClient (const std::string& name, int numInputs, int numOutputs)
{
    jack_status_t status {};
    // JackNoStartServer makes opening fail when no server is running; client then stays null, and
    // activate, deactivate and the destructor check for that.
    client = jack_client_open (name.c_str(), JackNoStartServer, &status);
    if (client == nullptr)
        return;

    for (int i = 0; i < numInputs; ++i)
        inputs.push_back (jack_port_register (client, ("in_" + std::to_string (i + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                              JackPortIsInput, 0));
    for (int i = 0; i < numOutputs; ++i)
        outputs.push_back (jack_port_register (client, ("out_" + std::to_string (i + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                               JackPortIsOutput, 0));

    // Each callback gets this as its argument, so the object must outlive the active client; the
    // destructor closes the client.
    jack_set_process_callback (client, processCallback, this);
    jack_set_xrun_callback (client, xrunCallback, this);
    jack_on_shutdown (client, shutdownCallback, this);
}

JackClient::~JackClient()
{
    if (client != nullptr)
        jack_client_close (client);
}

void JackClient::deactivate()
{
    // Once the server has shut the client down, deactivating is skipped.
    if (client != nullptr && ! shutDown.load())
        jack_deactivate (client);
}

std::string JackClient::portName (bool input, int index) const
{
    const auto& ports = input ? inputs : outputs;
    // index is not checked; it must be below the number of ports registered on that side.
    return jack_port_name (ports[static_cast<std::size_t> (index)]);
}

bool JackClient::activate()
{
    return client != nullptr && jack_activate (client) == 0;
}

bool JackClient::connect (const std::string& source, const std::string& destination)
{
    const auto result = jack_connect (client, source.c_str(), destination.c_str());
    // EEXIST counts as success, so connecting an existing connection again does not fail.
    return result == 0 || result == EEXIST;
}

bool JackClient::connectAlone (const std::string& source, const std::string& destination)
{
    // Every other source feeding destination is disconnected first, so destination ends up hearing
    // only source; when destination is unknown, nothing is removed and connect reports the
    // failure.
    if (auto* port = jack_port_by_name (client, destination.c_str()))
    {
        if (const auto** feeding = jack_port_get_all_connections (client, port))
        {
            for (auto** other = feeding; *other != nullptr; ++other)
                if (source != *other)
                    jack_disconnect (client, *other, destination.c_str());

            jack_free (feeding);
        }
    }

    return connect (source, destination);
}

int JackClient::processCallback (jack_nframes_t numFrames, void* self)
{
    auto& me = *static_cast<JackClient*> (self);
    // The frame time at the start of the current cycle becomes cycleStart, the value TakeClock
    // positions are measured from.
    me.process (numFrames, jack_last_frame_time (me.client));
    return 0;
}

int JackClient::xrunCallback (void* self)
{
    ++static_cast<JackClient*> (self)->xrunCount;
    return 0;
}

void JackClient::shutdownCallback (void* self)
{
    static_cast<JackClient*> (self)->shutDown = true;
}

//==============================================================================
std::int64_t TakeClock::positionOf (jack_nframes_t frame) const noexcept
{
    // Returns -1 until the clock starts; after that, a start at 4294967290 and a frame of 6 give
    // 12 despite the wrap.
    if (! started.load())
        return -1;

    // Frame times wrap at 2^32; the difference in unsigned arithmetic does not.
    return static_cast<std::int32_t> (frame - startFrame.load());
}

//==============================================================================
Player::Player (std::vector<std::vector<float>> signalToPlay, bool shouldLoop, TakeClock& takeClock)
    : JackClient ("glintcraft-player", 0, static_cast<int> (signalToPlay.size())),
      signal (std::move (signalToPlay)),
      loop (shouldLoop),
      clock (takeClock)
{
}

void Player::process (jack_nframes_t numFrames, jack_nframes_t cycleStart)
{
    // The first cycle after arming fixes the start frame to this cycle's start, so this very cycle
    // plays from position 0.
    if (clock.armed.load() && ! clock.started.load())
    {
        clock.startFrame = cycleStart;
        clock.started = true;
    }

    const auto start = clock.positionOf (cycleStart);

    for (std::size_t channel = 0; channel < outputs.size(); ++channel)
    {
        auto* out = static_cast<float*> (jack_port_get_buffer (outputs[channel], numFrames));
        const auto& samples = signal[channel];
        const auto length = static_cast<std::int64_t> (samples.size());

        for (jack_nframes_t i = 0; i < numFrames; ++i)
        {
            // Before the clock starts, position is -1 and the output is silence.
            auto position = start < 0 ? -1 : start + i;
            // Looping wraps the position, so with length 1000 position 2500 plays sample 500; an
            // empty signal gives silence.
            if (loop && position >= 0 && length > 0)
                position %= length;

            // Without looping, positions past the end play silence.
            out[i] = position >= 0 && position < length ? samples[static_cast<std::size_t> (position)] : 0.0f;
        }
    }
}

//==============================================================================
Recorder::Recorder (int numChannels, std::size_t recordingLength, TakeClock& takeClock)
    : JackClient ("glintcraft-recorder", numChannels, 0),
      channels (static_cast<std::size_t> (numChannels), std::vector<float> (recordingLength, 0.0f)),
      length (recordingLength),
      clock (takeClock)
{
}

void Recorder::process (jack_nframes_t numFrames, jack_nframes_t cycleStart)
{
    const auto start = clock.positionOf (cycleStart);
    // Cycles before the clock starts are not recorded.
    if (start < 0)
        return;

    // The end is capped at the recording length, so input after the take is full is dropped.
    const auto end = std::min (static_cast<std::int64_t> (length), start + numFrames);

    for (std::size_t channel = 0; channel < inputs.size(); ++channel)
    {
        const auto* in = static_cast<const float*> (jack_port_get_buffer (inputs[channel], numFrames));
        // position - start is the offset of that sample within this cycle's input buffer.
        for (auto position = std::max<std::int64_t> (start, 0); position < end; ++position)
            channels[channel][static_cast<std::size_t> (position)] = in[position - start];
    }

    // filledUpTo tells how many samples of the take have been written; it stops at length once the
    // take is full.
    if (end > 0)
        filledUpTo = static_cast<std::size_t> (end);
}

//==============================================================================
PassThrough::PassThrough (int numChannels)
    : JackClient ("glintcraft-through", numChannels, numChannels)
{
}

void PassThrough::process (jack_nframes_t numFrames, jack_nframes_t)
{
    // Input and output counts are equal, as the constructor registers the same number of each.
    for (std::size_t channel = 0; channel < inputs.size(); ++channel)
        std::memcpy (jack_port_get_buffer (outputs[channel], numFrames), jack_port_get_buffer (inputs[channel], numFrames),
                     numFrames * sizeof (float));
}

//==============================================================================
Decoy::Decoy (const std::string& name)
    : JackClient (name, 1, 2)
{
    // The MIDI port is registered only when the client opened.
    if (client != nullptr)
        midiOutput = jack_port_register (client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
}

void Decoy::process (jack_nframes_t numFrames, jack_nframes_t)
{
    // Outputs are zeroed every cycle, and the MIDI buffer is cleared, so each cycle sends silence
    // and no events.
    for (auto* output : outputs)
        std::memset (jack_port_get_buffer (output, numFrames), 0, numFrames * sizeof (float));

    if (midiOutput != nullptr)
        jack_midi_clear_buffer (jack_port_get_buffer (midiOutput, numFrames));
}
