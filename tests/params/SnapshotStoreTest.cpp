#include "params/SnapshotStore.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{
// Fourteen floats, as the two A/B settings are; a whole record has them all equal.
struct Counters
{
    std::array<float, 14> values {};

    bool isWhole() const
    {
        return std::all_of (values.begin(), values.end(), [this] (float v) { return v == values[0]; });
    }
};

constexpr int changesPerWriter = 20000;

// Holds a reader halfway through copying a record until the writers have
// published more changes than the store has slots, so that the slot it copies
// from is written again under it: a read that did not notice would come back
// torn. The readers' first reads are held before any writer starts, so every
// run has such reads; later ones are held now and then while writing goes on.
struct HoldReaders
{
    static constexpr int overtakingChanges = 32;
    static constexpr int readsBetweenHolds = 1000;

    static inline std::atomic<int> changesPublished { 0 }, readsHeld { 0 };
    static inline std::atomic<bool> writing { false };
    static inline thread_local int readsUntilHeld = -1; // never held: the writers' own reads

    static void startWriting()
    {
        changesPublished = 0;
        readsHeld = 0;
        writing = true;
    }

    static void halfwayThroughACopy() noexcept
    {
        if (readsUntilHeld < 0 || readsUntilHeld-- > 0)
            return;

        readsUntilHeld = readsBetweenHolds;
        const auto until = changesPublished.load() + overtakingChanges;
        ++readsHeld;

        while (writing && changesPublished.load() < until)
            std::this_thread::yield();
    }
};
} // namespace

TEST (SnapshotStore, StartsFromTheRecordsDefaultsAndKeepsWhatWasPublished)
{
    SnapshotStore<Counters> store;
    EXPECT_EQ (store.load().values, Counters {}.values);

    for (int round = 1; round <= 20; ++round)
    {
        const auto published = store.modify ([round] (Counters& c) { c.values.fill (static_cast<float> (round)); });
        EXPECT_EQ (published.values[13], static_cast<float> (round));
        EXPECT_EQ (store.load().values, published.values) << "round " << round;
    }
}

// Two writers add one to every field at a time while two readers look on, some
// of their reads overtaken halfway: no reader ever sees half of a change, and
// the total shows that none was lost. Under ThreadSanitizer this also shows that
// the exchange has no data race.
TEST (SnapshotStore, ConcurrentChangesAreNeitherTornNorLost)
{
    SnapshotStore<Counters, HoldReaders> store;
    std::atomic<int> tornReads { 0 }, reads { 0 };
    constexpr int numReaders = 2;
    HoldReaders::startWriting();

    const auto writer = [&]
    {
        while (HoldReaders::readsHeld < numReaders)
            std::this_thread::yield();

        for (int i = 0; i < changesPerWriter; ++i)
        {
            store.modify ([] (Counters& c)
                          {
                              for (auto& v : c.values)
                                  v += 1.0f;
                          });
            ++HoldReaders::changesPublished;
        }
    };

    const auto reader = [&]
    {
        HoldReaders::readsUntilHeld = 0;

        while (HoldReaders::writing)
        {
            if (! store.load().isWhole())
                ++tornReads;
            ++reads;
        }
    };

    std::vector<std::thread> readers;
    for (int i = 0; i < numReaders; ++i)
        readers.emplace_back (reader);

    std::thread first (writer), second (writer);
    first.join();
    second.join();
    HoldReaders::writing = false;
    for (auto& t : readers)
        t.join();

    const auto final = store.load();
    EXPECT_TRUE (final.isWhole());
    EXPECT_EQ (final.values[0], static_cast<float> (2 * changesPerWriter)) << "every change counted once";
    EXPECT_EQ (tornReads.load(), 0) << "of " << reads.load() << " reads";
}
