#pragma once

#include "HostAnnouncer.h"
#include "MacroLink.h"
#include "ParameterValues.h"
#include "SnapshotStore.h"
#include "SoundSnapshot.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The A and B settings and the switch between them. Switching stores the live
// sound into the side being left and takes the other side in one step of the
// store, then recalls it. A host may switch on its audio thread while another of
// its threads saves or restores the state, so the two settings change only as a
// whole; nothing here allocates or looks a parameter up by ID.
class ABCompare
{
public:
    // Both settings start as the live sound.
    ABCompare (juce::AudioProcessorValueTreeState& parameters, const ParameterValues& liveValues,
               MacroLink& macroLink, HostAnnouncer& announcer);

    // The A/B switch moved: true (above one half) for B.
    void switchTo (float newValue);

    SoundSnapshots load() const noexcept { return snapshots.load(); }

    // Replaces both settings as one step (see SnapshotStore::modify).
    template <typename Change>
    void modify (Change&& change) noexcept
    {
        snapshots.modify (std::forward<Change> (change));
    }

private:
    SoundSnapshot capture() const noexcept;
    void recall (const SoundSnapshot& snapshot);
    void setNotifyingHost (juce::RangedAudioParameter& parameter, float plainValue);

    const ParameterValues& values;
    MacroLink& macro;
    HostAnnouncer& hostAnnouncer;

    // The parameters a recall writes besides the macro's four, held so that no
    // recall on the audio thread looks one up by ID.
    juce::RangedAudioParameter* stringAgeParameter = nullptr;
    juce::RangedAudioParameter* instrumentParameter = nullptr;
    juce::RangedAudioParameter* wetDryMixParameter = nullptr;

    SnapshotStore<SoundSnapshots> snapshots;

    JUCE_DECLARE_NON_COPYABLE (ABCompare)
};
