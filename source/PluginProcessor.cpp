#include "PluginProcessor.h"

#include "params/ParameterIDs.h"
#include "editor/PluginEditor.h"
#include "state/SavedStateReader.h"
#include "dsp/BlockPeak.h"

namespace
{
namespace IDs = ParameterIDs;

// The controls the macro moves, in their fixed order, matching LinkedControl.
constexpr std::array<const char*, GlintcraftAudioProcessor::numLinkedControls> linkedParameterIDs {
    IDs::presenceAmount, IDs::attackRestore, IDs::harmonicExcite, IDs::sustainShape
};

constexpr std::array<const char*, GlintcraftAudioProcessor::numLinkedControls> offsetAttributeNames {
    "presenceOffset", "attackOffset", "harmonicOffset", "sustainOffset"
};

// The parameters whose changes the processor reacts to.
constexpr std::array<const char*, 6> listenedParameterIDs {
    IDs::stringAge, IDs::presenceAmount, IDs::attackRestore, IDs::harmonicExcite, IDs::sustainShape, IDs::abCompare
};

// A snapshot field: its attribute suffix in the saved state, its parameter and its plain range.
struct SnapshotField
{
    float GlintcraftAudioProcessor::SoundSnapshot::* member;
    const char* suffix;
    float minimum, maximum;
};

constexpr std::array<SnapshotField, 7> snapshotFields { {
    { &GlintcraftAudioProcessor::SoundSnapshot::stringAge, "StringAge", 0.0f, 1.0f },
    { &GlintcraftAudioProcessor::SoundSnapshot::instrument, "Instrument", 0.0f, 1.0f },
    { &GlintcraftAudioProcessor::SoundSnapshot::presence, "Presence", 0.0f, 1.0f },
    { &GlintcraftAudioProcessor::SoundSnapshot::attack, "Attack", 0.0f, 1.0f },
    { &GlintcraftAudioProcessor::SoundSnapshot::harmonic, "Harmonic", 0.0f, 1.0f },
    { &GlintcraftAudioProcessor::SoundSnapshot::sustain, "Sustain", 0.0f, 1.0f },
    { &GlintcraftAudioProcessor::SoundSnapshot::wetDry, "WetDry", 0.0f, 100.0f },
} };

// Forming offset = value - macro and then offset + macro rounds twice, each time by
// at most half a float step of the larger operand (at most 1 here).
constexpr float macroRoundingTolerance = 2.0f * std::numeric_limits<float>::epsilon();

// Raises a flag for a scope and puts back what it was, so a recall inside a
// restore leaves the restore's flag raised.
class ScopedFlag
{
public:
    explicit ScopedFlag (std::atomic<bool>& flagToRaise) noexcept : flag (flagToRaise), previous (flag.exchange (true)) {}
    ~ScopedFlag() { flag.store (previous); }

private:
    std::atomic<bool>& flag;
    const bool previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedFlag)
};

void writeSnapshot (juce::XmlElement& xml, const juce::String& prefix, const GlintcraftAudioProcessor::SoundSnapshot& snapshot)
{
    for (const auto& field : snapshotFields)
        xml.setAttribute (prefix + field.suffix, static_cast<double> (snapshot.*(field.member)));
}

void readSnapshot (const juce::XmlElement& xml, const juce::String& prefix, GlintcraftAudioProcessor::SoundSnapshot& snapshot)
{
    for (const auto& field : snapshotFields)
        if (auto value = SavedStateReader::readSnapshotField (xml, prefix + field.suffix, field.minimum, field.maximum))
            snapshot.*(field.member) = *value;
}
} // namespace

bool GlintcraftAudioProcessor::SoundSnapshot::operator== (const SoundSnapshot& other) const noexcept
{
    return std::all_of (snapshotFields.begin(), snapshotFields.end(), [&] (const SnapshotField& field)
                        { return juce::exactlyEqual (this->*(field.member), other.*(field.member)); });
}

