#include "SnapshotStore.h"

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

// Two writers add one to every field at a time while two readers look on: no
// reader ever sees half of a change, and the total shows that none was lost.
// Under ThreadSanitizer this also shows that the exchange has no data race.
TEST (SnapshotStore, ConcurrentChangesAreNeitherTornNorLost)
{
    SnapshotStore<Counters> store;
    std::atomic<bool> writing { true };
    std::atomic<int> tornReads { 0 }, reads { 0 };

    const auto writer = [&]
    {
        for (int i = 0; i < changesPerWriter; ++i)
            store.modify ([] (Counters& c)
                          {
                              for (auto& v : c.values)
                                  v += 1.0f;
                          });
    };

    const auto reader = [&]
    {
        while (writing)
        {
            if (! store.load().isWhole())
                ++tornReads;
            ++reads;
        }
    };

    std::vector<std::thread> readers;
    for (int i = 0; i < 2; ++i)
        readers.emplace_back (reader);

    std::thread first (writer), second (writer);
    first.join();
    second.join();
    writing = false;
    for (auto& t : readers)
        t.join();

    const auto final = store.load();
    EXPECT_TRUE (final.isWhole());
    EXPECT_EQ (final.values[0], static_cast<float> (2 * changesPerWriter)) << "every change counted once";
    EXPECT_EQ (tornReads.load(), 0) << "of " << reads.load() << " reads";
}
