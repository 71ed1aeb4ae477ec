/*
 * Runs real plug-in instances in child processes and checks how they claim, label, lose and
 * release slots in the two shared tables. The fixture's tests clear both tables, then read what
 * the children write or forge slots of their own, polling because the children run on their own
 * timers. The parameterised test instead puts obstacles at the table paths in a fresh TMPDIR,
 * which must be set before the helper starts, since a child inherits the environment.
 */
#include "ShareTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using share::now;
using share::waitFor;

// The bound of 96 ends the read even where a name fills the field with no terminator, which
// strncpy in forgeSpectra can leave.
juce::String nameOf (const qm::SpectraSlot& s) { return juce::String::fromUTF8 (s.name, (int) strnlen (s.name, 96)); }

// An identity alone does not make a slot live: its heartbeat must also be under 1000 ms old, so a
// slot forged with age 6000 fails here.
bool liveAs (const qm::SpectraSlot& s, const char* name)
{
    return s.identity.load() != 0 && now() - s.heartbeat.load() < 1000 && nameOf (s) == name;
}

// Real instances in helper processes, seen through this process's mapping of the same files.
class SharedByProcesses : public ::testing::Test
{
protected:
    qm::SpectraTable& spectra = *qm::spectraTable();
    qm::BassTable& bass = *qm::bassTable();

    void SetUp() override
    {
        // The tables outlast a single test, so leftover slots would shift the slot numbers the
        // tests expect. An identity of 0 marks a slot as free.
        std::memset ((void*) &spectra, 0, sizeof (spectra));
        std::memset ((void*) &bass, 0, sizeof (bass));
    }

    // The age is in milliseconds before now: 0 forges a slot that looks alive, 6000 one whose
    // owner has been silent for six seconds.
    void forgeSpectra (int slot, int32_t identity, uint32_t age, const char* name)
    {
        spectra.slots[slot].identity.store (identity);
        spectra.slots[slot].heartbeat.store (now() - age);
        std::strncpy (spectra.slots[slot].name, name, 96);
    }

    void forgeBass (int slot, int32_t identity, uint32_t age)
    {
        bass.identity[slot].store (identity);
        bass.stamp[slot].store (now() - age);
    }
};

TEST_F (SharedByProcesses, TwoInstancesTakeTheFirstSlotsWithNumberedNames)
{
    // The second helper starts only once the first holds slot 0 in both tables; started together,
    // either could come first.
    share::Helper first (2500);
    ASSERT_TRUE (waitFor ([&] { return liveAs (spectra.slots[0], "Bass 1") && bass.activity[0].load() == 1; }));
    share::Helper second (2500);
    ASSERT_TRUE (waitFor ([&] { return liveAs (spectra.slots[1], "Bass 2") && bass.activity[1].load() == 1; }));

    EXPECT_NE (spectra.slots[0].identity.load(), spectra.slots[1].identity.load());
    EXPECT_NE (bass.identity[0].load(), bass.identity[1].load());
    EXPECT_NE (bass.identity[0].load(), 0);
    EXPECT_NE (bass.identity[1].load(), 0);
    // The band count may arrive later than the heartbeat, so it is polled for rather than read at
    // once.
    EXPECT_TRUE (waitFor ([&] { return spectra.slots[0].bandCount.load() == 8; })) << "published from the tick after prepare";

    // finish() returns after the child's output has ended, so the identities read below are those
    // left after its exit.
    EXPECT_TRUE (first.finish().contains ("audio=finite"));
    EXPECT_TRUE (second.finish().contains ("audio=finite"));
    for (int slot : { 0, 1 })
    {
        EXPECT_EQ (spectra.slots[slot].identity.load(), 0) << "released at exit";
        EXPECT_EQ (bass.identity[slot].load(), 0) << "released at exit";
    }
}

TEST_F (SharedByProcesses, AStaleSlotIsTakenOverAndNumberedByLiveSlotsOnly)
{
    // The expected label is one more than the live slots that carry it: slot 1 counts, the stale
    // slot 0 does not, hence "Bass 2" and not "Bass 3".
    forgeSpectra (0, 123, 6000, "Bass 1");
    forgeSpectra (1, 456, 0, "Bass 2");
    forgeBass (0, 123, 4000);
    forgeBass (1, 456, 0);

    share::Helper helper (1500);
    EXPECT_TRUE (waitFor ([&] {
        // No process stands behind slot 1, so each poll renews its times; otherwise it would age
        // into a stale slot as well.
        spectra.slots[1].heartbeat.store (now());
        bass.stamp[1].store (now());
        return liveAs (spectra.slots[0], "Bass 2") && spectra.slots[0].identity.load() != 123
               && bass.identity[0].load() != 123 && bass.identity[0].load() != 0;
    }));
    EXPECT_EQ (spectra.slots[1].identity.load(), 456);
    EXPECT_EQ (bass.identity[1].load(), 456);
    helper.finish();
}

