#include "stages/LowLock.h"
#include "stages/SubFilter.h"
#include "CaseNames.h"
#include "ToneMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using test::pi;
using test::rate;
constexpr int blockSize = 48; // 1 ms
constexpr float referenceAmplitude = 0.05f;

using test::dbToAmplitude;

// A Low Lock with the history arrays that the processor would own.
struct LockRig
{
    LowLockHistory history;
    LowLockHistory::Entries& in = history.in;
    LowLockHistory::Entries& out = history.out;
    LowLockHistory::Entries& gain = history.gain;
    LowLockHistory::Entries& ref = history.ref;
    std::atomic<int>& pos = history.pos;
    LowLock lock { history };
    SubFilter sub;
    LowLock::Controls controls { 100.0f, 0.0f, false, false };
    double phase = 0.0;

    LockRig()
    {
        lock.prepare (rate);
        sub.prepare (rate);
        sub.setFrequency (20.0f);
    }

    // Plays a 50 Hz quadrature pair (sine left, cosine right): its low-band power is constant,
    // so the level detector reads a steady level without ripple. Returns the largest
    // attenuation of the last millisecond.
    float play (double seconds, float amplitude)
    {
        const int blocks = (int) std::lround (seconds * 1000.0);
        for (int b = 0; b < blocks; ++b)
        {
            lock.begin (controls);
            float left[blockSize];
            float right[blockSize];
            for (int i = 0; i < blockSize; ++i)
            {
                left[i] = amplitude * (float) std::sin (phase);
                right[i] = amplitude * (float) std::cos (phase);
                phase += 2.0 * pi * 50.0 / rate;
            }
            run (left, right, blockSize);
        }
        return lock.cutMaxDb();
    }

    // The sub filter in front of Low Lock, as in the chain.
    void run (float* left, float* right, int n)
    {
        sub.process (left, right, n);
        lock.process (left, right, n);
    }

    size_t lastEntry() const { return (size_t) ((pos.load() + LowLockHistory::size - 1) % LowLockHistory::size); }
};

struct NoteCase
{
    double aboveDb;
    double shareDb; // attenuation against a reference that stood still
};
} // namespace

TEST (LowLock, LoudNotesAreTurnedDownByTheirShareAboveTheReference)
{
    const NoteCase cases[] = { { 12.0, 9.6 }, { 20.0, 16.0 }, { 5.0, 4.0 }, { -5.0, 0.0 } };
    for (const auto& note : cases)
    {
        SCOPED_TRACE (testing::Message() << note.aboveDb << " dB above the reference");
        LockRig rig;
        EXPECT_LT (rig.play (16.0, referenceAmplitude), 0.05f);
        // After 150 ms the detector and the 15 ms attack have settled, and the reference, now
        // averaging over 15 s, has moved 1 % of the way towards the note. At most 10 dB is taken.
        const double expected = std::min (10.0, note.shareDb * std::exp (-0.15 / 15.0));
        EXPECT_NEAR (rig.play (0.15, referenceAmplitude * dbToAmplitude (note.aboveDb)), expected, 0.05);
    }
}

TEST (LowLock, SilenceFreezesTheReferenceAndReleasesTheGain)
{
    LockRig rig;
    rig.play (16.0, referenceAmplitude);
    ASSERT_NEAR (rig.play (0.2, referenceAmplitude * dbToAmplitude (12.0)), 9.6f, 0.1f);

    // Once the level has fallen away, the attenuation decays with a 100 ms release.
    rig.play (0.2, 0.0f);
    const float cutAt200 = rig.lock.cutMaxDb();
    const float cutAt300 = rig.play (0.1, 0.0f);
    EXPECT_NEAR (cutAt300 / cutAt200, std::exp (-1.0f), 0.01f);

    rig.play (0.2, 0.0f);
    const float frozenRef = rig.ref[rig.lastEntry()];
    rig.play (2.5, 0.0f);
    EXPECT_EQ (rig.ref[rig.lastEntry()], frozenRef);
    EXPECT_LT (rig.lock.cutMaxDb(), 0.001f);

    // A normal note after the pause is still normal: the reference did not sink.
    EXPECT_LT (rig.play (0.5, referenceAmplitude), 0.2f);
}

