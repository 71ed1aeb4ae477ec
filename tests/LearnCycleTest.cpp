#include "TestHelpers.h"
#include "ToneMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int capacity = LearnCapture::capacity;

// The audio side on its own, fed with chosen side-chain levels.
struct LearnRig
{
    std::atomic<int> state { LearnCapture::idle };
    std::atomic<int> count { 0 };
    LearnCapture::Levels db {};
    LearnCapture capture { state, count, db };
    int windowLength = 0;

    explicit LearnRig (double sampleRate)
    {
        capture.prepare (sampleRate);
        windowLength = std::max (1, (int) (0.001 * sampleRate));
    }

    void feed (float full, int windows)
    {
        for (int i = 0; i < windows * windowLength; ++i)
            capture.listen (&full, &full, 1);
    }
};

float decibels (double gain) { return (float) (20.0 * std::log10 (gain)); }
} // namespace

TEST (LearnCapture, EnvelopeRisesInOneAndFallsInThirtyMilliseconds)
{
    for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        LearnRig c (sampleRate);
        c.capture.begin (true);
        ASSERT_EQ (c.state.load(), LearnCapture::listening);

        // Window peaks of a one-pole follower: 1 - e^(-t/1 ms) on a step up, e^(-t/30 ms) after a
        // step down (the peak of a falling window is its first sample).
        const double windowLength = c.windowLength;
        const double attackSamples = 0.001 * sampleRate;
        const double releaseSamples = 0.03 * sampleRate;

        c.feed (1.0f, 200);
        c.feed (0.0f, 31);
        EXPECT_NEAR (c.db[0], decibels (1.0 - std::exp (-windowLength / attackSamples)), 0.01) << sampleRate;
        EXPECT_NEAR (c.db[199], 0.0f, 0.001) << sampleRate;
        EXPECT_NEAR (c.db[230], decibels (std::exp (-(30.0 * windowLength + 1.0) / releaseSamples)), 0.01) << sampleRate;
        EXPECT_EQ (c.count.load(), 231) << sampleRate;
    }
}

// Learn hears the compressor's input as the larger magnitude of the two channels.
TEST (LearnCapture, ListensToTheLargerChannel)
{
    LearnRig c (48000.0);
    c.capture.begin (true);
    const float left[] { 0.2f, -0.1f }, right[] { -0.5f, 0.05f };
    for (int i = 0; i < 200 * c.windowLength; ++i)
        c.capture.listen (left + i % 2, right + i % 2, 1);
    EXPECT_NEAR (c.db[199], decibels (0.5), 0.3);
    EXPECT_GT (c.db[199], decibels (0.2));
}

TEST (LearnCapture, SteadyLevelIsRecordedInDecibels)
{
    LearnRig c (48000.0);
    c.capture.begin (true);
    c.feed (0.5f, 300);
    EXPECT_NEAR (c.db[299], decibels (0.5), 0.001);

    c.feed (0.0f, 1000);
    EXPECT_FLOAT_EQ (c.db[1299], -120.0f);
}