TEST_F (SharedByProcesses, AnInstanceWhoseSlotWasTakenClaimsAgain)
{
    share::Helper helper (2500);
    ASSERT_TRUE (waitFor ([&] { return liveAs (spectra.slots[0], "Bass 1") && bass.identity[0].load() != 0; }));
    // Kept so that finding the same identities in slot 1 proves that this very instance moved
    // there.
    const int32_t spectraIdentity = spectra.slots[0].identity.load();
    const int32_t bassIdentity = bass.identity[0].load();

    forgeSpectra (0, 999, 0, "Intruder");
    forgeBass (0, 999, 0);
    EXPECT_TRUE (waitFor ([&] {
        return spectra.slots[1].identity.load() == spectraIdentity && bass.identity[1].load() == bassIdentity;
    }));
    EXPECT_EQ (nameOf (spectra.slots[1]), "Bass 1") << "the forged slot does not carry the label";
    EXPECT_EQ (spectra.slots[0].identity.load(), 999);
    helper.finish();
}

// What sits at both table paths before an instance starts in a fresh shared folder.
enum class Obstacle { symbolicLink, otherUsersFile, wrongSize };

struct ObstacleCase
{
    Obstacle obstacle;
    const char* expectedTables;
};

class SharedFileObstacle : public ::testing::TestWithParam<ObstacleCase> {};

// Whatever the obstacle, the instance must run, exit with 0 and produce finite audio; only the
// availability of the tables may differ.
TEST_P (SharedFileObstacle, LeavesThePluginWorking)
{
    if (GetParam().obstacle == Obstacle::otherUsersFile && geteuid() != 0)
        GTEST_SKIP() << "making a file of another user needs root";

    const share::ScopedChildTmpdir tmpdir;
    const auto dir = tmpdir.path().getChildFile ("Quillmoor");
    ASSERT_TRUE (dir.createDirectory());
    // Except in the wrongSize case the files have exactly the expected size, so a refusal can only
    // come from the link or the owner. wrongSize adds 8 bytes, giving 73356 and 104.
    for (const auto& [name, size] : { std::pair { "spectra_v2.bin", 73348 }, std::pair { "bass_v1.bin", 96 } })
    {
        const auto path = dir.getChildFile (name);
        const auto elsewhere = tmpdir.path().getChildFile (juce::String ("target-") + name);
        const std::string bytes ((size_t) size + (GetParam().obstacle == Obstacle::wrongSize ? 8 : 0), 'x');
        ASSERT_TRUE (elsewhere.replaceWithData (bytes.data(), bytes.size()));

        if (GetParam().obstacle == Obstacle::symbolicLink)
        {
            ASSERT_EQ (symlink (elsewhere.getFullPathName().toRawUTF8(), path.getFullPathName().toRawUTF8()), 0);
        }
        else
        {
            ASSERT_TRUE (elsewhere.moveFileTo (path));
        }
        if (GetParam().obstacle == Obstacle::otherUsersFile)
        {
            ASSERT_EQ (chown (path.getFullPathName().toRawUTF8(), 65534, 65534), 0);
        }
    }

    share::Helper helper (300);
    const auto output = helper.finish();
    // Valid only after finish(), which sets it; until then it holds 255.
    EXPECT_EQ (helper.exitCode, 0u);
    EXPECT_TRUE (output.contains ("audio=finite")) << output;
    EXPECT_TRUE (output.contains (GetParam().expectedTables)) << output;

    if (GetParam().obstacle == Obstacle::symbolicLink)
    {
        // The link must still be there, not replaced by a regular table file.
        EXPECT_TRUE (dir.getChildFile ("bass_v1.bin").isSymbolicLink());
    }
    if (GetParam().obstacle == Obstacle::wrongSize)
    {
        // Shows the file was brought back from 73356 bytes to the table's size, which is why this
        // case expects "mapped".
        EXPECT_EQ (dir.getChildFile ("spectra_v2.bin").getSize(), 73348);
    }
}

INSTANTIATE_TEST_SUITE_P (Paths, SharedFileObstacle,
                          ::testing::Values (ObstacleCase { Obstacle::symbolicLink, "spectra=none bass=none" },
                                             ObstacleCase { Obstacle::otherUsersFile, "spectra=none bass=none" },
                                             ObstacleCase { Obstacle::wrongSize, "spectra=mapped bass=mapped" }));
} // namespace