namespace
{
// Loudness averages of the automatic gain over 4 s, integrated in 1 ms steps: 16 s of normal
// notes, then notes aboveDb louder whose attenuation shrinks as the 15 s reference follows them.
double modelAutoGainDb (double aboveDb, double secondsAfterStep)
{
    const double step = 0.001;
    const double k = 1.0 - std::exp (-step / 4.0);
    double avgIn = 0.0, avgOut = 0.0;
    for (double t = 0.0; t < 16.0 + secondsAfterStep - step / 2.0; t += step)
    {
        const bool loud = t >= 16.0;
        const double power = loud ? std::pow (10.0, aboveDb / 10.0) : 1.0;
        const double cutDb = loud ? std::min (10.0, 0.8 * aboveDb * std::exp (-(t - 16.0) / 15.0)) : 0.0;
        avgIn += k * (power - avgIn);
        avgOut += k * (power * std::pow (10.0, -cutDb / 10.0) - avgOut);
    }
    return 10.0 * std::log10 (avgIn / avgOut);
}
} // namespace

TEST (LowLock, AutomaticGainFollowsTheAttenuationOverFourSeconds)
{
    for (const double aboveDb : { 3.75, 20.0 })
    {
        SCOPED_TRACE (testing::Message() << aboveDb << " dB above the reference");
        LockRig rig;
        rig.controls.autoGain = true;
        rig.play (16.0, referenceAmplitude);
        EXPECT_NEAR (rig.lock.autoGainDb(), 0.0f, 0.05f);

        double elapsed = 0.0;
        for (const double checkpoint : { 1.0, 2.0, 4.0, 8.0 })
        {
            float lowest = 10.0f, highest = 0.0f;
            for (; elapsed < checkpoint - 0.0005; elapsed += 0.001)
            {
                rig.play (0.001, referenceAmplitude * dbToAmplitude (aboveDb));
                lowest = std::min (lowest, rig.lock.autoGainDb());
                highest = std::max (highest, rig.lock.autoGainDb());
            }
            EXPECT_NEAR (rig.lock.autoGainDb(), modelAutoGainDb (aboveDb, checkpoint), 0.1) << "at " << checkpoint << " s";
            EXPECT_GE (lowest, 0.0f);
            EXPECT_LE (highest, 10.0f);
        }
    }
}

TEST (LowLock, AutomaticGainIsClearedWhenSwitchedOff)
{
    LockRig rig;
    rig.controls.autoGain = true;
    rig.play (16.0, referenceAmplitude);
    rig.play (2.0, referenceAmplitude * dbToAmplitude (12.0));
    ASSERT_GT (rig.lock.autoGainDb(), 1.0f);

    rig.controls.autoGain = false;
    rig.play (0.001, referenceAmplitude * dbToAmplitude (12.0));
    EXPECT_EQ (rig.lock.autoGainDb(), 0.0f);
}

TEST (LowLock, ReferenceHistoryWaitsForCountedSignal)
{
    LockRig rig;
    rig.play (1.0, 0.0f); // 50 entries of silence
    rig.play (1.0, referenceAmplitude);

    // Entry k closes 20 ms x (k - 49) after the signal started.
    for (int k = 0; k < 100; ++k)
    {
        const double closesAfter = 0.02 * (k - 49);
        if (closesAfter <= 0.3)
        {
            EXPECT_EQ (rig.ref[(size_t) k], -200.0f) << "entry " << k;
        }
        else if (closesAfter > 0.34)
        {
            EXPECT_NEAR (rig.ref[(size_t) k], rig.in[(size_t) k], 0.5f) << "entry " << k;
        }
    }
    EXPECT_EQ (rig.pos.load(), 100);
}

