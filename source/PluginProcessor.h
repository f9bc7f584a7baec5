#pragma once

#include "RealtimeAnnotations.h"
#include "dsp/MeterLevel.h"
#include "dsp/RestorationEngine.h"
#include "params/ABCompare.h"
#include "params/HostAnnouncer.h"
#include "params/MacroLink.h"
#include "params/ParameterValues.h"
#include "params/SoundSnapshot.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>

// The plug-in: four restoration stages behind a wet/dry mix, ten parameters,
// the "String Age" macro with a hand-set offset per linked control, and two
// A/B settings. It is the glue: the signal processing lives in dsp/, the
// parameters' behaviour in params/, the saved state's format in state/.
class GlintcraftAudioProcessor : public juce::AudioProcessor,
                                 public juce::AudioProcessorValueTreeState::Listener
{
public:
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

    float getLinkedOffset (MacroLink::LinkedControl control) const noexcept { return macro.getOffset (control); }
    SoundSnapshot getSnapshotA() const noexcept { return abCompare.load().a; }
    SoundSnapshot getSnapshotB() const noexcept { return abCompare.load().b; }
    bool isApplyingMacro() const noexcept { return macro.isApplying(); }

    // How many times the processor has looked a parameter up by its ID. The audio
    // path must never do so; the tests hold it to that.
    int getParameterLookupCount() const noexcept { return parameterLookups.load(); }

    HostAnnouncer& getHostAnnouncer() noexcept { return hostAnnouncer; }

    // The highest block peak since the meters last took the level, in dBFS with
    // a -100 dB floor: a burst between two of their reads still reaches them.
    // Taking reads the level and starts it again from silence. Preparing and
    // releasing set both to silence.
    float getInputLevelDb() const noexcept { return inputLevel.get(); }
    float getOutputLevelDb() const noexcept { return outputLevel.get(); }
    float takeInputLevelDb() noexcept { return inputLevel.take(); }
    float takeOutputLevelDb() noexcept { return outputLevel.take(); }

    juce::AudioProcessorValueTreeState parameters;

private:
    void startBlockOnTheParameterSide() noexcept GLINTCRAFT_NONBLOCKING;
    juce::RangedAudioParameter* findParameter (const char* parameterID) const;
    void growListenerListsAhead();

    float wetShare() const noexcept;
    RestorationEngine::Settings currentSettings() const noexcept;

    RestorationEngine engine;

    // Only while the constructor grows JUCE's listener lists (growListenerListsAhead).
    bool growingListenerLists = false;

    const ParameterValues values { parameters };
    juce::RangedAudioParameter* bypassParameter = nullptr;
    mutable std::atomic<int> parameterLookups { 0 };

    MeterLevel inputLevel, outputLevel;

    // The controls the macro and the A/B recall move are announced to the host
    // again once the host's own change is over (see HostAnnouncer).
    HostAnnouncer hostAnnouncer { *this };
    MacroLink macro { parameters, values, hostAnnouncer };
    ABCompare abCompare { parameters, values, macro, hostAnnouncer };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlintcraftAudioProcessor)
};
