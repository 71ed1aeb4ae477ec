#include "TestHelpers.h"
#include "ToneMeasure.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A low rate, so that the slowest state (Opto's slow stage, 0.8 s) comes to rest in fewer samples.
constexpr double restingRate = 8000.0;
constexpr int glideBlock = 64;

Compressor::Controls controls (Compressor::Style style, float thresholdDb, float ratio, float attackMs, float releaseMs,
                               float mixPercent, float sideChainHz, bool externalKey, bool on = true)
{
    return { on, style, thresholdDb, ratio, attackMs, releaseMs, mixPercent, sideChainHz, externalKey };
}

// Plays `seconds` of a signal through the compressor in blocks, with the controls sent at every
// block, as the processor sends them; returns the left channel.
template <typename Signal>
std::vector<float> play (Compressor& compressor, const Compressor::Controls& c, double seconds, Signal&& signal)
{
    std::vector<float> out;
    float left[glideBlock], right[glideBlock];
    for (int done = 0; done < (int) (seconds * restingRate); done += glideBlock)
    {
        for (int i = 0; i < glideBlock; ++i)
        {
            left[i] = signal (done + i);
            right[i] = -0.7f * left[i];
        }
        compressor.begin (c);
        compressor.process (left, right, glideBlock);
        out.insert (out.end(), left, left + glideBlock);
    }
    return out;
}

float tone (int n) { return 0.5f * (float) std::sin (2.0 * test::pi * 55.0 * n / restingRate); }
float silence (int) { return 0.0f; }
// Notes of three levels, for the ballistics to follow.
float notes (int n) { return (n / 1500 % 3 + 1) * 0.25f * (float) std::sin (2.0 * test::pi * 70.0 * n / restingRate); }

struct ArrivalCase
{
    const char* name;
    std::vector<Compressor::Controls> moves; // one after the other, a block apart
};

// Silence brings every state to rest to the bit (denormals flush to zero, the envelope settles on
// -120 dB or its floor), after which the compressor's output depends on its constants alone.
std::vector<float> afterRest (Compressor& compressor, const Compressor::Controls& c)
{
    play (compressor, c, c.style == Compressor::opto ? 80.0 : 12.0, silence);
    return play (compressor, c, 1.0, notes);
}
} // namespace

// Once a move has glided and crossfaded to its end, the compressor runs on exactly the constants of
// one that had the last controls from the start.
TEST (CompressorGlide, ArrivesExactlyWhereItsControlsLead)
{
    using C = Compressor;
    const auto start = controls (C::clean, -40.0f, 2.0f, 5.0f, 300.0f, 100.0f, 50.0f, false);
    std::vector<ArrivalCase> cases;
    for (const auto style : { C::clean, C::vox, C::opto, C::fet })
        cases.push_back ({ "every setting", { controls (style, -20.0f, 8.0f, 30.0f, 100.0f, 60.0f, 200.0f, true) } });
    cases.push_back ({ "a loop's ratio", { controls (C::fet, -20.0f, 8.0f, 30.0f, 100.0f, 60.0f, 200.0f, false) } });
    cases.push_back ({ "there and back", { controls (C::vox, -20.0f, 8.0f, 30.0f, 100.0f, 60.0f, 200.0f, true), start } });
    cases.push_back ({ "off and on again", { controls (C::clean, -40.0f, 2.0f, 5.0f, 300.0f, 100.0f, 50.0f, false, false), start } });
    cases.push_back ({ "three styles", { controls (C::opto, -40.0f, 2.0f, 5.0f, 300.0f, 100.0f, 50.0f, false),
                                         controls (C::fet, -30.0f, 2.0f, 5.0f, 300.0f, 100.0f, 50.0f, false) } });

    const juce::ScopedNoDenormals noDenormals;
    for (const auto& c : cases)
    {
        const auto& last = c.moves.back();
        SCOPED_TRACE (testing::Message() << c.name << ", to style " << last.style);
        Compressor moved, direct;
        moved.prepare (restingRate);
        direct.prepare (restingRate);
        play (moved, start, 0.5, tone);
        for (const auto& next : c.moves)
            play (moved, next, (double) glideBlock / restingRate, tone);
        play (moved, last, 0.5, tone);
        play (direct, last, 0.5, tone);

        const auto expected = afterRest (direct, last);
        EXPECT_EQ (afterRest (moved, last), expected);
        EXPECT_EQ (moved.grMaxDb(), direct.grMaxDb());
    }
}

// The first controls after prepare or reset are where the compressor starts: nothing glides from
// what it was set to before.
TEST (CompressorGlide, StartsAtItsControlsAfterPrepareOrReset)
{
    const auto before = controls (Compressor::fet, -50.0f, 10.0f, 2.0f, 40.0f, 30.0f, 300.0f, true, false);
    const auto after = controls (Compressor::vox, -20.0f, 4.0f, 25.0f, 150.0f, 100.0f, 100.0f, false);
    Compressor fresh;
    fresh.prepare (restingRate);
    const auto expected = play (fresh, after, 0.5, notes);

    for (const bool prepare : { true, false })
    {
        Compressor used;
        used.prepare (restingRate);
        play (used, before, 0.5, notes);
        if (prepare)
            used.prepare (restingRate);
        else
            used.reset();
        EXPECT_EQ (play (used, after, 0.5, notes), expected) << (prepare ? "prepare" : "reset");
    }
}

// Through the processor: the host sets a project's values between preparing and playing, and the
// first block plays them as they are.
TEST (CompressorGlide, FirstBlockAfterPrepareToPlayIsAtTheSettings)
{
    using Values = std::vector<std::pair<const char*, float>>;
    const Values before { { ids::style, 0.0f }, { ids::threshold, -10.0f }, { ids::compressor, 1.0f } };
    const Values after { { ids::style, 3.0f }, { ids::threshold, -40.0f }, { ids::ratio, 12.0f }, { ids::mix, 40.0f },
                           { ids::sideChainHpf, 300.0f }, { ids::compressor, 0.0f } };
    const auto set = [] (BassProcessor& processor, const Values& settings)
    {
        for (const auto& [id, value] : settings)
            test::setParam (processor, id, value);
    };
    const auto playBlocks = [] (BassProcessor& processor)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        std::vector<float> out;
        long long phase = 0;
        for (int b = 0; b < 20; ++b)
        {
            test::fillSine (buffer, 41.0, test::rate, 0.25f, phase);
            test::process (processor, buffer);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
        }
        return out;
    };

    BassProcessor used, fresh;
    set (used, before);
    used.prepareToPlay (test::rate, 512);
    playBlocks (used);
    set (used, after);
    used.prepareToPlay (test::rate, 512);
    set (fresh, after);
    fresh.prepareToPlay (test::rate, 512);
    EXPECT_EQ (playBlocks (used), playBlocks (fresh));
}
