/*
 * Runs the viewer program as a child process and checks its output, its exit code and its effect
 * on the shared spectra table. The fixture's tests start helper instances, wait until their slots
 * are live and compare the viewer's text with what those slots hold. The expected exit codes are 0
 * for success, 1 when the table or the instance is absent, and 2 for bad arguments. The tests of
 * absent things use a TMPDIR of their own, so no other test's table gets in the way.
 */
#include "ShareTestSupport.h"
#include "../CaseNames.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using share::now;
using share::runTool;
using share::waitFor;

class Viewer : public ::testing::Test
{
protected:
    qm::SpectraTable& spectra = *qm::spectraTable();

    // With an empty table the first helper lands in slot 0, which the tests rely on.
    void SetUp() override { std::memset ((void*) &spectra, 0, sizeof (spectra)); }

    // Also waits for the eight bands, because the listing prints band values and a slot may have a
    // heartbeat before it has published any.
    bool live (int slot) const
    {
        const auto& s = spectra.slots[slot];
        return s.identity.load() != 0 && now() - s.heartbeat.load() < 1000 && s.bandCount.load() == 8;
    }
};

TEST_F (Viewer, ListsRunningInstancesAndSendsABandSettingTheyApply)
{
    share::Helper first (3000);
    ASSERT_TRUE (waitFor ([&] { return live (0); }));
    share::Helper second (3000);
    ASSERT_TRUE (waitFor ([&] { return live (1); }));

    const auto listing = runTool ({ SHARE_VIEWER });
    EXPECT_EQ (listing.exitCode, 0u) << listing.output;
    EXPECT_TRUE (listing.output.contains ("2 live instances")) << listing.output;
    EXPECT_TRUE (listing.output.contains ("slot 0  \"Bass 1\"")) << listing.output;
    EXPECT_TRUE (listing.output.contains ("slot 1  \"Bass 2\"")) << listing.output;
    EXPECT_TRUE (listing.output.contains ("band 8: on=0 f=1000 g=0 q=1 byp=0 t=0")) << listing.output;

    // Read before the send, so that any later change of the counter shows that the instance has
    // published again.
    const int published = spectra.slots[1].publishCounter.load();
    const auto sent = runTool ({ SHARE_VIEWER, "--send", "1", "1", "g=3", "t=1" });
    EXPECT_EQ (sent.exitCode, 0u) << sent.output;
    EXPECT_TRUE (waitFor ([&] { return spectra.slots[1].publishCounter.load() != published; }));
    // The command line counts slots from 0 and bands from 1, so "1", "1" means slot 1 and
    // published[0].
    EXPECT_FLOAT_EQ (spectra.slots[1].published[0].g, 3.0f);
    EXPECT_FLOAT_EQ (spectra.slots[1].published[0].t, 1.0f);
    // The frequency was not part of the send and must keep its value of 1000.
    EXPECT_FLOAT_EQ (spectra.slots[1].published[0].f, 1000.0f);

    // The newline makes the match exact, as "fq1g=3" would also be found in "fq1g=30". The first
    // instance still at 0 shows that the send reached slot 1 alone.
    EXPECT_TRUE (first.finish().contains ("fq1g=0\n"));
    EXPECT_TRUE (second.finish().contains ("fq1g=3\n"));
}

TEST_F (Viewer, WatchingKeepsTheViewerTimeFreshAndPlotsSpectra)
{
    share::Helper helper (2500);
    ASSERT_TRUE (waitFor ([&] { return live (0); }));
    // Still 0 because no viewer has been watching: spectra are computed only while the viewer time
    // is fresh.
    EXPECT_EQ (spectra.slots[0].spectrumTime.load(), 0u);

    const auto watched = runTool ({ SHARE_VIEWER, "--watch", "--frames", "3" });
    EXPECT_EQ (watched.exitCode, 0u) << watched.output;
    EXPECT_NE (spectra.slots[0].spectrumTime.load(), 0u);
    EXPECT_TRUE (watched.output.contains ("slot 0  Bass 1")) << watched.output;
    EXPECT_TRUE (watched.output.containsAnyOf ("@%#")) << "a loud 55 Hz sine shows as a peak";
    helper.finish();
}

struct BadArguments
{
    const char* name;
    juce::StringArray args;
};

class ViewerArguments : public ::testing::TestWithParam<BadArguments> {};

TEST_P (ViewerArguments, AreRefusedWithOneLineAndExitCodeTwo)
{
    // A copy, since the parameter is const and the program's path has to go in front of the
    // arguments.
    auto command = GetParam().args;
    command.insert (0, SHARE_VIEWER);
    const auto run = runTool (command);
    EXPECT_EQ (run.exitCode, 2u) << run.output;
    // runTool collects both output streams, so the message counts on either; trim() drops the
    // final newline before the lines are counted.
    EXPECT_EQ (juce::StringArray::fromLines (run.output.trim()).size(), 1) << run.output;
}

// A well-formed send to an empty slot ends with 1, so code 2 shows that the arguments themselves
// were refused. Band 0 is below the range while slot 0 is valid, and "nan" is refused although
// common number parsers accept it.
INSTANTIATE_TEST_SUITE_P (
    Cases, ViewerArguments,
    ::testing::Values (BadArguments { "UnknownOption", { "--bogus" } },
                       BadArguments { "SendWithoutValues", { "--send" } },
                       BadArguments { "SendWithoutSetting", { "--send", "0", "1" } },
                       BadArguments { "SlotNotANumber", { "--send", "x", "1", "g=1" } },
                       BadArguments { "SlotOutOfRange", { "--send", "48", "1", "g=1" } },
                       BadArguments { "BandZero", { "--send", "0", "0", "g=1" } },
                       BadArguments { "BandAboveRange", { "--send", "0", "17", "g=1" } },
                       BadArguments { "UnknownSetting", { "--send", "0", "1", "z=1" } },
                       BadArguments { "SettingNotANumber", { "--send", "0", "1", "g=abc" } },
                       BadArguments { "SettingWithoutValue", { "--send", "0", "1", "g" } },
                       BadArguments { "SettingNaN", { "--send", "0", "1", "g=nan" } },
                       BadArguments { "ZeroFrames", { "--watch", "--frames", "0" } },
                       BadArguments { "FramesWithoutCount", { "--watch", "--frames" } }),
    test::NameOfCase {});

TEST (ViewerFiles, AnAbsentTableIsReportedAndNotCreated)
{
    const share::ScopedChildTmpdir tmpdir;
    const auto run = runTool ({ SHARE_VIEWER });
    EXPECT_EQ (run.exitCode, 1u) << run.output;
    EXPECT_TRUE (run.output.contains ("spectra_v2.bin")) << run.output;
    // Not even the folder may appear, so merely looking leaves no trace.
    EXPECT_FALSE (tmpdir.path().getChildFile ("Quillmoor").exists());
}

TEST (ViewerFiles, ASendToAnEmptySlotIsRefused)
{
    const share::ScopedChildTmpdir tmpdir;
    const auto file = tmpdir.path().getChildFile ("Quillmoor").getChildFile ("spectra_v2.bin");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // Creates a table of the right size with no instance in it. Without it the viewer would stop
    // at the absent table, also with code 1, so the text checked below is what tells the two
    // apart.
    ASSERT_NE (qm::mapSharedFile (file, sizeof (qm::SpectraTable)), nullptr);
    const auto run = runTool ({ SHARE_VIEWER, "--send", "3", "1", "g=1" });
    EXPECT_EQ (run.exitCode, 1u) << run.output;
    EXPECT_TRUE (run.output.contains ("no live instance")) << run.output;
}
} // namespace
