/*
 * Runs a SpectrumShare against a private SpectraTable and plays the other parties by hand: other
 * instances are forged straight into slots, and a viewer's edits go into a slot's inbox.
 * Construction claims a slot, prepare hands over the sample rate and the parameters, and each tick
 * then does the periodic work: claim, heartbeat, inbox, published bands and spectrum. Tests
 * therefore change the table, the parameters or the scope's ring, call tick, and read back the
 * same shared state. Ages are set by backdating timestamps on the millisecond clock, so hardly any
 * test has to wait.
 */
#include "GestureAudit.h"
#include "TestHelpers.h"
#include "processor/share/SpectrumShare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
uint32_t now() { return juce::Time::getMillisecondCounter(); }

// Reads at most 96 bytes, so a name that fills its field without a terminating zero is not
// overrun.
juce::String nameOf (const qm::SpectraSlot& s) { return juce::String::fromUTF8 (s.name, (int) strnlen (s.name, 96)); }

// Every share under test works on a private table; the parameters come from a real processor.
class Share : public ::testing::Test
{
protected:
    // Shares hold plain pointers into the table and the scope, and clear their slot when
    // destroyed, so both must outlive every share.
    std::unique_ptr<qm::SpectraTable> table = std::make_unique<qm::SpectraTable>();
    std::unique_ptr<qm::Scope> scope = std::make_unique<qm::Scope>();
    BassProcessor processor;

    // Claims a slot at once but does not call prepare; until a test does, ticks publish no bands.
    std::unique_ptr<qm::SpectrumShare> makeShare (juce::String label = "Bass")
    {
        return std::make_unique<qm::SpectrumShare> (*scope, label, table.get());
    }

    // Makes a slot look as if another instance had claimed it and last beat `age` milliseconds
    // ago. The unsigned subtraction may wrap, but the difference from now() still comes out as the
    // age.
    void forge (int slot, int32_t identity, uint32_t age, const char* name)
    {
        auto& s = table->slots[slot];
        s.identity.store (identity);
        s.heartbeat.store (now() - age);
        std::snprintf (s.name, sizeof (s.name), "%s", name);
    }

    void prepare (qm::SpectrumShare& share) { share.prepare (48000.0, processor.parameters()); }

    // Edits one band the way a viewer does. The inbox starts as a copy of the published records so
    // that the settings not edited carry their current values; call it only after a prepared share
    // has ticked, or those would be zeros. A negative f, the default, keeps the published
    // frequency.
    void sendInbox (int slot, int band, float g, float f = -1.0f)
    {
        auto& s = table->slots[slot];
        std::memcpy (s.inbox, s.published, sizeof (s.inbox));
        s.inbox[band].g = g;
        if (f >= 0.0f)
            s.inbox[band].f = f;
        // Comes last: the changed counter is what announces the records, so they must be complete
        // by then.
        s.inboxCounter.fetch_add (1);
    }
};

TEST_F (Share, InstancesTakeSlotsInOrderAndNumberThemselves)
{
    auto first = makeShare();
    auto second = makeShare();
    EXPECT_EQ (first->slot(), 0);
    EXPECT_EQ (second->slot(), 1);
    EXPECT_EQ (nameOf (table->slots[0]), "Bass 1");
    EXPECT_EQ (nameOf (table->slots[1]), "Bass 2");
    EXPECT_EQ (table->slots[1].identity.load(), second->id());
    EXPECT_NE (first->id(), second->id());
}

struct ClaimCase
{
    const char* what;
    uint32_t ageOfSlot0;
    const char* nameOfSlot0;
    int expectedSlot;
    const char* expectedName;
};

// The number in a name is the count of live instances with that label plus one, not the lowest
// number free.
class ShareClaim : public Share, public ::testing::WithParamInterface<ClaimCase> {};