//==============================================================================
GlintcraftAudioProcessor::GlintcraftAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, SavedStateReader::rootTag, createParameterLayout())
{
    stringAgeValue = parameters.getRawParameterValue (IDs::stringAge);
    instrumentValue = parameters.getRawParameterValue (IDs::instrument);
    presenceAmountValue = parameters.getRawParameterValue (IDs::presenceAmount);
    attackRestoreValue = parameters.getRawParameterValue (IDs::attackRestore);
    harmonicExciteValue = parameters.getRawParameterValue (IDs::harmonicExcite);
    sustainShapeValue = parameters.getRawParameterValue (IDs::sustainShape);
    wetDryMixValue = parameters.getRawParameterValue (IDs::wetDryMix);
    monitorModeValue = parameters.getRawParameterValue (IDs::monitorMode);
    bypassValue = parameters.getRawParameterValue (IDs::bypass);
    stringAgeParameter = parameters.getParameter (IDs::stringAge);
    instrumentParameter = parameters.getParameter (IDs::instrument);
    wetDryMixParameter = parameters.getParameter (IDs::wetDryMix);
    for (size_t i = 0; i < linkedParameterIDs.size(); ++i)
        linkedParameters[i] = parameters.getParameter (linkedParameterIDs[i]);
    bypassParameter = parameters.getParameter (IDs::bypass);

    for (auto* id : listenedParameterIDs)
        parameters.addParameterListener (id, this);

    growListenerListsAhead();

    snapshots.modify ([this] (SoundSnapshots& both)
                      {
                          both.a = captureSoundSnapshot();
                          both.b = captureSoundSnapshot();
                      });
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

juce::AudioProcessorValueTreeState::ParameterLayout GlintcraftAudioProcessor::createParameterLayout()
{
    using namespace juce;
    const auto id = [] (const char* name) { return ParameterID { name, IDs::versionHint }; };
    const NormalisableRange<float> unitRange { 0.0f, 1.0f };

    std::vector<std::unique_ptr<RangedAudioParameter>> params;
    params.push_back (std::make_unique<AudioParameterFloat> (id (IDs::stringAge), "String Age", unitRange, 0.5f,
                                                             AudioParameterFloatAttributes().withMeta (true)));
    params.push_back (std::make_unique<AudioParameterChoice> (id (IDs::instrument), "Instrument", StringArray { "Guitar", "Bass" }, 0));
    params.push_back (std::make_unique<AudioParameterFloat> (id (IDs::presenceAmount), "Spark", unitRange, 0.5f));
    params.push_back (std::make_unique<AudioParameterFloat> (id (IDs::attackRestore), "Bite", unitRange, 0.5f));
    params.push_back (std::make_unique<AudioParameterFloat> (id (IDs::harmonicExcite), "Shimmer", unitRange, 0.5f));
    params.push_back (std::make_unique<AudioParameterFloat> (id (IDs::sustainShape), "Bloom", unitRange, 0.5f));
    params.push_back (std::make_unique<AudioParameterFloat> (id (IDs::wetDryMix), "Wet/Dry Mix", NormalisableRange<float> { 0.0f, 100.0f }, 100.0f,
                                                             AudioParameterFloatAttributes().withLabel ("%")));
    params.push_back (std::make_unique<AudioParameterChoice> (id (IDs::monitorMode), "Monitor Mode", StringArray { "Normal", "Delta" }, 0));
    params.push_back (std::make_unique<AudioParameterBool> (id (IDs::abCompare), "A/B Compare", false,
                                                            AudioParameterBoolAttributes().withMeta (true)));
    params.push_back (std::make_unique<AudioParameterBool> (id (IDs::bypass), "Bypass", false));

    return { params.begin(), params.end() };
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
    engine.prepare (sampleRate, numChannels, samplesPerBlock, wetShare());
}

void GlintcraftAudioProcessor::releaseResources()
{
    engine.reset();
}

float GlintcraftAudioProcessor::wetShare() const noexcept
{
    return juce::jlimit (0.0f, 1.0f, wetDryMixValue->load() / 100.0f);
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
    inputLevelDb.store (inputDb, std::memory_order_relaxed);

    if (bypassValue->load() > 0.5f)
    {
        outputLevelDb.store (inputDb, std::memory_order_relaxed);
        return;
    }

    RestorationEngine::Settings settings;
    settings.isBass = instrumentValue->load() > 0.5f;
    settings.attack = attackRestoreValue->load();
    settings.harmonic = harmonicExciteValue->load();
    settings.presence = presenceAmountValue->load();
    settings.sustain = sustainShapeValue->load();
    settings.wetShare = wetShare();
    settings.deltaMonitoring = juce::roundToInt (monitorModeValue->load()) == 1;
    engine.process (buffer, settings);

    outputLevelDb.store (juce::Decibels::gainToDecibels (BlockPeak::magnitude (buffer)), std::memory_order_relaxed);
}

//==============================================================================
float GlintcraftAudioProcessor::getLinkedOffset (LinkedControl control) const noexcept
{
    return linkedOffsets[static_cast<size_t> (control)]->load();
}

void GlintcraftAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (growingListenerLists)
    {
        // One nested notification per linked control, as a corrected echo makes.
        for (auto* parameter : linkedParameters)
            if (parameterID == parameter->paramID && ! applyingMacro.exchange (true))
            {
                parameter->sendValueChangedMessageToListeners (parameter->getValue());
                applyingMacro.store (false);
            }

        return;
    }

    // The IDs are compared, never looked up: this may run on the host's audio thread.
    if (parameterID == IDs::stringAge)
    {
        applyMacroToLinkedParameters (newValue);
        return;
    }

    if (parameterID == IDs::abCompare)
    {
        switchSoundSnapshot (newValue);
        return;
    }

    // The macro's own writes must not turn into new offsets.
    if (applyingMacro.load())
        return;

    for (size_t i = 0; i < linkedParameterIDs.size(); ++i)
        if (parameterID == linkedParameterIDs[i])
            linkedControlChanged (i, newValue);
}

