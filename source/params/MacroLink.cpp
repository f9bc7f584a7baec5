#include "MacroLink.h"

namespace
{
// Forming offset = value - macro and then offset + macro rounds twice, each time by
// at most half a float step of the larger operand (at most 1 here).
constexpr float macroRoundingTolerance = 2.0f * std::numeric_limits<float>::epsilon();
} // namespace

MacroLink::MacroLink (juce::AudioProcessorValueTreeState& parameters, const ParameterValues& values, HostAnnouncer& announcer)
    : hostAnnouncer (announcer),
      stringAgeValue (values.stringAge)
{
    for (size_t i = 0; i < linkedParameterIDs.size(); ++i)
        linkedParameters[i] = parameters.getParameter (linkedParameterIDs[i]);
}

float MacroLink::getOffset (LinkedControl control) const noexcept
{
    return offsets[static_cast<size_t> (control)].load();
}

MacroLink::Offsets MacroLink::getOffsets() const noexcept
{
    Offsets values;
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = offsets[i].load();

    return values;
}

void MacroLink::setOffsets (const Offsets& newOffsets) noexcept
{
    for (size_t i = 0; i < newOffsets.size(); ++i)
        offsets[i].store (newOffsets[i]);
}

void MacroLink::rememberOwnValue (LinkedControl control, float value) noexcept
{
    ownLinkedValues[static_cast<size_t> (control)].remember (value);
}

void MacroLink::notifyOnceMoreFromInside (const juce::String& parameterID)
{
    for (auto* parameter : linkedParameters)
        if (parameterID == parameter->paramID && ! applyingMacro.exchange (true))
        {
            parameter->sendValueChangedMessageToListeners (parameter->getValue());
            applyingMacro.store (false);
        }
}

void MacroLink::linkedControlChanged (const juce::String& parameterID, float newValue)
{
    // The macro's own writes must not turn into new offsets.
    if (applyingMacro.load())
        return;

    // The IDs are compared, never looked up: this may run on the host's audio thread.
    for (size_t i = 0; i < linkedParameterIDs.size(); ++i)
        if (parameterID == linkedParameterIDs[i])
            controlMoved (i, newValue);
}

void MacroLink::startBlock() noexcept GLINTCRAFT_NONBLOCKING
{
    // Read before written: a flag that is already down (nearly every block) then
    // costs no locked store.
    for (auto& moved : macroMovedThisBlock)
        if (moved.load (std::memory_order_relaxed))
            moved.store (false);
}

bool MacroLink::isStaleHostEcho (size_t control, float newValue) const noexcept
{
    // Echoes come from the host's threads, and the processor is built on the
    // message thread, where the editor and a renderer make their changes.
    return ! applyingRecall.load() && juce::Thread::getCurrentThreadId() != builderThread
           && macroMovedThisBlock[control].load() && ownLinkedValues[control].contains (newValue);
}

void MacroLink::controlMoved (size_t control, float newValue)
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

    offsets[control].store (newValue - macroValue);

    if (! applyingRecall.load())
        ownLinkedValues[control].forget();
}

float MacroLink::macroResult (size_t control, float macroValue) const noexcept
{
    return juce::jlimit (0.0f, 1.0f, offsets[control].load() + macroValue);
}

void MacroLink::writeLinkedControl (size_t control, float value)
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

void MacroLink::apply (float macroValue, const LinkedValues& savedValues)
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
