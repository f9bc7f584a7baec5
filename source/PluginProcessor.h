#pragma once

#include "dsp/RestorationEngine.h"
#include "params/HostAnnouncer.h"
#include "params/OwnValueHistory.h"
#include "RealtimeAnnotations.h"
#include "params/SnapshotStore.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <atomic>
#include <optional>

// The plug-in: four restoration stages behind a wet/dry mix, ten parameters,
// the "String Age" macro with a hand-set offset per linked control, and two
// A/B settings. It coordinates; the signal processing lives in dsp/.
class GlintcraftAudioProcessor : public juce::AudioProcessor,
                                 public juce::AudioProcessorValueTreeState::Listener
{
public:
    // One A/B setting: the plain values of the seven parameters that make up a sound.
    struct SoundSnapshot
    {
        float stringAge = 0.5f;
        float instrument = 0.0f;
        float presence = 0.5f;
        float attack = 0.5f;
        float harmonic = 0.5f;
        float sustain = 0.5f;
        float wetDry = 100.0f;

        bool operator== (const SoundSnapshot& other) const noexcept;
        bool operator!= (const SoundSnapshot& other) const noexcept { return ! operator== (other); }
    };

    // Both A/B settings, stored and exchanged as one record.
    struct SoundSnapshots
    {
        SoundSnapshot a, b;
    };

    // The four controls that follow the macro, in their fixed order.
    enum LinkedControl { presenceLink, attackLink, harmonicLink, sustainLink, numLinkedControls };

    GlintcraftAudioProcessor();
    ~GlintcraftAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) GLINTCRAFT_NONBLOCKING override;
    using AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    void applyMacroToLinkedParameters (float macroValue);

    float getLinkedOffset (LinkedControl control) const noexcept;
    SoundSnapshot getSnapshotA() const noexcept { return snapshots.load().a; }
    SoundSnapshot getSnapshotB() const noexcept { return snapshots.load().b; }
    bool isApplyingMacro() const noexcept { return applyingMacro.load(); }

    // How many times the processor has looked a parameter up by its ID. The audio
    // path must never do so; the tests hold it to that.
    int getParameterLookupCount() const noexcept { return parameterLookups.load(); }

    HostAnnouncer& getHostAnnouncer() noexcept { return hostAnnouncer; }

    // Peak levels of the last block, in dBFS with a -100 dB floor, for the meters.
    float getInputLevelDb() const noexcept { return inputLevelDb.load (std::memory_order_relaxed); }
    float getOutputLevelDb() const noexcept { return outputLevelDb.load (std::memory_order_relaxed); }

    juce::AudioProcessorValueTreeState parameters;

private:
    using LinkedValues = std::array<std::optional<float>, numLinkedControls>;
    void applyMacroToLinkedParameters (float macroValue, const LinkedValues& savedValues);
    void startBlockOnTheParameterSide() noexcept GLINTCRAFT_NONBLOCKING;
    void linkedControlChanged (size_t control, float newValue);
    bool isStaleHostEcho (size_t control, float newValue) const noexcept;
    float macroResult (size_t control, float macroValue) const noexcept;
    void writeLinkedControl (size_t control, float value);
    void switchSoundSnapshot (float newValue);
    SoundSnapshot captureSoundSnapshot() const noexcept;
    void recallSoundSnapshot (const SoundSnapshot& snapshot);
    void setParameterNotifyingHost (juce::RangedAudioParameter& parameter, float plainValue);
    juce::RangedAudioParameter* findParameter (const char* parameterID) const;
    void growListenerListsAhead();

    float wetShare() const noexcept;

    // A/B can be switched on the host's audio thread while another of its threads
    // saves or restores the state, so the two settings change only as a whole.
    SnapshotStore<SoundSnapshots> snapshots;

    RestorationEngine engine;

    std::atomic<float> presenceOffset { 0.0f }, attackOffset { 0.0f }, harmonicOffset { 0.0f }, sustainOffset { 0.0f };
    std::atomic<bool> applyingMacro { false };
    const std::array<std::atomic<float>*, numLinkedControls> linkedOffsets { &presenceOffset, &attackOffset, &harmonicOffset, &sustainOffset };

    // True while an A/B recall or a state restore writes parameters: their values
    // are meant as written, never taken for a host's echo.
    std::atomic<bool> applyingRecall { false };
    std::array<OwnValueHistory, numLinkedControls> ownLinkedValues;
    std::array<std::atomic<bool>, numLinkedControls> macroMovedThisBlock {};
    const juce::Thread::ThreadID builderThread = juce::Thread::getCurrentThreadId();

    // Only while the constructor grows JUCE's listener lists (growListenerListsAhead).
    bool growingListenerLists = false;

    std::atomic<float>* stringAgeValue = nullptr;
    std::atomic<float>* instrumentValue = nullptr;
    std::atomic<float>* presenceAmountValue = nullptr;
    std::atomic<float>* attackRestoreValue = nullptr;
    std::atomic<float>* harmonicExciteValue = nullptr;
    std::atomic<float>* sustainShapeValue = nullptr;
    std::atomic<float>* wetDryMixValue = nullptr;
    std::atomic<float>* monitorModeValue = nullptr;
    std::atomic<float>* bypassValue = nullptr;
    // The parameters the macro, the A/B recall and the host's echoes write, held
    // so that no path that may run on the audio thread looks one up by ID.
    juce::RangedAudioParameter* stringAgeParameter = nullptr;
    juce::RangedAudioParameter* instrumentParameter = nullptr;
    juce::RangedAudioParameter* wetDryMixParameter = nullptr;
    std::array<juce::RangedAudioParameter*, numLinkedControls> linkedParameters {};
    juce::RangedAudioParameter* bypassParameter = nullptr;
    mutable std::atomic<int> parameterLookups { 0 };

    std::atomic<float> inputLevelDb { -100.0f };
    std::atomic<float> outputLevelDb { -100.0f };

    // The controls the macro and the A/B recall move are announced to the host
    // again once the host's own change is over (see HostAnnouncer).
    HostAnnouncer hostAnnouncer { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlintcraftAudioProcessor)
};
