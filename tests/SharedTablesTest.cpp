/*
 * Checks how the shared directory is chosen and created, how table files in it are mapped into
 * memory, and how heartbeats claim, stamp and release slots of a BassTable. The mapping tests
 * first put something at a path, then look at both the returned memory and what is left on disk.
 * The heartbeat tests need no file: they use a table on the heap and forge other instances by
 * writing its slots directly. TMPDIR is state of the whole process and must be set before these
 * tests run, since the directory tests read it and put it back.
 */
#include "processor/share/BassHeartbeat.h"
#include "processor/share/SharedTables.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
// Sets or unsets TMPDIR for one test and puts the private one back afterwards.
class ScopedTmpdir
{
public:
    // The value is copied because a later setenv may invalidate the pointer getenv returned.
    // TMPDIR must be set here: a std::string cannot be built from null.
    explicit ScopedTmpdir (const char* value) : saved (std::getenv ("TMPDIR"))
    {
        // Null removes the variable, while "" leaves it set but empty; the two are separate cases
        // below.
        if (value == nullptr)
            unsetenv ("TMPDIR");
        else
            setenv ("TMPDIR", value, 1);
    }
    ~ScopedTmpdir() { setenv ("TMPDIR", saved.c_str(), 1); }

private:
    std::string saved;
};

struct DirCase
{
    const char* tmpdir;
    const char* expected;
};

class SharedDirPath : public ::testing::TestWithParam<DirCase> {};

TEST_P (SharedDirPath, FollowsTmpdirOrFallsBackToTmp)
{
    // Has to outlive the call below, which reads the variable afresh for each case.
    const ScopedTmpdir tmpdir (GetParam().tmpdir);
    EXPECT_EQ (qm::sharedDirPath().getFullPathName(), GetParam().expected);
}

// Only an absolute TMPDIR is followed. Unset, empty and relative values all end in /tmp.
INSTANTIATE_TEST_SUITE_P (Tmpdir, SharedDirPath,
                          ::testing::Values (DirCase { nullptr, "/tmp/Quillmoor" },
                                             DirCase { "/var/scratch", "/var/scratch/Quillmoor" },
                                             DirCase { "", "/tmp/Quillmoor" },
                                             DirCase { "relative/dir", "/tmp/Quillmoor" }));

