#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

// One small record of floats that any thread may read or replace, without a lock
// and without allocating: a host may switch A/B on its audio thread while another
// of its threads saves or restores the state.
//
// A change is written into a slot nobody reads, then published by swapping one
// atomic word that names the slot and the version it was sealed with. A reader
// copies the published slot and keeps the copy only if the slot's version did not
// move meanwhile, so it never sees half of a change. A change is computed from the
// record it replaces and only published if that record is still the current one;
// otherwise it is computed again from the newer record, so no change is lost.
//
// Versions: even while a slot is free or published, odd while one writer owns it.
//
// Pause: what a reader does halfway through copying a record; nothing, unless a
// test holds readers there so that writers overtake them at the worst moment.
struct NoPauseInReads
{
    static void halfwayThroughACopy() noexcept {}
};

template <typename Record, typename Pause = NoPauseInReads>
class SnapshotStore
{
public:
    static_assert (std::is_trivially_copyable_v<Record> && sizeof (Record) % sizeof (float) == 0,
                   "a record is a plain bundle of floats");

    SnapshotStore() noexcept
    {
        write (slots[0], Record {});
        slots[0].version = 2;
        published = pack (2, 0);
    }

    Record load() const noexcept
    {
        for (;;)
            if (const auto record = tryRead (published.load()))
                return *record;
    }

    // Replaces the record with a copy that change (a callable taking Record&) has
    // edited, as one step. change may run more than once when another thread
    // publishes in between, each time on the newest record. Returns what was published.
    template <typename Change>
    Record modify (Change&& change) noexcept
    {
        for (;;)
        {
            auto current = published.load();
            const auto record = tryRead (current);
            if (! record)
                continue;

            auto next = *record;
            change (next);

            const auto slot = claimSlotOtherThan (slotOf (current));
            if (slot < 0)
                continue;

            auto& target = slots[static_cast<size_t> (slot)];
            write (target, next);

            const auto sealed = target.version.load() + 1;
            const auto won = published.compare_exchange_strong (current, pack (sealed, slot));
            target.version.store (sealed);

            if (won)
                return next;
        }
    }

private:
    static constexpr size_t numFloats = sizeof (Record) / sizeof (float);

    // The published one plus one for each writer that may run at the same time.
    static constexpr int numSlots = 8;

    struct Slot
    {
        std::atomic<std::uint64_t> version { 0 };
        std::array<std::atomic<float>, numFloats> values {};
    };

    static std::uint64_t pack (std::uint64_t version, int slot) noexcept { return (version << 8) | static_cast<std::uint64_t> (slot); }
    static int slotOf (std::uint64_t word) noexcept { return static_cast<int> (word & 0xff); }
    static std::uint64_t versionOf (std::uint64_t word) noexcept { return word >> 8; }

    static void write (Slot& slot, const Record& record) noexcept
    {
        std::array<float, numFloats> floats;
        std::memcpy (floats.data(), static_cast<const void*> (&record), sizeof (Record));

        for (size_t i = 0; i < numFloats; ++i)
            slot.values[i].store (floats[i]);
    }

    // The record published as word, or nothing if its slot changed while it was
    // copied. Between publishing and sealing, the slot still carries its writer's
    // odd version, one below the published one; its values are complete by then.
    std::optional<Record> tryRead (std::uint64_t word) const noexcept
    {
        const auto& slot = slots[static_cast<size_t> (slotOf (word))];
        const auto version = versionOf (word);
        const auto isPublishedVersion = [version] (std::uint64_t v) { return v == version || v + 1 == version; };

        if (! isPublishedVersion (slot.version.load()))
            return std::nullopt;

        std::array<float, numFloats> floats;
        for (size_t i = 0; i < numFloats; ++i)
        {
            if (i == numFloats / 2)
                Pause::halfwayThroughACopy();

            floats[i] = slot.values[i].load();
        }

        if (! isPublishedVersion (slot.version.load()))
            return std::nullopt;

        Record record;
        std::memcpy (static_cast<void*> (&record), floats.data(), sizeof (Record));
        return record;
    }

    // A free slot, now owned by the caller, or -1 when every other slot is busy.
    int claimSlotOtherThan (int publishedSlot) noexcept
    {
        for (int step = 1; step < numSlots; ++step)
        {
            const auto index = (publishedSlot + step) % numSlots;
            auto& slot = slots[static_cast<size_t> (index)];
            auto version = slot.version.load();

            if (version % 2 != 0 || ! slot.version.compare_exchange_strong (version, version + 1))
                continue;

            // Another writer may have published this slot after it was chosen;
            // a published slot is handed back untouched.
            if (slotOf (published.load()) == index)
            {
                slot.version.store (version);
                continue;
            }

            return index;
        }

        return -1;
    }

    std::array<Slot, numSlots> slots;
    std::atomic<std::uint64_t> published { 0 };
};