void GlintcraftAudioProcessor::startBlockOnTheParameterSide() noexcept GLINTCRAFT_NONBLOCKING
{
    // What the macro and the A/B recall changed while the wrapper applied the
    // host's changes for this block reaches the host with this block, so from the
    // next block on the host sends back what it hears now.
    hostAnnouncer.announceHostThreadChanges();

    // Read before written: a flag that is already down (nearly every block) then
    // costs no locked store.
    for (auto& moved : macroMovedThisBlock)
        if (moved.load (std::memory_order_relaxed))
            moved.store (false);
}

bool GlintcraftAudioProcessor::isStaleHostEcho (size_t control, float newValue) const noexcept
{
    // Echoes come from the host's threads, and the processor is built on the
    // message thread, where the editor and a renderer make their changes.
    return ! applyingRecall.load() && juce::Thread::getCurrentThreadId() != builderThread
           && macroMovedThisBlock[control].load() && ownLinkedValues[control].contains (newValue);
}

void GlintcraftAudioProcessor::linkedControlChanged (size_t control, float newValue)
{
    const auto macroValue = stringAgeValue->load();

    // A host sends back what it was told. When String Age automation moved the
    // macro in this block, a linked control may come back in the same block with
    // the value the macro gave it before. That is no hand-set value: the offset
    // stays, and the control returns to what the macro wants now.
    if (isStaleHostEcho (control, newValue))
    {
        const auto wanted = macroResult (control, macroValue);

        if (! juce::exactlyEqual (wanted, newValue))
        {
            applyingMacro.store (true);
            writeLinkedControl (control, wanted);
            applyingMacro.store (false);
        }

        return;
    }

    linkedOffsets[control]->store (newValue - macroValue);

    if (! applyingRecall.load())
        ownLinkedValues[control].forget();
}

float GlintcraftAudioProcessor::macroResult (size_t control, float macroValue) const noexcept
{
    return juce::jlimit (0.0f, 1.0f, linkedOffsets[control]->load() + macroValue);
}

void GlintcraftAudioProcessor::writeLinkedControl (size_t control, float value)
{
    // Remembered first: a host thread may send it back before the set returns.
    ownLinkedValues[control].remember (value);
    macroMovedThisBlock[control].store (true);

    // Notifying takes JUCE's parameter-listener locks (the parameter's and the
    // parameter state's), on whatever thread runs this, the audio thread
    // included. They are JUCE's own, held only while listeners are called, and
    // the one lock this path takes.
    linkedParameters[control]->setValueNotifyingHost (value);
    hostAnnouncer.markChanged (*linkedParameters[control]);
}

void GlintcraftAudioProcessor::applyMacroToLinkedParameters (float macroValue)
{
    applyMacroToLinkedParameters (macroValue, {});
}