// Slot 1 always holds a live "Bass 2"; slot 0 varies.
TEST_P (ShareClaim, TakesTheFirstSlotThatIsNotLiveAndCountsLiveNamesOnly)
{
    const auto& c = GetParam();
    forge (0, 500, c.ageOfSlot0, c.nameOfSlot0);
    forge (1, 501, 100, "Bass 2");
    auto share = makeShare();
    EXPECT_EQ (share->slot(), c.expectedSlot) << c.what;
    EXPECT_EQ (nameOf (table->slots[c.expectedSlot]), c.expectedName) << c.what;
}

// A slot is live at 4900 ms and stale at 5001 ms. With slot 0 stale, only the live "Bass 2"
// counts, so the newcomer in slot 0 is also called "Bass 2". With both live it goes to slot 2 as
// "Bass 3"; a live "Kick 1" blocks slot 0 but does not count towards the Bass names.
INSTANTIATE_TEST_SUITE_P (
    Slots, ShareClaim,
    ::testing::Values (ClaimCase { "stale for 5001 ms", 5001, "Bass 1", 0, "Bass 2" },
                       ClaimCase { "long gone", 600000, "Bass 1", 0, "Bass 2" },
                       ClaimCase { "still live at 4900 ms", 4900, "Bass 1", 2, "Bass 3" },
                       ClaimCase { "live, another label", 100, "Kick 1", 2, "Bass 2" }));

TEST_F (Share, AFullTableLeavesItWithoutASlotUntilOneFrees)
{
    for (int i = 0; i < qm::SpectraTable::numSlots; ++i)
        forge (i, 1000 + i, 0, "Bass");
    auto share = makeShare();
    EXPECT_EQ (share->slot(), -1);

    // The heartbeat stays fresh, so an identity of 0 alone is enough to free the slot.
    table->slots[7].identity.store (0);
    share->tick();
    EXPECT_EQ (share->slot(), 7);
}

TEST_F (Share, ATakenSlotIsClaimedAgainOnTheNextTick)
{
    auto share = makeShare();
    ASSERT_EQ (share->slot(), 0);

    // Another instance has overwritten the share's slot. The share notices the foreign identity on
    // its tick and moves on rather than taking the slot back.
    forge (0, 777, 0, "Bass 1");
    share->tick();
    EXPECT_EQ (share->slot(), 1);
    EXPECT_EQ (table->slots[1].identity.load(), share->id());
    EXPECT_EQ (nameOf (table->slots[1]), "Bass 2");
    EXPECT_EQ (table->slots[0].identity.load(), 777);
}

TEST_F (Share, TicksKeepTheHeartbeatAndDestructionReleasesOnlyItsOwnSlot)
{
    auto share = makeShare();
    // Old enough to show a refresh, but still short of going stale.
    table->slots[0].heartbeat.store (now() - 4000);
    share->tick();
    EXPECT_LT (now() - table->slots[0].heartbeat.load(), 1000u);

    share.reset();
    EXPECT_EQ (table->slots[0].identity.load(), 0);
    // Release clears the identity only; the name stays behind in the free slot.
    EXPECT_EQ (nameOf (table->slots[0]), "Bass 1");

    share = makeShare();
    // The slot changes hands without a tick in between, so the destructor itself has to compare
    // identities before it clears anything.
    forge (0, 888, 0, "Bass 1");
    share.reset();
    EXPECT_EQ (table->slots[0].identity.load(), 888);
}

