#include "CaseNames.h"
#include "KickBursts.h"
#include "TestHelpers.h"
#include "ToneMeasure.h"
#include "params/ParamDefaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
using Set = juce::AudioChannelSet;
using test::pi;
using test::rate;

constexpr int samplesPerBlock = 480;

// A steady bass at 100 Hz, so that a 10 ms window holds one whole period.
constexpr double bassHz = 100.0;
constexpr int window = 480;

// The kicks, the first once the chain has settled.
constexpr int firstKick = 28800;
constexpr int numKicks = 4;

// What the sidechain carries: the kicks on every channel, on the right one only, the kicks after
// a burst of non-finite samples, or nothing.
enum class Key { kicks, kicksRightOnly, kicksAfterNonFinite, silent };

float keyAt (Key feed, int n, const test::KickBursts& kicks)
{
    if (feed == Key::kicksAfterNonFinite && n >= 14400 && n < 14440)
        return n % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
    return feed == Key::silent ? 0.0f : kicks.at (n);
}

struct Session
{
    Set bass = Set::stereo();
    Set key = Set::stereo(); // disabled: the bus stays off and the buffer holds the bass alone
    Key feed = Key::kicks;
    float keyChoice = 1.0f;  // sckey: 0 Internal, 1 External
    Compressor::Style style = Compressor::vox;
    float attackMs = 5.0f;
    float releaseMs = 100.0f;
    test::KickBursts kicks { firstKick, 28800 }; // 0.6 s apart
    float bassAmplitude = 0.06f; // about -24 dBFS
    bool learn = false;
};

// Everything the tests look at after playing the bass and the key through a processor.
struct Played
{
    std::vector<std::vector<float>> bass;            // each output channel
    std::vector<float> reductionDb, lowLockCutDb;    // published, per block
    std::vector<float> learnDb;                      // the learn pass so far
    test::KickBursts kicks;
};

// Fills `played` (a void function, for the assertions on the way).
void play (const Session& s, Played& played)
{
    BassProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (s.bass);
    layout.inputBuses.add (s.key);
    layout.outputBuses.add (s.bass);
    ASSERT_TRUE (processor.setBusesLayout (layout));

    test::setParam (processor, ids::threshold, -40.0f);
    test::setParam (processor, ids::ratio, 10.0f);
    test::setParam (processor, ids::attack, s.attackMs);
    test::setParam (processor, ids::release, s.releaseMs);
    test::setParam (processor, ids::style, (float) s.style);
    test::setParam (processor, ids::sideChainKey, s.keyChoice);
    test::setParam (processor, ids::learn, s.learn ? 1.0f : 0.0f);
    processor.prepareToPlay (rate, samplesPerBlock);

    const int bassChannels = s.bass.size();
    juce::AudioBuffer<float> buffer (bassChannels + s.key.size(), samplesPerBlock);
    played.bass.assign ((size_t) bassChannels, {});
    played.kicks = s.kicks;
    for (int start = 0; start < s.kicks.start (numKicks); start += samplesPerBlock)
    {
        for (int i = 0; i < samplesPerBlock; ++i)
        {
            const int n = start + i;
            const auto bass = s.bassAmplitude * (float) std::sin (2.0 * pi * bassHz * n / rate);
            const auto kick = keyAt (s.feed, n, s.kicks);
            for (int c = 0; c < buffer.getNumChannels(); ++c)
            {
                const bool keyChannel = c >= bassChannels;
                const bool keyLeft = c == bassChannels && s.key.size() > 1;
                buffer.setSample (c, i, ! keyChannel ? bass : (keyLeft && s.feed == Key::kicksRightOnly ? 0.0f : kick));
            }
        }
        test::process (processor, buffer);
        for (int c = 0; c < bassChannels; ++c)
            played.bass[(size_t) c].insert (played.bass[(size_t) c].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + samplesPerBlock);
        played.reductionDb.push_back (processor.meters().compGrMax.load());
        played.lowLockCutDb.push_back (processor.meters().lockCutMax.load());
    }
    for (int i = 0; i < processor.meters().learnCount.load(); ++i)
        played.learnDb.push_back (processor.meters().learnDb[(size_t) i].load());
}