void GlintcraftAudioProcessor::applyMacroToLinkedParameters (float macroValue, const LinkedValues& savedValues)
{
    applyingMacro.store (true);

    for (size_t i = 0; i < linkedParameters.size(); ++i)
    {
        auto value = macroResult (i, macroValue);

        // Offset plus macro can land a rounding step away from the value a state was
        // saved with; keeping the saved value lets the restored state write the same bytes.
        if (savedValues[i].has_value() && std::abs (*savedValues[i] - value) <= macroRoundingTolerance)
            value = *savedValues[i];

        writeLinkedControl (i, value);
    }

    applyingMacro.store (false);
}

//==============================================================================
GlintcraftAudioProcessor::SoundSnapshot GlintcraftAudioProcessor::captureSoundSnapshot() const noexcept
{
    SoundSnapshot snapshot;
    snapshot.stringAge = stringAgeValue->load();
    snapshot.instrument = instrumentValue->load();
    snapshot.presence = presenceAmountValue->load();
    snapshot.attack = attackRestoreValue->load();
    snapshot.harmonic = harmonicExciteValue->load();
    snapshot.sustain = sustainShapeValue->load();
    snapshot.wetDry = wetDryMixValue->load();
    return snapshot;
}

void GlintcraftAudioProcessor::setParameterNotifyingHost (juce::RangedAudioParameter& parameter, float plainValue)
{
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
    hostAnnouncer.markChanged (parameter);
}

void GlintcraftAudioProcessor::recallSoundSnapshot (const SoundSnapshot& snapshot)
{
    const ScopedFlag recalling (applyingRecall);

    // The macro first, so that the four controls recalled after it get their
    // offsets measured against the recalled String Age.
    setParameterNotifyingHost (*stringAgeParameter, snapshot.stringAge);

    const std::array<float, numLinkedControls> linked { snapshot.presence, snapshot.attack, snapshot.harmonic, snapshot.sustain };
    for (size_t i = 0; i < linked.size(); ++i)
    {
        ownLinkedValues[i].remember (linked[i]);
        setParameterNotifyingHost (*linkedParameters[i], linked[i]);
    }

    setParameterNotifyingHost (*instrumentParameter, snapshot.instrument);
    setParameterNotifyingHost (*wetDryMixParameter, snapshot.wetDry);
}

void GlintcraftAudioProcessor::switchSoundSnapshot (float newValue)
{
    const auto switchingToB = newValue > 0.5f;
    const auto live = captureSoundSnapshot();

    // Storing the side being left and taking the other one is one step, so a state
    // saved or restored on another thread meanwhile sees both settings whole.
    const auto both = snapshots.modify ([&] (SoundSnapshots& s) { (switchingToB ? s.a : s.b) = live; });
    recallSoundSnapshot (switchingToB ? both.b : both.a);
}

//==============================================================================
void GlintcraftAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameters.copyState();
    const auto xml = state.createXml();

    if (xml == nullptr)
        return;

    for (size_t i = 0; i < offsetAttributeNames.size(); ++i)
        xml->setAttribute (offsetAttributeNames[i], static_cast<double> (linkedOffsets[i]->load()));

    const auto both = snapshots.load();
    writeSnapshot (*xml, "snapA", both.a);
    writeSnapshot (*xml, "snapB", both.b);

    copyXmlToBinary (*xml, destData);
}

void GlintcraftAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = SavedStateReader::read (data, sizeInBytes).xml;

    if (xml == nullptr)
        return;

    SavedStateReader::dropNonFiniteParameterValues (*xml);
    const ScopedFlag restoring (applyingRecall);
    parameters.replaceState (juce::ValueTree::fromXml (*xml));

    for (size_t i = 0; i < offsetAttributeNames.size(); ++i)
        linkedOffsets[i]->store (SavedStateReader::readOffset (*xml, offsetAttributeNames[i]));

    snapshots.modify ([&] (SoundSnapshots& both)
                      {
                          readSnapshot (*xml, "snapA", both.a);
                          readSnapshot (*xml, "snapB", both.b);
                      });

    LinkedValues savedValues;
    for (size_t i = 0; i < linkedParameterIDs.size(); ++i)
        savedValues[i] = SavedStateReader::readParameterValue (*xml, linkedParameterIDs[i]);

    applyMacroToLinkedParameters (stringAgeValue->load(), savedValues);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new GlintcraftAudioProcessor();
}