TEST (SharedDir, IsCreatedForTheCurrentUserOnly)
{
    const auto dir = qm::sharedDir();
    struct stat info {};
    // lstat does not follow links, so a symbolic link to a directory would not pass the next
    // check.
    ASSERT_EQ (lstat (dir.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISDIR (info.st_mode));
    // The mask drops the file type bits and leaves the permissions: everything for the owner,
    // nothing for group or others.
    EXPECT_EQ (info.st_mode & 0777, 0700u);
    EXPECT_EQ (info.st_uid, geteuid());
    EXPECT_TRUE (dir.isAChildOf (juce::File (std::getenv ("TMPDIR"))));
}

TEST (SharedTables, ProcessTablesAreMappedOnceWithTheirExactSizes)
{
    auto* spectra = qm::spectraTable();
    auto* bass = qm::bassTable();
    ASSERT_NE (spectra, nullptr);
    ASSERT_NE (bass, nullptr);
    // A second call must return the same address, not a further mapping.
    EXPECT_EQ (qm::spectraTable(), spectra);
    EXPECT_EQ (qm::bassTable(), bass);
    // The sizes are pinned because a file of any other size is replaced instead of shared, so
    // processes that disagree on a size would not meet in one table.
    EXPECT_EQ (qm::sharedDir().getChildFile ("spectra_v2.bin").getSize(), 73348);
    EXPECT_EQ (qm::sharedDir().getChildFile ("bass_v1.bin").getSize(), 96);
}

// Each case prepares what sits at the table's path before it is mapped.
class MapSharedFile : public ::testing::Test
{
protected:
    static constexpr size_t size = 96;
    // Only picks an unused name; SetUp creates the directory. It must stay declared before path,
    // which is built from it.
    juce::File dir = qm::sharedDir().getNonexistentChildFile ("map", "", false);
    juce::File path = dir.getChildFile ("table.bin");

    void SetUp() override { ASSERT_TRUE (dir.createDirectory()); }
    void TearDown() override { dir.deleteRecursively(); }

    // A failed assertion here leaves only this helper; the calling test is marked as failed but
    // runs on.
    void writeBytes (const juce::File& file, size_t count, char fill)
    {
        const std::string bytes (count, fill);
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    }

    static bool allZero (const void* memory, size_t count)
    {
        const auto* bytes = static_cast<const char*> (memory);
        return std::all_of (bytes, bytes + count, [] (char c) { return c == 0; });
    }
};

TEST_F (MapSharedFile, CreatesAMissingFileFilledWithZeros)
{
    auto* memory = qm::mapSharedFile (path, size);
    ASSERT_NE (memory, nullptr);
    EXPECT_EQ (path.getSize(), (juce::int64) size);
    EXPECT_TRUE (allZero (memory, size));
}

TEST_F (MapSharedFile, ReplacesWrongSizeFilesWithZeroFilledOnes)
{
    // One byte either side of the right size shows that the comparison is exact. The 'x' fill
    // makes any byte kept from the old file show up in allZero.
    for (size_t wrongSize : { (size_t) 0, size - 1, size + 1, (size_t) 4096 })
    {
        writeBytes (path, wrongSize, 'x');
        auto* memory = qm::mapSharedFile (path, size);
        ASSERT_NE (memory, nullptr) << wrongSize;
        EXPECT_EQ (path.getSize(), (juce::int64) size) << wrongSize;
        EXPECT_TRUE (allZero (memory, size)) << wrongSize;
    }
}

TEST_F (MapSharedFile, KeepsTheContentOfARightSizeFileAndSharesWrites)
{
    writeBytes (path, size, 'k');
    auto* first = static_cast<char*> (qm::mapSharedFile (path, size));
    // A second mapping of the same path stands in for another process. A private mapping would
    // pass the 'k' check but not show the write to index 5 here or in the file.
    auto* second = static_cast<char*> (qm::mapSharedFile (path, size));
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (first[0], 'k');

    first[5] = 'w';
    EXPECT_EQ (second[5], 'w');
    juce::MemoryBlock onDisk;
    ASSERT_TRUE (path.loadFileAsData (onDisk));
    EXPECT_EQ (static_cast<const char*> (onDisk.getData())[5], 'w');
}

TEST_F (MapSharedFile, AnOldMappingSurvivesTheReplacementOfItsFile)
{
    auto* old = static_cast<char*> (qm::mapSharedFile (path, size));
    ASSERT_NE (old, nullptr);
    old[0] = 'o';

    // The new content arrives as a new file under the same name, and the mapping call replaces
    // that one in turn. The first mapping keeps the pages of its own file, so 'o' stays readable;
    // a file shortened in place could crash whoever still reads it.
    writeBytes (path, size * 2, 'x');
    auto* fresh = static_cast<char*> (qm::mapSharedFile (path, size));
    ASSERT_NE (fresh, nullptr);
    EXPECT_EQ (old[0], 'o');
    EXPECT_EQ (fresh[0], 0);
}

TEST_F (MapSharedFile, ASymbolicLinkIsNeitherFollowedNorReplaced)
{
    const auto target = dir.getChildFile ("target.bin");
    // The target has the right size, so only the link itself can be the reason for the refusal.
    writeBytes (target, size, 't');
    ASSERT_EQ (symlink (target.getFullPathName().toRawUTF8(), path.getFullPathName().toRawUTF8()), 0);

    EXPECT_EQ (qm::mapSharedFile (path, size), nullptr);
    EXPECT_TRUE (path.isSymbolicLink());
    EXPECT_EQ (target.getSize(), (juce::int64) size);

    const auto existing = qm::mapExistingFile (path, size);
    EXPECT_EQ (existing.memory, nullptr);
    // A reader learns of failure through null memory together with a non-null problem.
    EXPECT_NE (existing.problem, nullptr);
}

TEST_F (MapSharedFile, ADirectoryInPlaceOfTheFileLeavesItUnavailable)
{
    ASSERT_TRUE (path.createDirectory());
    EXPECT_EQ (qm::mapSharedFile (path, size), nullptr);
    EXPECT_TRUE (path.isDirectory());
}

TEST_F (MapSharedFile, AnotherUsersFileIsNeitherUsedNorReplaced)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "making a file of another user needs root";

    // Size and place are right and root may open any file, so the refusal can only come from the
    // owner.
    writeBytes (path, size, 'f');
    ASSERT_EQ (chown (path.getFullPathName().toRawUTF8(), 65534, 65534), 0);
    EXPECT_EQ (qm::mapSharedFile (path, size), nullptr);

    struct stat info {};
    ASSERT_EQ (stat (path.getFullPathName().toRawUTF8(), &info), 0);
    // The unchanged owner shows that the file was not swapped for a new one.
    EXPECT_EQ (info.st_uid, 65534u);
    EXPECT_EQ (qm::mapExistingFile (path, size).memory, nullptr);
}