// Each 20 ms entry holds its window's extremes: the gain furthest from 0 dB (the deepest cut of
// the window's blocks), and, with no gain applied, an output peak equal to the input's.
TEST (LowLock, HistoryEntriesHoldTheirWindowsExtremes)
{
    LockRig rig;
    rig.play (16.0, referenceAmplitude);
    const size_t settled = rig.lastEntry();
    EXPECT_NEAR (rig.out[settled], rig.in[settled], 0.05f);
    EXPECT_GT (rig.in[settled], -40.0f);

    // A loud note moves the gain down during every window, so each one's deepest gain is its
    // last; back at the reference level the gain recovers, and the deepest is the first.
    const auto playWindows = [&rig] (const char* phase, float amplitude)
    {
        for (int window = 0; window < 8; ++window)
        {
            float deepestCut = 0.0f;
            for (int block = 0; block < 20; ++block)
                deepestCut = std::max (deepestCut, rig.play (0.001, amplitude));
            ASSERT_GT (deepestCut, 0.0f);
            EXPECT_EQ (rig.gain[rig.lastEntry()], -deepestCut) << phase << " window " << window;
            EXPECT_LT (rig.out[rig.lastEntry()], rig.in[rig.lastEntry()]) << phase << " window " << window;
        }
    };
    playWindows ("attack", referenceAmplitude * dbToAmplitude (12.0));
    playWindows ("release", referenceAmplitude);
}

// Blocks of any size add one entry per 960 samples at 48 kHz, carrying the window on between them.
TEST (LowLock, HistoryTakesOneEntryPerTwentyMillisecondsAtAnyBlockSize)
{
    LockRig rig;
    const int sizes[] = { 1, 7, 959, 961, 300, 2000, 64 };
    std::vector<float> left (2000), right (2000);
    int played = 0;
    for (int round = 0; round < 40; ++round)
    {
        for (const int n : sizes)
        {
            for (int i = 0; i < n; ++i)
                left[(size_t) i] = right[(size_t) i] = referenceAmplitude * (float) std::sin (0.0065 * (played + i));
            rig.lock.begin (rig.controls);
            rig.run (left.data(), right.data(), n);
            played += n;
            ASSERT_EQ (rig.pos.load(), played / 960 % LowLockHistory::size) << "after " << played << " samples";
        }
    }
}

// The low band's fixed gain glides to the setting from the block after it changes, either way.
TEST (LowLock, LowGainChangesTakeEffectAtTheNextBlock)
{
    LockRig rig;
    rig.controls = { 0.0f, 0.0f, false, false };
    for (const float lowGainDb : { -6.0f, 0.0f, -6.0f, 6.0f })
    {
        rig.controls.lowGainDb = lowGainDb;
        float peak = 0.0f;
        for (int block = 0; block < 200; ++block) // a 50 Hz tone, deep in the low band
        {
            rig.lock.begin (rig.controls);
            float left[blockSize];
            float right[blockSize];
            for (int i = 0; i < blockSize; ++i)
            {
                left[i] = right[i] = 0.1f * (float) std::sin (rig.phase);
                rig.phase += 2.0 * pi * 50.0 / rate;
            }
            rig.run (left, right, blockSize);
            if (block >= 150)
                for (const float y : left)
                    peak = std::max (peak, std::abs (y));
        }
        EXPECT_NEAR (peak / 0.1f, dbToAmplitude (lowGainDb), 0.03f) << lowGainDb << " dB";
    }
}

struct CrossoverCase
{
    const char* name;
    LowLock::Controls controls;
    bool passesUnchanged;
};

