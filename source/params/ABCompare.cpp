#include "ABCompare.h"

#include "ParameterIDs.h"

ABCompare::ABCompare (juce::AudioProcessorValueTreeState& parameters, MacroLink& macroLink, HostAnnouncer& announcer)
    : macro (macroLink),
      hostAnnouncer (announcer)
{
    namespace IDs = ParameterIDs;
    stringAgeValue = parameters.getRawParameterValue (IDs::stringAge);
    instrumentValue = parameters.getRawParameterValue (IDs::instrument);
    presenceAmountValue = parameters.getRawParameterValue (IDs::presenceAmount);
    attackRestoreValue = parameters.getRawParameterValue (IDs::attackRestore);
    harmonicExciteValue = parameters.getRawParameterValue (IDs::harmonicExcite);
    sustainShapeValue = parameters.getRawParameterValue (IDs::sustainShape);
    wetDryMixValue = parameters.getRawParameterValue (IDs::wetDryMix);

    stringAgeParameter = parameters.getParameter (IDs::stringAge);
    instrumentParameter = parameters.getParameter (IDs::instrument);
    wetDryMixParameter = parameters.getParameter (IDs::wetDryMix);
    for (size_t i = 0; i < MacroLink::linkedParameterIDs.size(); ++i)
        linkedParameters[i] = parameters.getParameter (MacroLink::linkedParameterIDs[i]);

    snapshots.modify ([this] (SoundSnapshots& both)
                      {
                          both.a = capture();
                          both.b = capture();
                      });
}

SoundSnapshot ABCompare::capture() const noexcept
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

void ABCompare::setNotifyingHost (juce::RangedAudioParameter& parameter, float plainValue)
{
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
    hostAnnouncer.markChanged (parameter);
}

void ABCompare::recall (const SoundSnapshot& snapshot)
{
    const auto recalling = macro.meanWrites();

    // The macro first, so that the four controls recalled after it get their
    // offsets measured against the recalled String Age.
    setNotifyingHost (*stringAgeParameter, snapshot.stringAge);

    const std::array<float, MacroLink::numLinkedControls> linked { snapshot.presence, snapshot.attack, snapshot.harmonic, snapshot.sustain };
    for (size_t i = 0; i < linked.size(); ++i)
    {
        macro.rememberOwnValue (static_cast<MacroLink::LinkedControl> (i), linked[i]);
        setNotifyingHost (*linkedParameters[i], linked[i]);
    }

    setNotifyingHost (*instrumentParameter, snapshot.instrument);
    setNotifyingHost (*wetDryMixParameter, snapshot.wetDry);
}

void ABCompare::switchTo (float newValue)
{
    const auto switchingToB = newValue > 0.5f;
    const auto live = capture();

    // Storing the side being left and taking the other one is one step, so a state
    // saved or restored on another thread meanwhile sees both settings whole.
    const auto both = snapshots.modify ([&] (SoundSnapshots& s) { (switchingToB ? s.a : s.b) = live; });
    recall (switchingToB ? both.b : both.a);
}