TEST_F (MapSharedFile, ReadersMapOnlyExistingFilesOfTheRightSize)
{
    // Unlike mapSharedFile, this call neither creates a missing file nor replaces one of the wrong
    // size.
    EXPECT_NE (qm::mapExistingFile (path, size).problem, nullptr);
    EXPECT_FALSE (path.exists());

    writeBytes (path, size + 4, 'x');
    EXPECT_NE (qm::mapExistingFile (path, size).problem, nullptr);
    EXPECT_EQ (path.getSize(), (juce::int64) size + 4);

    writeBytes (path, size, 'r');
    const auto mapping = qm::mapExistingFile (path, size);
    ASSERT_NE (mapping.memory, nullptr);
    EXPECT_EQ (mapping.problem, nullptr);
    EXPECT_EQ (static_cast<const char*> (mapping.memory)[0], 'r');
}

// The heartbeat runs against a private table; stamps are forged relative to the real clock.
class Heartbeat : public ::testing::Test
{
protected:
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 480;
    // Starts with every identity at 0, which marks a slot as free.
    std::unique_ptr<qm::BassTable> table = std::make_unique<qm::BassTable>();
    float loud[blockSize], quiet[blockSize];
    const float* loudChannels[2] = { loud, loud };
    const float* quietChannels[2] = { quiet, quiet };

    void SetUp() override
    {
        std::fill (std::begin (loud), std::end (loud), 0.0f);
        std::fill (std::begin (quiet), std::end (quiet), 0.001f);
        // A single negative sample makes the block loud, so detection has to look at magnitudes
        // and at every sample. The quiet blocks are not silent either: 0.001 lies below the
        // sounding level.
        loud[17] = -0.01f;
    }

    void beat (qm::BassHeartbeat& h, bool sounding)
    {
        h.beat (sounding ? loudChannels : quietChannels, 2, blockSize, rate);
    }

    void occupy (int slot, int32_t identity, uint32_t age)
    {
        table->identity[slot].store (identity);
        // Unsigned subtraction wraps, so the counter minus this stamp gives the age even when the
        // age exceeds the counter's value.
        table->stamp[slot].store (juce::Time::getMillisecondCounter() - age);
    }
};

TEST_F (Heartbeat, InstancesTakeTheFirstFreeSlotsAndStampThem)
{
    qm::BassHeartbeat first (table.get(), 11), second (table.get(), 22);
    const uint32_t before = juce::Time::getMillisecondCounter();
    beat (first, true);
    beat (second, false);

    EXPECT_EQ (first.slot(), 0);
    EXPECT_EQ (second.slot(), 1);
    EXPECT_EQ (table->identity[0].load(), 11);
    EXPECT_EQ (table->identity[1].load(), 22);
    EXPECT_EQ (table->activity[0].load(), 1u);
    EXPECT_EQ (table->activity[1].load(), 0u);
    EXPECT_GE (table->stamp[1].load(), before);
    EXPECT_LE (table->stamp[1].load(), juce::Time::getMillisecondCounter());
}

TEST_F (Heartbeat, ActivityHoldsForThreeTenthsOfASecondAfterTheLastLoudBlock)
{
    qm::BassHeartbeat h (table.get(), 5);
    beat (h, true);

    int quietBlocksStillActive = 0;
    // Running past the 30th block lets a hold that is too long show up as a count above 29.
    for (int block = 0; block < 40; ++block)
    {
        beat (h, false);
        quietBlocksStillActive += (int) table->activity[0].load();
    }
    // 0.3 s at 48 kHz is 14400 samples: 29 further blocks of 480 leave some hold, the 30th none.
    EXPECT_EQ (quietBlocksStillActive, 29);

    beat (h, true);
    EXPECT_EQ (table->activity[0].load(), 1u);
}