TEST_F (Share, PublishesNoBandsBeforePrepareThenEightOncePerChange)
{
    auto share = makeShare();
    auto& slot = table->slots[0];
    // A count left over from an earlier owner; a tick before prepare must reset it, or a viewer
    // would read bands that are not there.
    slot.bandCount.store (5);
    share->tick();
    EXPECT_EQ (slot.bandCount.load(), 0);
    EXPECT_EQ (slot.publishCounter.load(), 0);

    test::setParam (processor, "fq2f", 250.0f);
    test::setParam (processor, "fq2t", 3.0f);
    prepare (*share);
    // Five ticks with unchanged parameters publish once, so the counter stands at 1.
    for (int i = 0; i < 5; ++i)
        share->tick();
    EXPECT_EQ (slot.bandCount.load(), 8);
    EXPECT_EQ (slot.publishCounter.load(), 1);
    EXPECT_FLOAT_EQ (slot.published[1].f, 250.0f);
    EXPECT_FLOAT_EQ (slot.published[1].t, 3.0f);
    EXPECT_FLOAT_EQ (slot.published[0].f, 1000.0f);
    EXPECT_FLOAT_EQ (slot.published[0].q, 1.0f);
    for (int band = 8; band < qm::SpectraSlot::numRecords; ++band)
        EXPECT_EQ (slot.published[band].f, 0.0f);

    // Any changed setting publishes again, and the second tick finds nothing new: the counter goes
    // from 1 to 2, not 3.
    test::setParam (processor, "fq8on", 1.0f);
    share->tick();
    share->tick();
    EXPECT_EQ (slot.publishCounter.load(), 2);
    EXPECT_FLOAT_EQ (slot.published[7].on, 1.0f);
}

TEST_F (Share, AnInboxRecordIsAppliedOnTheNextTickAndEchoed)
{
    auto share = makeShare();
    prepare (*share);
    share->tick();
    const int published = table->slots[0].publishCounter.load();

    sendInbox (0, 0, 3.0f);
    share->tick();
    EXPECT_NEAR (test::getParam (processor, "fq1g"), 3.0f, 1e-4f);
    EXPECT_NEAR (table->slots[0].published[0].g, 3.0f, 1e-4f);
    // Applying the inbox and publishing the result happen in the same tick, as one change.
    EXPECT_EQ (table->slots[0].publishCounter.load(), published + 1);
    EXPECT_FLOAT_EQ (test::getParam (processor, "fq1f"), 1000.0f);
}

// A host in touch mode records only what it hears inside a gesture: each setting the viewer
// changes is one complete gesture of its own, and the settings it leaves alone take none.
TEST_F (Share, ViewerEditsReachTheHostAsGestures)
{
    auto share = makeShare();
    prepare (*share);
    share->tick();

    test::GestureAudit audit;
    test::GestureLog log;
    // Attached only after the first tick, so that the logs hold nothing but the viewer's edit.
    processor.addListener (&audit);
    processor.addListener (&log);
    sendInbox (0, 2, -4.0f, 250.0f);
    share->tick();
    processor.removeListener (&log);
    processor.removeListener (&audit);

    const auto indexOf = [this] (const char* id) { return processor.parameters().getParameter (id)->getParameterIndex(); };
    // The message is evaluated only when the check fails, so faults[0] is never read from an empty
    // list.
    EXPECT_TRUE (audit.faults.empty()) << audit.faults[0];
    EXPECT_EQ (audit.changes, 2);
    EXPECT_EQ (audit.openGestures(), 0);
    for (const char* id : { "fq3g", "fq3f" })
    {
        EXPECT_EQ (log.begun[indexOf (id)], 1) << id;
        EXPECT_EQ (log.ended[indexOf (id)], 1) << id;
    }
    // No parameter other than the two edited ones began a gesture.
    EXPECT_EQ (log.begun.size(), 2u);
}

TEST_F (Share, TheInboxIsReadOnlyWhenItsCounterChanges)
{
    auto share = makeShare();
    prepare (*share);
    share->tick();

    auto& slot = table->slots[0];
    // Writes the records without touching the counter, so the 6 dB must go unnoticed.
    std::memcpy (slot.inbox, slot.published, sizeof (slot.inbox));
    slot.inbox[0].g = 6.0f;
    share->tick();
    EXPECT_FLOAT_EQ (test::getParam (processor, "fq1g"), 0.0f);
}

TEST_F (Share, AnOldInboxFoundAtClaimIsNotApplied)
{
    forge (0, 500, 9000, "Bass 1");
    // The counter found at claim counts as already seen. Were it compared with zero instead, 41
    // would look like news and the previous owner's 9 dB would be applied.
    table->slots[0].inboxCounter.store (41);
    table->slots[0].inbox[0].g = 9.0f;

    auto share = makeShare();
    prepare (*share);
    share->tick();
    EXPECT_FLOAT_EQ (test::getParam (processor, "fq1g"), 0.0f);
}