TEST (LowLock, LeavesTheSubFilteredSignalAloneWhenNothingIsAsked)
{
    const CrossoverCase cases[] = {
        { "lock 0, low gain 0 dB", { 0.0f, 0.0f, true, false }, true },
        { "bypassed with lock and low gain", { 100.0f, 6.0f, true, true }, true },
        { "lock 100", { 100.0f, 0.0f, true, false }, false },
        { "low gain only", { 0.0f, 3.0f, false, false }, false },
    };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.name);
        LockRig rig;
        rig.controls = test.controls;
        SubFilter reference = rig.sub; // what the sub filter in front gives

        float largestDifference = 0.0f;
        for (int block = 0; block < 2000; ++block)
        {
            // Notes alternating between two levels every 200 ms.
            const float amplitude = (block / 200) % 2 == 0 ? 0.05f : 0.4f;
            rig.lock.begin (rig.controls);
            float x[2][blockSize];
            float y[2][blockSize];
            for (int i = 0; i < blockSize; ++i)
            {
                const int n = block * blockSize + i;
                float frame[2] { amplitude * (float) std::sin (2.0 * pi * 60.0 * n / rate),
                                 amplitude * (float) std::sin (2.0 * pi * 400.0 * n / rate) };
                y[0][i] = frame[0];
                y[1][i] = frame[1];
                reference.process (&frame[0], &frame[1], 1);
                x[0][i] = frame[0];
                x[1][i] = frame[1];
            }
            rig.run (y[0], y[1], blockSize);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    largestDifference = std::max (largestDifference, std::abs (y[c][i] - x[c][i]));
        }

        if (test.passesUnchanged)
        {
            EXPECT_EQ (largestDifference, 0.0f);
            // The meter still records levels, with no gain.
            EXPECT_GT (rig.in[rig.lastEntry()], -60.0f);
            for (float g : rig.gain)
                EXPECT_EQ (g, 0.0f);
        }
        else
        {
            EXPECT_GT (largestDifference, 0.01f);
        }
    }
}

struct SplitCase
{
    const char* name;
    int blockSize;
};

class LowLockSplit : public testing::TestWithParam<SplitCase> {};

// With only a low gain the output is the sub-filtered signal's crossover bands mixed back, low
// band scaled: the same bits as the sub filter and the crossover run plainly, sample by sample,
// whatever the block length.
TEST_P (LowLockSplit, MixesThePlainCrossoverBands)
{
    const auto& c = GetParam();
    LockRig rig;
    rig.controls = { 0.0f, 4.0f, false, false };
    SubFilter sub = rig.sub;
    LowLock::Crossover crossover;
    crossover.prepare (rate);
    const float lowGain = std::pow (10.0f, 4.0f / 20.0f);

    const int length = 1200;
    std::vector<float> channel[2] { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };
    for (int i = 0; i < length; ++i)
    {
        channel[0][(size_t) i] = 0.4f * (float) std::sin (2.0 * pi * 70.0 * i / rate);
        channel[1][(size_t) i] = 0.3f * (float) std::sin (2.0 * pi * 300.0 * i / rate);
    }
    std::vector<float> expected[2] { channel[0], channel[1] };
    for (int i = 0; i < length; ++i)
    {
        float frame[2] { channel[0][(size_t) i], channel[1][(size_t) i] };
        sub.process (&frame[0], &frame[1], 1);
        crossover.split (&frame[0], &frame[1], 1, [&] (int, const float* bands)
        {
            for (int ch = 0; ch < 2; ++ch)
                expected[ch][(size_t) i] = lowGain * bands[ch] + bands[2 + ch];
        });
    }

    for (int start = 0; start < length; start += c.blockSize)
    {
        rig.lock.begin (rig.controls);
        rig.run (channel[0].data() + start, channel[1].data() + start, std::min (c.blockSize, length - start));
    }

    EXPECT_EQ (channel[0], expected[0]);
    EXPECT_EQ (channel[1], expected[1]);
}

INSTANTIATE_TEST_SUITE_P (Cases, LowLockSplit,
                          testing::Values (SplitCase { "oneSample", 1 }, SplitCase { "twoSamples", 2 },
                                           SplitCase { "threeSamples", 3 }, SplitCase { "oddBlocks", 131 },
                                           SplitCase { "longBlocks", 700 }),
                          test::NameOfCase {});