TEST_F (Heartbeat, OneSampleBeyondTheSoundingLevelAnywhereInTheBlockSounds)
{
    struct Case
    {
        int channel, index;
        float value;
        bool sounds;
    };
    // The level itself, 0.002, does not sound; only a magnitude above it does. The loud samples
    // sit at the first and last index and in between, with both signs and in both channels.
    const Case cases[] = { { 0, 0, 0.0021f, true },   { 1, blockSize - 1, -0.0021f, true }, { 0, 33, -0.5f, true },
                           { 1, 200, 0.0021f, true }, { 0, 17, 0.002f, false },            { 1, 479, -0.002f, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "channel " << c.channel << ", sample " << c.index << ": " << c.value);
        // Its destruction at the end of the round frees slot 0, so the next case finds that slot
        // again.
        qm::BassHeartbeat h (table.get(), 5);
        float channels[2][blockSize] {};
        channels[c.channel][c.index] = c.value;
        const float* pointers[2] { channels[0], channels[1] };
        h.beat (pointers, 2, blockSize, rate);
        EXPECT_EQ (table->activity[0].load(), c.sounds ? 1u : 0u);

        // A mono block has no channel 1.
        if (c.channel == 1)
        {
            beat (h, false);
            // Thirty blocks of 480 use up the whole hold of 14400 samples. The pointer to channel
            // 1 is still there, but with a channel count of 1 its loud sample must not renew the
            // hold.
            for (int block = 0; block < 30; ++block)
                h.beat (pointers, 1, blockSize, rate);
            EXPECT_EQ (table->activity[0].load(), 0u);
        }
    }
}

TEST_F (Heartbeat, EmptyBlocksOnlyRunTheHoldDown)
{
    qm::BassHeartbeat h (table.get(), 5);
    beat (h, true);
    // With no channels the loud data is ignored, yet the 14400 samples still count down the hold
    // to nothing. The call after it has channels but no samples, so it must not start a new hold.
    h.beat (loudChannels, 0, blockSize * 30, rate);
    EXPECT_EQ (table->activity[0].load(), 0u);
    h.beat (loudChannels, 2, 0, rate);
    EXPECT_EQ (table->activity[0].load(), 0u);
}

TEST_F (Heartbeat, StaleSlotsAreTakenFromThreeSecondsOn)
{
    // 2990 ms is still fresh, so the first slot is passed over; 3001 ms is past the limit, and the
    // second is taken despite its identity.
    occupy (0, 90, 2990);
    occupy (1, 91, 3001);
    qm::BassHeartbeat h (table.get(), 7);
    beat (h, false);
    EXPECT_EQ (h.slot(), 1);
    EXPECT_EQ (table->identity[0].load(), 90);
}

TEST_F (Heartbeat, ASlotTakenByAnotherInstanceIsClaimedAgainOnTheNextBlock)
{
    qm::BassHeartbeat h (table.get(), 7);
    beat (h, false);
    ASSERT_EQ (h.slot(), 0);

    // The other identity with a fresh stamp makes slot 0 foreign. The next beat has to notice this
    // before writing, leave the slot alone and claim slot 1 within the same block.
    occupy (0, 99, 0);
    beat (h, true);
    EXPECT_EQ (h.slot(), 1);
    EXPECT_EQ (table->identity[0].load(), 99);
    EXPECT_EQ (table->identity[1].load(), 7);
    EXPECT_EQ (table->activity[1].load(), 1u);
}

TEST_F (Heartbeat, AFullTableIsRetriedEveryBlock)
{
    // Identities from 100 up are never 0 and the stamps are fresh, so no slot is free or stale.
    for (int slot = 0; slot < qm::BassTable::numSlots; ++slot)
        occupy (slot, 100 + slot, 0);
    qm::BassHeartbeat h (table.get(), 7);
    beat (h, true);
    EXPECT_EQ (h.slot(), -1);
    // Without a slot, even a loud block must leave the table untouched.
    EXPECT_EQ (table->activity[0].load(), 0u);

    // An identity of 0 alone frees the slot, although its stamp is still fresh.
    table->identity[5].store (0);
    beat (h, true);
    EXPECT_EQ (h.slot(), 5);
}

TEST_F (Heartbeat, DestructionReleasesOnlyItsOwnSlot)
{
    {
        qm::BassHeartbeat h (table.get(), 7);
        beat (h, true);
    }
    EXPECT_EQ (table->identity[0].load(), 0);
    EXPECT_EQ (table->activity[0].load(), 0u);

    {
        qm::BassHeartbeat h (table.get(), 7);
        beat (h, true);
        // The slot changes hands after the last beat, so only the destructor can notice. It has to
        // compare identities before it clears anything, or it would release the other instance's
        // slot.
        occupy (0, 99, 0);
    }
    EXPECT_EQ (table->identity[0].load(), 99);
}

TEST_F (Heartbeat, WithoutATableNothingHappens)
{
    // A null table is allowed: beat does nothing and the slot stays -1.
    qm::BassHeartbeat h (nullptr, 7);
    beat (h, true);
    EXPECT_EQ (h.slot(), -1);
}
} // namespace