// Keep f at zero or above: sendInbox takes a negative one as "leave the frequency alone", and a
// NaN fails its test too.
struct ClampCase
{
    float g, f;
    float expectedG, expectedF;
};

class ShareInboxClamp : public Share, public ::testing::WithParamInterface<ClampCase> {};

TEST_P (ShareInboxClamp, OutOfRangeValuesAreClampedAndNonNumbersSkipped)
{
    auto share = makeShare();
    prepare (*share);
    share->tick();
    sendInbox (0, 2, GetParam().g, GetParam().f);
    share->tick();
    EXPECT_NEAR (test::getParam (processor, "fq3g"), GetParam().expectedG, 1e-3f);
    EXPECT_NEAR (test::getParam (processor, "fq3f"), GetParam().expectedF, 1e-2f);
}

// Gain is held to ±18 and frequency to 20..20000. Each field is judged by itself: a NaN or
// infinite gain leaves the gain at 0, while the frequency beside it is still applied. Infinity is
// skipped, not clamped to 18.
INSTANTIATE_TEST_SUITE_P (
    Inbox, ShareInboxClamp,
    ::testing::Values (ClampCase { 40.0f, 1.0e9f, 18.0f, 20000.0f },
                       ClampCase { -400.0f, 1.0f, -18.0f, 20.0f },
                       ClampCase { std::nanf (""), 500.0f, 0.0f, 500.0f },
                       ClampCase { INFINITY, 100.0f, 0.0f, 100.0f }));

TEST_F (Share, WithoutATableNothingIsClaimedOrWritten)
{
    qm::SpectrumShare share (*scope, "Bass", nullptr);
    prepare (share);
    share.tick();
    EXPECT_EQ (share.slot(), -1);
}

// The spectrum of what sits in the input ring, written only while a viewer is recent.
class ShareSpectrum : public Share
{
protected:
    // Built after the base fixture's table and scope and destroyed before them, as its destructor
    // needs the table.
    std::unique_ptr<qm::SpectrumShare> share = makeShare();

    void SetUp() override { prepare (*share); }

    // Marks a viewer as present first, since a tick without a recent one leaves the old spectrum
    // standing. Returns a copy, which later ticks do not alter.
    std::vector<float> spectrum()
    {
        table->viewerTime.store (now());
        share->tick();
        const auto& s = table->slots[0].spectrum;
        return { std::begin (s), std::end (s) };
    }

    // Bands are spaced evenly in octaves, about 17 to each: k = 0 is 30 Hz, k = 20 about 68 Hz and
    // k = 159 is 20 kHz.
    static double bandHz (int k) { return 30.0 * std::pow (20000.0 / 30.0, k / 159.0); }

    // Least-squares slope of level against octaves.
    static double slopePerOctave (const std::vector<double>& levels)
    {
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        const double n = (double) levels.size();
        for (size_t k = 0; k < levels.size(); ++k)
        {
            const double x = std::log2 (bandHz ((int) k));
            sx += x; sy += levels[k]; sxx += x * x; sxy += x * levels[k];
        }
        // The divisor is zero unless there are at least two levels.
        return (n * sxy - sx * sy) / (n * sxx - sx * sx);
    }

    // Levels of the power averaged over several independent windows of the noise (averaging
    // decibels instead would read narrow bands low, as their single-window power scatters most).
    template <typename Source>
    std::vector<double> averageLevels (Source&& next, int windows)
    {
        std::vector<double> power (qm::SpectraSlot::numBands, 0.0);
        for (int w = 0; w < windows; ++w)
        {
            // Refills the whole ring, so no window shares samples with the one before.
            for (auto& x : scope->input)
                x = next();
            const auto levels = spectrum();
            for (size_t k = 0; k < power.size(); ++k)
                power[k] += std::pow (10.0, levels[k] / 10.0) / windows;
        }
        for (auto& p : power)
            p = 10.0 * std::log10 (p);
        return power;
    }
};