Played play (const Session& s)
{
    Played played;
    play (s, played);
    return played;
}

// RMS level in dB of the window of the left output that ends at sample `end`.
float levelBefore (const Played& played, int end)
{
    double sum = 0.0;
    for (int i = end - window; i < end; ++i)
        sum += (double) played.bass[0][(size_t) i] * played.bass[0][(size_t) i];
    return (float) (10.0 * std::log10 (sum / window + 1.0e-30));
}

// How far the bass is below its level just before kick k, `after` samples after the kick began.
float duckingDb (const Played& played, int k, int after)
{
    const int start = played.kicks.start (k);
    return levelBefore (played, start) - levelBefore (played, start + after);
}

float largest (const std::vector<float>& values, int fromBlock, int toBlock)
{
    return *std::max_element (values.begin() + fromBlock, values.begin() + toBlock);
}

struct DuckingCase
{
    const char* name;
    Session session;
};

class Ducking : public testing::TestWithParam<DuckingCase>
{
};

// Opto's release falls towards 60 % of a slow state, and the two together take about 2 s to fall
// by 1/e: it wants room between kicks.
Session with (Compressor::Style style)
{
    Session s;
    s.style = style;
    if (style == Compressor::opto)
        s.kicks.period = 240000;
    return s;
}

// A drum track's kicks, 80 ms each with silence between, at the style's default attack and
// release: the key is silent for most of the time, and a kick is over before a slow detector has
// risen from that silence.
Session withShortKicks (Compressor::Style style)
{
    Session s = with (style);
    s.kicks = test::shortKicks (firstKick, s.kicks.period);
    s.attackMs = defaults::attack;
    s.releaseMs = defaults::release;
    return s;
}

Session with (Set bass, Set key, Key feed = Key::kicks)
{
    Session s;
    s.bass = bass;
    s.key = key;
    s.feed = feed;
    return s;
}
} // namespace

