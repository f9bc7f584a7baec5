#pragma once

#include "../RealtimeAnnotations.h"
#include "HostAnnouncer.h"
#include "OwnValueHistory.h"
#include "ParameterIDs.h"
#include "ParameterValues.h"
#include "ScopedFlag.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <atomic>
#include <optional>

// The "String Age" macro and the four controls that follow it: each linked
// control is its hand-set offset plus the macro, limited to 0..1. A person's move
// of a linked control sets a new offset; the macro's own writes, an A/B recall
// and a state restore never do.
//
// Any of this may run on the host's audio thread (automation is applied there
// just before a block), so it allocates nothing and looks no parameter up by ID:
// the parameters are held from the constructor, the state is single atomics.
class MacroLink
{
public:
    // The four controls that follow the macro, in their fixed order.
    enum LinkedControl { presenceLink, attackLink, harmonicLink, sustainLink, numLinkedControls };

    static constexpr std::array<const char*, numLinkedControls> linkedParameterIDs {
        ParameterIDs::presenceAmount, ParameterIDs::attackRestore, ParameterIDs::harmonicExcite, ParameterIDs::sustainShape
    };

    using Offsets = std::array<float, numLinkedControls>;
    using LinkedValues = std::array<std::optional<float>, numLinkedControls>;

    // Built on the message thread, with the processor: a change from any other
    // thread may be a host's echo.
    MacroLink (juce::AudioProcessorValueTreeState& parameters, const ParameterValues& values, HostAnnouncer& announcer);

    // Writes each linked control as its offset plus macroValue, telling the host.
    // savedValues are the values a state being restored was saved with.
    void apply (float macroValue, const LinkedValues& savedValues = {});

    // A parameter changed: a linked control's change sets its offset, or answers
    // a host's stale echo. The macro's own writes and other parameters are left alone.
    void linkedControlChanged (const juce::String& parameterID, float newValue);

    // At the start of each block: the macro has moved nothing in this one yet.
    void startBlock() noexcept GLINTCRAFT_NONBLOCKING;

    float getOffset (LinkedControl control) const noexcept;
    Offsets getOffsets() const noexcept;
    void setOffsets (const Offsets& newOffsets) noexcept;
    bool isApplying() const noexcept { return applyingMacro.load(); }

    // Held while an A/B recall or a state restore writes parameters: their values
    // are meant as written, never taken for a host's echo.
    [[nodiscard]] ScopedFlag meanWrites() noexcept { return ScopedFlag (applyingRecall); }

    // The A/B recall writes the linked controls itself; a host may send those
    // values back later, after the macro has moved on.
    void rememberOwnValue (LinkedControl control, float value) noexcept;
    juce::RangedAudioParameter& getLinkedParameter (LinkedControl control) const noexcept { return *linkedParameters[static_cast<size_t> (control)]; }

    // For the processor's constructor: a linked control's listeners are called
    // once more from inside their own notification, as a corrected echo does, so
    // that JUCE grows its lists for that on this thread (see growListenerListsAhead).
    void notifyOnceMoreFromInside (const juce::String& parameterID);

private:
    void controlMoved (size_t control, float newValue);
    bool isStaleHostEcho (size_t control, float newValue) const noexcept;
    float macroResult (size_t control, float macroValue) const noexcept;
    void writeLinkedControl (size_t control, float value);

    HostAnnouncer& hostAnnouncer;
    std::atomic<float>* stringAgeValue = nullptr;
    std::array<juce::RangedAudioParameter*, numLinkedControls> linkedParameters {};

    std::array<std::atomic<float>, numLinkedControls> offsets {};
    std::atomic<bool> applyingMacro { false };
    std::atomic<bool> applyingRecall { false };

    // The values the processor gave each linked control, and whether the macro
    // moved it in the current block: together they tell a host's stale echo.
    std::array<OwnValueHistory, numLinkedControls> ownLinkedValues;
    std::array<std::atomic<bool>, numLinkedControls> macroMovedThisBlock {};
    const juce::Thread::ThreadID builderThread = juce::Thread::getCurrentThreadId();

    JUCE_DECLARE_NON_COPYABLE (MacroLink)
};
