/*
 * Holds an A and a B snapshot of seven sound values in a SnapshotStore and swaps between them.
 * capture reads the live values; switchTo stores them into the side being left and takes the other
 * side in one modify call, then recall writes each stored value back through its parameter. Every
 * write notifies the host and marks the parameter with HostAnnouncer, so the value is announced
 * again if the wrapper drops the first notification.
 */
#include "ABCompare.h"

#include "ParameterIDs.h"

ABCompare::ABCompare (juce::AudioProcessorValueTreeState& parameters, const ParameterValues& liveValues,
                      MacroLink& macroLink, HostAnnouncer& announcer)
    : values (liveValues),
      macro (macroLink),
      hostAnnouncer (announcer),
      stringAgeParameter (parameters.getParameter (ParameterIDs::stringAge)),
      instrumentParameter (parameters.getParameter (ParameterIDs::instrument)),
      wetDryMixParameter (parameters.getParameter (ParameterIDs::wetDryMix))
{

    // Both sides start as the sound at construction, so the first switch recalls that sound.
    snapshots.modify ([this] (SoundSnapshots& both)
                      {
                          both.a = capture();
                          both.b = capture();
                      });
}

SoundSnapshot ABCompare::capture() const noexcept
{
    SoundSnapshot snapshot;
    snapshot.stringAge = values.stringAge->load();
    snapshot.instrument = values.instrument->load();
    snapshot.presence = values.presenceAmount->load();
    snapshot.attack = values.attackRestore->load();
    snapshot.harmonic = values.harmonicExcite->load();
    snapshot.sustain = values.sustainShape->load();
    snapshot.wetDry = values.wetDryMix->load();
    return snapshot;
}

void ABCompare::setNotifyingHost (juce::RangedAudioParameter& parameter, float plainValue)
{
    // The host takes normalised values; marking after the write records the value the parameter
    // now holds, which announce compares with before resending.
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
        const auto control = static_cast<MacroLink::LinkedControl> (i);
        macro.rememberOwnValue (control, linked[i]);
        setNotifyingHost (macro.getLinkedParameter (control), linked[i]);
    }

    setNotifyingHost (*instrumentParameter, snapshot.instrument);
    setNotifyingHost (*wetDryMixParameter, snapshot.wetDry);
}

void ABCompare::switchTo (float newValue)
{
    // 1.0 selects B, while 0.0 and exactly 0.5 select A.
    const auto switchingToB = newValue > 0.5f;
    const auto live = capture();

    // Storing the side being left and taking the other one is one step, so a state
    // saved or restored on another thread meanwhile sees both settings whole.
    const auto both = snapshots.modify ([&] (SoundSnapshots& s) { (switchingToB ? s.a : s.b) = live; });
    // Recalls from the copy that modify returned, so the store is not read a second time.
    recall (switchingToB ? both.b : both.a);
}