// Threshold -40 dB and ratio 10: the bass drops by 6 dB or more while each kick sounds, the meters
// show it, and it comes back with the release before the next kick. Nothing on the key makes the
// bass non-finite.
TEST_P (Ducking, EachKickDucksTheBassWhichRecoversBeforeTheNext)
{
    const auto played = play (GetParam().session);
    for (const auto& channel : played.bass)
        ASSERT_TRUE (std::all_of (channel.begin(), channel.end(), [] (float x) { return std::isfinite (x); }));
    const float unducked = levelBefore (played, firstKick);
    for (int k = 0; k < numKicks; ++k)
    {
        SCOPED_TRACE (testing::Message() << "kick " << k);
        const int start = played.kicks.start (k);
        const int length = played.kicks.length;
        EXPECT_GE (duckingDb (played, k, length), 6.0f);
        EXPECT_GE (largest (played.reductionDb, start / samplesPerBlock, (start + length) / samplesPerBlock), 6.0f);
        EXPECT_NEAR (levelBefore (played, start + played.kicks.period), unducked, 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P (
    Cases, Ducking,
    testing::Values (DuckingCase { "clean", with (Compressor::clean) }, DuckingCase { "vox", with (Compressor::vox) },
                     DuckingCase { "opto", with (Compressor::opto) }, DuckingCase { "fet", with (Compressor::fet) },
                     DuckingCase { "cleanShortKicks", withShortKicks (Compressor::clean) },
                     DuckingCase { "voxShortKicks", withShortKicks (Compressor::vox) },
                     DuckingCase { "optoShortKicks", withShortKicks (Compressor::opto) },
                     DuckingCase { "fetShortKicks", withShortKicks (Compressor::fet) },
                     DuckingCase { "monoBassStereoKey", with (Set::mono(), Set::stereo()) },
                     DuckingCase { "stereoBassMonoKey", with (Set::stereo(), Set::mono()) },
                     DuckingCase { "monoBassMonoKey", with (Set::mono(), Set::mono()) },
                     DuckingCase { "kickOnTheKeysRightOnly", with (Set::stereo(), Set::stereo(), Key::kicksRightOnly) },
                     DuckingCase { "kicksAfterNonFiniteKey", with (Set::stereo(), Set::stereo(), Key::kicksAfterNonFinite) }),
    test::NameOfCase {});

// The longer the release, the longer the bass stays down after a kick.
TEST (SideChain, BassComesBackWithTheRelease)
{
    Session fast, slow;
    fast.releaseMs = 50.0f;
    slow.releaseMs = 400.0f;
    const auto quick = play (fast), late = play (slow);
    const int shortlyAfter = quick.kicks.length + 4 * window;
    for (int k = 0; k < numKicks; ++k)
    {
        EXPECT_LT (duckingDb (quick, k, shortlyAfter), 0.5f) << "kick " << k;
        EXPECT_GT (duckingDb (late, k, shortlyAfter), 10.0f) << "kick " << k;
    }
}

// With the internal key the bass is keyed by itself: what the sidechain carries changes nothing,
// to the bit, in every layout.
TEST (SideChain, InternalKeyIgnoresAFedSidechain)
{
    const std::pair<Set, Set> layouts[] = { { Set::stereo(), Set::stereo() }, { Set::stereo(), Set::mono() },
                                            { Set::mono(), Set::stereo() }, { Set::mono(), Set::mono() } };
    for (const auto& [bass, key] : layouts)
    {
        SCOPED_TRACE (bass.getDescription() + " bass, " + key.getDescription() + " key");
        Session withoutBus, fed;
        withoutBus.bass = fed.bass = bass;
        withoutBus.key = Set::disabled();
        fed.key = key;
        withoutBus.keyChoice = fed.keyChoice = 0.0f;
        const auto expected = play (withoutBus), actual = play (fed);
        ASSERT_GT (largest (expected.reductionDb, 0, (int) expected.reductionDb.size()), 6.0f) << "the bass compresses itself";
        EXPECT_EQ (actual.bass, expected.bass);
        EXPECT_EQ (actual.reductionDb, expected.reductionDb);
    }
}

// With the key internal, short kicks on the sidechain change nothing, to the bit, in any style at
// its default attack: what an external key changes in the detectors stays out of the bass's own.
TEST (SideChain, InternalKeyIgnoresShortKicksInEveryStyle)
{
    for (const auto style : { Compressor::clean, Compressor::vox, Compressor::opto, Compressor::fet })
    {
        SCOPED_TRACE (testing::Message() << "style " << style);
        auto withoutBus = withShortKicks (style), fed = withShortKicks (style);
        withoutBus.key = Set::disabled();
        withoutBus.keyChoice = fed.keyChoice = 0.0f;
        const auto expected = play (withoutBus), actual = play (fed);
        ASSERT_GT (largest (expected.reductionDb, 0, (int) expected.reductionDb.size()), 6.0f) << "the bass compresses itself";
        EXPECT_EQ (actual.bass, expected.bass);
        EXPECT_EQ (actual.reductionDb, expected.reductionDb);
    }
}

// An external key that the host does not feed is silence: a bass far above the threshold is left
// alone.
TEST (SideChain, ExternalKeyWithoutSignalReducesNothing)
{
    struct Case
    {
        const char* name;
        Set key;
    };
    for (const auto& c : { Case { "bus disabled", Set::disabled() }, Case { "bus silent", Set::stereo() } })
    {
        Session s;
        s.key = c.key;
        s.feed = Key::silent;
        s.bassAmplitude = 0.5f;
        const auto played = play (s);
        EXPECT_EQ (largest (played.reductionDb, 0, (int) played.reductionDb.size()), 0.0f) << c.name;
    }
}

// Low Lock and learn come before the compressor: they hear the bass, whatever keys the compressor.
TEST (SideChain, LowLockAndLearnHearTheBassNotTheKey)
{
    Session withoutBus, keyed;
    withoutBus.key = Set::disabled();
    withoutBus.keyChoice = 0.0f;
    withoutBus.learn = keyed.learn = true;
    const auto expected = play (withoutBus), actual = play (keyed);
    ASSERT_GT (expected.learnDb.size(), 1000u);
    EXPECT_EQ (actual.learnDb, expected.learnDb);
    EXPECT_EQ (actual.lowLockCutDb, expected.lowLockCutDb);
}
