#include "PluginProcessor.h"

#include "dsp/BlockPeak.h"
#include "editor/PluginEditor.h"
#include "params/ParameterIDs.h"
#include "params/ParameterLayout.h"
#include "state/SavedStateReader.h"
#include "state/StateFormat.h"

namespace
{
namespace IDs = ParameterIDs;

// The parameters whose changes the processor reacts to.
constexpr std::array<const char*, 6> listenedParameterIDs {
    IDs::stringAge, IDs::presenceAmount, IDs::attackRestore, IDs::harmonicExcite, IDs::sustainShape, IDs::abCompare
};

} // namespace

//==============================================================================
GlintcraftAudioProcessor::GlintcraftAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, SavedStateReader::rootTag, ParameterLayout::create())
{
    bypassParameter = parameters.getParameter (IDs::bypass);

    for (auto* id : listenedParameterIDs)
        parameters.addParameterListener (id, this);

    growListenerListsAhead();
}

// JUCE's parameter state gives every notification in progress a slot in a small
// vector per parameter, which grows the first time a parameter notifies, and again
// the first time it notifies from inside its own notification (as a corrected echo
// does). Sending every value once here, nested once for the linked controls, grows
// them on the thread that builds the processor instead of on the audio thread of
// the first host that automates it. The processor's reactions are off meanwhile,
// and the values do not change.
void GlintcraftAudioProcessor::growListenerListsAhead()
{
    std::vector<juce::String> unlistened;
    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (std::none_of (listenedParameterIDs.begin(), listenedParameterIDs.end(), [&] (const char* id) { return ranged->paramID == id; }))
                unlistened.push_back (ranged->paramID);

    // A list without a listener never notifies, and so never grows.
    for (const auto& id : unlistened)
        parameters.addParameterListener (id, this);

    growingListenerLists = true;
    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
    growingListenerLists = false;

    for (const auto& id : unlistened)
        parameters.removeParameterListener (id, this);
}

GlintcraftAudioProcessor::~GlintcraftAudioProcessor()
{
    for (auto* id : listenedParameterIDs)
        parameters.removeParameterListener (id, this);
}

//==============================================================================
const juce::String GlintcraftAudioProcessor::getName() const { return "Glintcraft"; }
double GlintcraftAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool GlintcraftAudioProcessor::acceptsMidi() const { return false; }
bool GlintcraftAudioProcessor::producesMidi() const { return false; }
bool GlintcraftAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorParameter* GlintcraftAudioProcessor::getBypassParameter() const
{
    // Wrappers ask for this from the audio thread on every block, so it is
    // looked up once, in the constructor.
    return bypassParameter;
}

juce::RangedAudioParameter* GlintcraftAudioProcessor::findParameter (const char* parameterID) const
{
    parameterLookups.fetch_add (1, std::memory_order_relaxed);
    return parameters.getParameter (parameterID);
}

juce::AudioProcessorEditor* GlintcraftAudioProcessor::createEditor()
{
    return new GlintcraftAudioProcessorEditor (*this);
}

bool GlintcraftAudioProcessor::hasEditor() const { return true; }

int GlintcraftAudioProcessor::getNumPrograms() { return 1; }
int GlintcraftAudioProcessor::getCurrentProgram() { return 0; }
void GlintcraftAudioProcessor::setCurrentProgram (int) {}
const juce::String GlintcraftAudioProcessor::getProgramName (int) { return {}; }
void GlintcraftAudioProcessor::changeProgramName (int, const juce::String&) {}

bool GlintcraftAudioProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto output = layout.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layout.getMainInputChannelSet() == output;
}

//==============================================================================
void GlintcraftAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const auto numChannels = juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels());
    engine.prepare (sampleRate, numChannels, samplesPerBlock, currentSettings());

    // Playback starts from silence on the meters.
    inputLevel.clear();
    outputLevel.clear();
}

void GlintcraftAudioProcessor::releaseResources()
{
    engine.reset();

    // No sound while the device is gone: the meters fall instead of standing at
    // the last block's level.
    inputLevel.clear();
    outputLevel.clear();
}

float GlintcraftAudioProcessor::wetShare() const noexcept
{
    return juce::jlimit (0.0f, 1.0f, values.wetDryMix->load() / 100.0f);
}

RestorationEngine::Settings GlintcraftAudioProcessor::currentSettings() const noexcept
{
    RestorationEngine::Settings settings;
    settings.isBass = values.instrument->load() > 0.5f;
    settings.attack = values.attackRestore->load();
    settings.harmonic = values.harmonicExcite->load();
    settings.presence = values.presenceAmount->load();
    settings.sustain = values.sustainShape->load();
    settings.wetShare = wetShare();
    settings.deltaMonitoring = juce::roundToInt (values.monitorMode->load()) == 1;
    return settings;
}

void GlintcraftAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) GLINTCRAFT_NONBLOCKING
{
    juce::ScopedNoDenormals noDenormals;
    startBlockOnTheParameterSide();

    const auto numSamples = buffer.getNumSamples();
    const auto numOutputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    for (auto ch = getTotalNumInputChannels(); ch < numOutputs; ++ch)
        buffer.clear (ch, 0, numSamples);

    const auto inputDb = juce::Decibels::gainToDecibels (BlockPeak::magnitude (buffer));
    inputLevel.raise (inputDb);

    if (values.bypass->load() > 0.5f)
    {
        outputLevel.raise (inputDb);
        return;
    }

    engine.process (buffer, currentSettings());

    outputLevel.raise (juce::Decibels::gainToDecibels (BlockPeak::magnitude (buffer)));
}

//==============================================================================
void GlintcraftAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (growingListenerLists)
    {
        // One nested notification per linked control, as a corrected echo makes.
        macro.notifyOnceMoreFromInside (parameterID);
        return;
    }

    // The IDs are compared, never looked up: this may run on the host's audio thread.
    if (parameterID == IDs::stringAge)
    {
        macro.apply (newValue);
        return;
    }

    if (parameterID == IDs::abCompare)
    {
        abCompare.switchTo (newValue);
        return;
    }

    macro.linkedControlChanged (parameterID, newValue);
}

void GlintcraftAudioProcessor::startBlockOnTheParameterSide() noexcept GLINTCRAFT_NONBLOCKING
{
    // What the macro and the A/B recall changed while the wrapper applied the
    // host's changes for this block reaches the host with this block, so from the
    // next block on the host sends back what it hears now.
    hostAnnouncer.announceHostThreadChanges();
    macro.startBlock();
}

//==============================================================================
void GlintcraftAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameters.copyState();
    const auto xml = state.createXml();

    if (xml == nullptr)
        return;

    StateFormat::write (*xml, macro.getOffsets(), abCompare.load(), destData);
}

void GlintcraftAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const StateFormat::Restored restored (data, sizeInBytes);

    if (! restored.isUsable())
        return;

    const auto restoring = macro.meanWrites();
    parameters.replaceState (restored.parameterTree());
    macro.setOffsets (restored.offsets());
    abCompare.modify ([&] (SoundSnapshots& both) { restored.readSnapshotsInto (both); });
    macro.apply (values.stringAge->load(), restored.linkedValues());
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new GlintcraftAudioProcessor();
}
