#include "PluginProcessor.h"

#include "ParameterIDs.h"
#include "PluginEditor.h"
#include "SavedStateReader.h"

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

float peakDecibels (const juce::AudioBuffer<float>& buffer)
{
    if (buffer.getNumChannels() == 0 || buffer.getNumSamples() == 0)
        return -100.0f;

    return juce::Decibels::gainToDecibels (buffer.getMagnitude (0, buffer.getNumSamples()));
}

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
      parameters (*this, nullptr, "PARAMETERS", createParameterLayout())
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
    bypassParameter = parameters.getParameter (IDs::bypass);

    for (auto* id : listenedParameterIDs)
        parameters.addParameterListener (id, this);

    snapshotA = captureSoundSnapshot();
    snapshotB = captureSoundSnapshot();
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

    const auto numSamples = buffer.getNumSamples();
    const auto numOutputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    for (auto ch = getTotalNumInputChannels(); ch < numOutputs; ++ch)
        buffer.clear (ch, 0, numSamples);

    inputLevelDb.store (peakDecibels (buffer));

    if (bypassValue->load() > 0.5f)
    {
        outputLevelDb.store (inputLevelDb.load());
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

    outputLevelDb.store (peakDecibels (buffer));
}

//==============================================================================
float GlintcraftAudioProcessor::getLinkedOffset (LinkedControl control) const noexcept
{
    return linkedOffsets[static_cast<size_t> (control)]->load();
}

void GlintcraftAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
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

    const auto macroValue = stringAgeValue->load();

    for (size_t i = 0; i < linkedParameterIDs.size(); ++i)
        if (parameterID == linkedParameterIDs[i])
            linkedOffsets[i]->store (newValue - macroValue);
}

void GlintcraftAudioProcessor::applyMacroToLinkedParameters (float macroValue)
{
    applyMacroToLinkedParameters (macroValue, {});
}

void GlintcraftAudioProcessor::applyMacroToLinkedParameters (float macroValue, const LinkedValues& savedValues)
{
    applyingMacro.store (true);

    for (size_t i = 0; i < linkedParameterIDs.size(); ++i)
    {
        const auto offset = linkedOffsets[i]->load();
        auto* parameter = findParameter (linkedParameterIDs[i]);

        if (parameter == nullptr)
            continue;

        auto value = juce::jlimit (0.0f, 1.0f, offset + macroValue);

        // Offset plus macro can land a rounding step away from the value a state was
        // saved with; keeping the saved value lets the restored state write the same bytes.
        if (savedValues[i].has_value() && std::abs (*savedValues[i] - value) <= macroRoundingTolerance)
            value = *savedValues[i];

        parameter->setValueNotifyingHost (value);
        hostAnnouncer.markChanged (*parameter);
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

void GlintcraftAudioProcessor::setParameterNotifyingHost (const char* parameterID, float plainValue)
{
    if (auto* parameter = findParameter (parameterID))
    {
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
        hostAnnouncer.markChanged (*parameter);
    }
}

void GlintcraftAudioProcessor::recallSoundSnapshot (const SoundSnapshot& snapshot)
{
    // The macro first, so that the four controls recalled after it get their
    // offsets measured against the recalled String Age.
    setParameterNotifyingHost (IDs::stringAge, snapshot.stringAge);
    setParameterNotifyingHost (IDs::presenceAmount, snapshot.presence);
    setParameterNotifyingHost (IDs::attackRestore, snapshot.attack);
    setParameterNotifyingHost (IDs::harmonicExcite, snapshot.harmonic);
    setParameterNotifyingHost (IDs::sustainShape, snapshot.sustain);
    setParameterNotifyingHost (IDs::instrument, snapshot.instrument);
    setParameterNotifyingHost (IDs::wetDryMix, snapshot.wetDry);
}

void GlintcraftAudioProcessor::switchSoundSnapshot (float newValue)
{
    const auto switchingToB = newValue > 0.5f;
    auto& leaving = switchingToB ? snapshotA : snapshotB;
    const auto recalled = switchingToB ? snapshotB : snapshotA;

    leaving = captureSoundSnapshot();
    recallSoundSnapshot (recalled);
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

    writeSnapshot (*xml, "snapA", snapshotA);
    writeSnapshot (*xml, "snapB", snapshotB);

    copyXmlToBinary (*xml, destData);
}

void GlintcraftAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = SavedStateReader::parse (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
        return;

    SavedStateReader::dropNonFiniteParameterValues (*xml);
    parameters.replaceState (juce::ValueTree::fromXml (*xml));

    for (size_t i = 0; i < offsetAttributeNames.size(); ++i)
        linkedOffsets[i]->store (SavedStateReader::readOffset (*xml, offsetAttributeNames[i]));

    readSnapshot (*xml, "snapA", snapshotA);
    readSnapshot (*xml, "snapB", snapshotB);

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