// While the bands replace the signal, the sub filter's sections may run in the crossover's pass:
// the output, the meter history and the states carried to the next block are the bits of the sub
// filter and Low Lock run one after the other.
TEST_P (LowLockSplit, GivesTheSameBitsWithTheSubFilterInItsPass)
{
    const auto& c = GetParam();
    for (const LowLock::Controls controls : { LowLock::Controls { 100.0f, 0.0f, true, false },
                                              LowLock::Controls { 0.0f, -3.0f, false, false } })
    {
        LockRig apart, together;
        apart.controls = together.controls = controls;

        const int length = 3000;
        std::vector<float> a[2] { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };
        for (int i = 0; i < length; ++i)
        {
            const float level = i < length / 2 ? 0.5f : 0.1f;
            a[0][(size_t) i] = level * (float) std::sin (2.0 * pi * 45.0 * i / rate);
            a[1][(size_t) i] = level * (float) std::sin (2.0 * pi * 210.0 * i / rate);
        }
        std::vector<float> b[2] { a[0], a[1] };

        for (int start = 0; start < length; start += c.blockSize)
        {
            const int n = std::min (c.blockSize, length - start);
            apart.lock.begin (controls);
            apart.run (a[0].data() + start, a[1].data() + start, n);
            together.lock.begin (controls);
            ASSERT_TRUE (together.lock.replacesSignal());
            together.lock.process (b[0].data() + start, b[1].data() + start, n, together.sub.asChannelSections());
        }

        EXPECT_EQ (a[0], b[0]);
        EXPECT_EQ (a[1], b[1]);
        EXPECT_TRUE (std::equal (std::begin (apart.in), std::end (apart.in), std::begin (together.in)));
        EXPECT_TRUE (std::equal (std::begin (apart.gain), std::end (apart.gain), std::begin (together.gain)));
    }
}

// A meter opened before any audio has played shows silence and no normal note level.
TEST (LowLockHistory, ReadsAsSilenceBeforeAnyAudio)
{
    LowLockHistory history;
    for (auto* values : { &history.in, &history.out, &history.gain, &history.ref })
        std::fill (values->begin(), values->end(), 1.0f);
    history.pos = 17;

    const LowLock stage (history);

    const auto all = [] (const LowLockHistory::Entries& values, float expected)
    { return std::all_of (values.begin(), values.end(), [expected] (const std::atomic<float>& v) { return v.load() == expected; }); };
    EXPECT_TRUE (all (history.in, LowLockHistory::floorDb));
    EXPECT_TRUE (all (history.out, LowLockHistory::floorDb));
    EXPECT_TRUE (all (history.gain, 0.0f));
    EXPECT_TRUE (all (history.ref, LowLockHistory::noReferenceDb));
    EXPECT_EQ (history.pos.load(), 0);
}

namespace
{
// Notes of a 60 Hz tone on the left and 90 Hz on the right: a second at the reference level, then
// 12 dB louder, so that the lock turns them down and the automatic gain makes up for it.
std::vector<float> lockNotes (int length, double hz, float scale)
{
    std::vector<float> x ((size_t) length);
    for (int i = 0; i < length; ++i)
        x[(size_t) i] = scale * (i < (int) rate ? 1.0f : 4.0f) * referenceAmplitude * (float) std::sin (2.0 * pi * hz * i / rate);
    return x;
}

struct LockOutput
{
    std::vector<float> left, right;
};

// Low Lock alone over the notes, in blocks of blockSize, each block begun with the controls of the
// last change at or before it.
LockOutput playLock (LowLock& lock, const std::vector<std::pair<int, LowLock::Controls>>& timeline, int length, int size)
{
    LockOutput p { lockNotes (length, 60.0, 1.0f), lockNotes (length, 90.0, 0.5f) };
    for (size_t c = 0; c < timeline.size(); ++c)
    {
        const int end = c + 1 < timeline.size() ? timeline[c + 1].first : length;
        for (int from = timeline[c].first; from < end; from += size)
        {
            lock.begin (timeline[c].second);
            lock.process (p.left.data() + from, p.right.data() + from, std::min (size, end - from));
        }
    }
    return p;
}

struct LockMove
{
    const char* name;
    LowLock::Controls from, to;
};
} // namespace