TEST_F (ShareSpectrum, IsWrittenOnlyWhileAViewerIsRecent)
{
    auto& slot = table->slots[0];
    table->viewerTime.store (now() - 2500);
    share->tick();
    EXPECT_EQ (slot.spectrumTime.load(), 0u);

    table->viewerTime.store (now() - 1500);
    const uint32_t before = now();
    share->tick();
    EXPECT_GE (slot.spectrumTime.load(), before);
    const uint32_t written = slot.spectrumTime.load();

    table->viewerTime.store (now() - 2500);
    // Lets the clock move on; a spectrum written within the same millisecond would carry an equal
    // time and go unnoticed.
    juce::Thread::sleep (5);
    share->tick();
    EXPECT_EQ (slot.spectrumTime.load(), written);
}

TEST_F (ShareSpectrum, WhiteNoiseRisesThreeDecibelsPerOctave)
{
    // A fixed seed keeps the noise, and so the measured slope, the same on every run. White noise
    // has equal power at all frequencies, so the slope that remains is the display's tilt of 3 dB
    // per octave.
    juce::Random random (3);
    const auto levels = averageLevels ([&] { return random.nextFloat() * 2.0f - 1.0f; }, 8);
    EXPECT_NEAR (slopePerOctave (levels), 3.0, 0.3);
}

TEST_F (ShareSpectrum, PinkNoiseReadsFlat)
{
    // Pink noise from a sum of first-order low-passes (Kellet's filter), accurate to within
    // half a decibel above 10 Hz.
    juce::Random random (4);
    double b[7] {};
    const auto pink = [&]
    {
        const double white = random.nextDouble() * 2.0 - 1.0;
        b[0] = 0.99886 * b[0] + white * 0.0555179;
        b[1] = 0.99332 * b[1] + white * 0.0750759;
        b[2] = 0.96900 * b[2] + white * 0.1538520;
        b[3] = 0.86650 * b[3] + white * 0.3104856;
        b[4] = 0.55000 * b[4] + white * 0.5329522;
        b[5] = -0.7616 * b[5] - white * 0.0168980;
        const double out = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + white * 0.5362;
        // Updated after the sum on purpose: this term enters the output one sample late.
        b[6] = white * 0.115926;
        return (float) (out * 0.1);
    };
    // The filter starts from zero. Its slowest stage, with a factor of 0.99886, settles over some
    // 900 samples, so 48000 are ample.
    for (int i = 0; i < 48000; ++i)
        pink();
    const auto levels = averageLevels (pink, 8);
    EXPECT_NEAR (slopePerOctave (levels), 0.0, 0.3);
}

TEST_F (ShareSpectrum, ASineReadsItsAmplitudeAtItsBand)
{
    // 30 Hz to 142 Hz lie in the range where bands interpolate between two bins; the tilt is
    // taken off again to compare with the sine's amplitude.
    for (int k : { 0, 20, 38 })
    {
        const double hz = bandHz (k);
        const float amplitude = 0.25f;
        // The rate must match the one given to prepare, or the sine would land in another band.
        for (int i = 0; i < qm::Scope::size; ++i)
            scope->input[(size_t) i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / 48000.0);
        const auto levels = spectrum();
        // At 30 Hz the tilt is 3 * log2 (0.03), about -15.2 dB, so a sine of amplitude 0.25 (-12
        // dB) reads near -27.2 dB before it is taken off.
        const double untilted = levels[(size_t) k] - 3.0 * std::log2 (hz / 1000.0);
        EXPECT_NEAR (untilted, 20.0 * std::log10 (amplitude), 1.5) << hz << " Hz";
        // Twenty bands up is a little over an octave, where the sine must have fallen away by 20
        // dB or more.
        EXPECT_LT (levels[(size_t) k + 20], levels[(size_t) k] - 20.0) << hz << " Hz";
    }
}
} // namespace