TEST (LearnCapture, NonFiniteInputDoesNotSpoilLaterValues)
{
    for (const float bad : { std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
    {
        LearnRig c (48000.0);
        c.capture.begin (true);
        c.feed (bad, 1);
        c.feed (0.5f, 200);
        EXPECT_NEAR (c.db[200], decibels (0.5), 0.001) << bad;
    }
}

TEST (LearnCapture, OnePassHoldsFiveThousandValuesThenWaitsForAnalysis)
{
    LearnRig c (48000.0);
    c.capture.begin (true);
    c.feed (0.25f, capacity);
    EXPECT_EQ (c.count.load(), capacity);
    EXPECT_EQ (c.state.load(), LearnCapture::listening) << "the pass ends one millisecond later";

    c.feed (0.25f, 1);
    EXPECT_EQ (c.state.load(), LearnCapture::ready);

    // Nothing changes while the analysis is pending, whatever the audio or the request does.
    c.capture.begin (true);
    c.feed (1.0f, 100);
    EXPECT_EQ (c.state.load(), LearnCapture::ready);
    EXPECT_EQ (c.count.load(), capacity);
    EXPECT_NEAR (c.db[capacity - 1], decibels (0.25), 0.001);
}

TEST (LearnCapture, RequestStartsAPassOnlyWhenIdle)
{
    LearnRig c (48000.0);
    c.capture.begin (false);
    c.feed (0.5f, 10);
    EXPECT_EQ (c.state.load(), LearnCapture::idle);
    EXPECT_EQ (c.count.load(), 0);

    c.capture.begin (true);
    c.feed (0.5f, 10);
    c.capture.begin (true);
    c.feed (0.5f, 10);
    EXPECT_EQ (c.count.load(), 20) << "a running pass is not restarted";
}

TEST (LearnCapture, StaleRequestAfterAFinishedPassStartsNothing)
{
    LearnRig c (48000.0);
    c.capture.begin (true);
    c.feed (0.5f, capacity + 1);
    c.capture.begin (true);
    ASSERT_EQ (c.state.load(), LearnCapture::ready);

    // The analysis resets the request and then the state between two blocks; the next block may
    // still have read the request before it was reset.
    c.state.store (LearnCapture::idle);
    c.capture.begin (true);
    EXPECT_EQ (c.state.load(), LearnCapture::idle);

    // A request that is still there one block later is a new one.
    c.capture.begin (true);
    EXPECT_EQ (c.state.load(), LearnCapture::listening);
    EXPECT_EQ (c.count.load(), 0);
}

namespace
{

class LearnCycle : public ::testing::Test
{
protected:
    static constexpr int blockSize = 480;
    BassProcessor processor;

    void SetUp() override
    {
        processor.prepareToPlay (test::rate, blockSize);
        test::setParam (processor, "lockbyp", 1.0f);
    }

    // Runs blocks of `signal`, calling the timer's learn job whenever a pass is ready, and
    // returns the learn state after every block.
    template <typename Signal>
    std::vector<int> run (int blocks, Signal&& signal)
    {
        std::vector<int> states;
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const float v = signal ((long) b * blockSize + i);
                buffer.setSample (0, i, v);
                buffer.setSample (1, i, v);
            }
            test::process (processor, buffer);
            states.push_back (processor.meters().learnState.load());
            if (states.back() == LearnCapture::ready)
            {
                processor.finishLearn();
                states.push_back (processor.meters().learnState.load());
            }
        }
        return states;
    }

    static std::vector<int> transitions (const std::vector<int>& states)
    {
        std::vector<int> result { LearnCapture::idle };
        for (const int s : states)
            if (s != result.back())
                result.push_back (s);
        return result;
    }
};

// A plucked bass line: each note starts within 2 ms, rings with a slow decay and is muted after
// 70 % of the note spacing.
struct PluckedLine
{
    double spacingMs;
    static constexpr double pitches[] = { 55.0, 82.41, 73.42, 98.0 };

    float operator() (long sample) const
    {
        const double t = (double) sample / test::rate;
        const double spacing = spacingMs / 1000.0;
        const auto note = (long) (t / spacing);
        const double u = t - (double) note * spacing;
        const double pitch = pitches[note % 4];

        const double attack = std::min (u / 0.002, 1.0);
        const double mute = std::clamp ((0.7 * spacing + 0.01 - u) / 0.01, 0.0, 1.0);
        const double envelope = 0.5 * attack * std::exp (-u / 1.5) * mute;
        return (float) (envelope * std::sin (2.0 * juce::MathConstants<double>::pi * pitch * u));
    }
};
} // namespace

TEST_F (LearnCycle, ListeningGivesExactlyOnePassAndReturnsToLearn)
{
    test::setParam (processor, "learn", 1.0f);
    const auto states = run (700, PluckedLine { 250.0 });

    const std::vector<int> onePass { LearnCapture::idle, LearnCapture::listening, LearnCapture::ready,
                                     LearnCapture::idle };
    EXPECT_EQ (transitions (states), onePass);
    EXPECT_EQ (processor.meters().learnCount.load(), capacity);
    EXPECT_FLOAT_EQ (test::getParam (processor, "learn"), 0.0f);
}

TEST_F (LearnCycle, NothingIsLearntWhileTheRequestIsOff)
{
    const auto states = run (600, PluckedLine { 250.0 });
    EXPECT_EQ (transitions (states), std::vector<int> { LearnCapture::idle });
}

TEST_F (LearnCycle, PluckedLineSetsTheCompressorFromItsNoteSpacing)
{
    for (const double spacingMs : { 250.0, 400.0 })
    {
        test::setParam (processor, "learn", 1.0f);
        run (560, PluckedLine { spacingMs });
        ASSERT_FLOAT_EQ (test::getParam (processor, "learn"), 0.0f) << spacingMs;

        // The notes are cut before they fall 10 dB, so release follows 0.6 x the note spacing;
        // threshold sits 8 dB below the loudest levels, about -6 dB here.
        EXPECT_NEAR (test::getParam (processor, "rel"), 0.6 * spacingMs, 6.0) << spacingMs;
        EXPECT_GE (test::getParam (processor, "att"), 1.0f) << spacingMs;
        EXPECT_LE (test::getParam (processor, "att"), 25.0f) << spacingMs;
        EXPECT_NEAR (test::getParam (processor, "thr"), -6.0 - 8.0, 2.0) << spacingMs;
        EXPECT_GE (test::getParam (processor, "ratio"), 2.0f) << spacingMs;
        EXPECT_LE (test::getParam (processor, "ratio"), 6.0f) << spacingMs;
    }
}