// Once a move is through, the output is that of a Low Lock set there from the start, to the bit:
// these moves leave the reference and the lock's gain as the other one has them.
TEST (LowLockGlide, EndsOnTheOutputOfItsTargetsFromTheStart)
{
    const LockMove moves[] = {
        { "low gain alone starts the bands", { 0.0f, 0.0f, false, false }, { 0.0f, 3.0f, false, false } },
        { "low gain alone stops the bands", { 0.0f, 3.0f, false, false }, { 0.0f, 0.0f, false, false } },
        { "low gain while locking", { 100.0f, -6.0f, false, false }, { 100.0f, 12.0f, false, false } },
        { "automatic gain off", { 100.0f, 0.0f, true, false }, { 100.0f, 0.0f, false, false } },
    };
    const int length = (int) (2.5 * rate);
    const int moveAt = (int) (1.8 * rate) / blockSize * blockSize;
    const auto compared = (long) (0.2 * rate);
    for (const auto& move : moves)
    {
        SCOPED_TRACE (move.name);
        LowLockHistory historyA, historyB;
        LowLock moved (historyA), still (historyB);
        moved.prepare (rate);
        still.prepare (rate);
        playLock (moved, { { 0, move.from } }, moveAt, blockSize);
        if (move.from.autoGain)
        {
            ASSERT_GT (moved.autoGainDb(), 0.5f) << "the automatic gain must have work to fade out";
        }

        moved.prepare (rate);
        const auto a = playLock (moved, { { 0, move.from }, { moveAt, move.to } }, length, blockSize);
        const auto b = playLock (still, { { 0, move.to } }, length, blockSize);
        EXPECT_TRUE (std::equal (a.left.end() - compared, a.left.end(), b.left.end() - compared));
        EXPECT_TRUE (std::equal (a.right.end() - compared, a.right.end(), b.right.end() - compared));
        EXPECT_EQ (moved.replacesSignal(), still.replacesSignal());
        EXPECT_EQ (moved.cutMaxDb(), still.cutMaxDb());
        EXPECT_EQ (moved.autoGainDb(), still.autoGainDb());
    }
}

TEST (LowLockGlide, StartsAtItsSettingsAfterPrepareOrReset)
{
    const LowLock::Controls before { 0.0f, 12.0f, true, false }, after { 100.0f, -6.0f, true, false };
    const int length = (int) (1.5 * rate);
    for (const bool viaPrepare : { true, false })
    {
        LowLockHistory historyA, historyB;
        LowLock replayed (historyA), fresh (historyB);
        replayed.prepare (rate);
        playLock (replayed, { { 0, before } }, 3000, blockSize);
        if (viaPrepare)
            replayed.prepare (rate);
        else
            replayed.reset();
        fresh.prepare (rate);

        const auto a = playLock (replayed, { { 0, after } }, length, blockSize);
        const auto b = playLock (fresh, { { 0, after } }, length, blockSize);
        EXPECT_EQ (a.left, b.left) << (viaPrepare ? "prepare" : "reset");
        EXPECT_EQ (a.right, b.right) << (viaPrepare ? "prepare" : "reset");
    }
}

// Every glide and fade moves sample by sample from the block where its setting changed: the same
// moves through blocks of any size give the same bits.
TEST (LowLockGlide, MovesGiveTheSameBitsWhateverTheBlocks)
{
    const int length = (int) (1.6 * rate);
    const std::vector<std::pair<int, LowLock::Controls>> timeline {
        { 0, { 0.0f, 0.0f, true, false } },
        { (int) (1.1 * rate), { 80.0f, 4.0f, true, false } },
        { (int) (1.3 * rate), { 80.0f, 4.0f, true, true } },
        { (int) (1.4 * rate), { 30.0f, -3.0f, false, false } },
        { (int) (1.405 * rate), { 0.0f, 0.0f, false, false } },
    };
    LockOutput expected;
    for (const int size : { 512, 1, 7, 100, 4096 })
    {
        LowLockHistory history;
        LowLock lock (history);
        lock.prepare (rate);
        const auto played = playLock (lock, timeline, length, size);
        if (expected.left.empty())
            expected = played;
        EXPECT_EQ (played.left, expected.left) << "blocks of " << size;
        EXPECT_EQ (played.right, expected.right) << "blocks of " << size;
    }
}
