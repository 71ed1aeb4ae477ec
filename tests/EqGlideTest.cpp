#include "CaseNames.h"
#include "ClickMeasure.h"
#include "TestHelpers.h"

#include "dsp/FreeEq.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Every move of an equaliser setting between blocks is heard as a smooth change: on a bass tone
// (41 Hz at -12 dBFS) it puts nothing above 1 kHz that reaches -80 dBFS, at any of the rates and
// block sizes a host uses.
namespace eqglide
{
namespace
{
namespace fe = qm::FreeEq;

struct Setting
{
    std::string id;
    float value;
};

// A band's field (band 1 unless said otherwise), or the equaliser's bypass.
std::string idOf (const char* field, int band = 0)
{
    return qm::FreeEq::pid (band, field, ids::eqPrefix).toStdString();
}
Setting band (const char* field, float value, int index = 0) { return { idOf (field, index), value }; }
Setting eqBypass (float value) { return { std::string (ids::eqPrefix) + ids::eqBypassSuffix, value }; }

namespace field = ids::band;

// A bell that lifts the tone.
std::vector<Setting> liftingBell()
{
    return { band (field::on, 1.0f), band (field::frequency, 60.0f), band (field::gain, 12.0f), band (field::q, 1.0f) };
}

std::vector<Setting> with (std::vector<Setting> settings, std::vector<Setting> more)
{
    settings.insert (settings.end(), more.begin(), more.end());
    return settings;
}

// A dynamic bell the tone keeps pulled down by its full range.
std::vector<Setting> workingDynamicBell()
{
    return { band (field::on, 1.0f), band (field::frequency, 60.0f), band (field::gain, 3.0f),
             band (field::dynamic, 1.0f), band (field::autoThreshold, 0.0f), band (field::threshold, -50.0f),
             band (field::range, -12.0f) };
}

struct Move
{
    std::string name;
    std::vector<Setting> from, to;
};

std::vector<Move> moves()
{
    const auto bell = liftingBell();
    const auto highPass = std::vector<Setting> { band (field::on, 1.0f), band (field::type, (float) fe::highPass),
                                                 band (field::frequency, 35.0f), band (field::q, 1.0f) };
    // Lifts that keep the tone below the limiter's ceiling wherever the band goes.
    const auto gentlerBell = with (bell, { band (field::gain, 9.0f) });
    const auto narrowBellOnTheTone
        = with (bell, { band (field::frequency, 41.0f), band (field::gain, 6.0f), band (field::q, 4.0f) });
    return {
        { "NothingMoves", bell, {} },
        { "GainUpFromZero", with (bell, { band (field::gain, 0.0f) }), { band (field::gain, 12.0f) } },
        { "GainDownToZero", bell, { band (field::gain, 0.0f) } },
        { "GainBoostToCut", bell, { band (field::gain, -9.0f) } },
        { "GainOnTheTone", narrowBellOnTheTone, { band (field::gain, -12.0f) } },
        { "FrequencyUp", bell, { band (field::frequency, 250.0f) } },
        { "FrequencyDownThroughTheTone", gentlerBell, { band (field::frequency, 30.0f) } },
        // Far above the tone: a band there still carries the whole tone in its states.
        { "FrequencyUpHigh", with (gentlerBell, { band (field::frequency, 500.0f) }),
          { band (field::frequency, 1000.0f) } },
        { "QNarrower", bell, { band (field::q, 8.0f) } },
        { "QWider", with (gentlerBell, { band (field::q, 8.0f) }), { band (field::q, 0.5f) } },
        // High above the tone a band's design moves fast, and whatever its moves leave would pass
        // the measuring filter as it is.
        { "LowPassFrequencyDown",
          { band (field::on, 1.0f), band (field::type, (float) fe::lowPass), band (field::frequency, 7000.0f),
            band (field::q, 2.0f) },
          { band (field::frequency, 1000.0f) } },
        { "HighShelfFrequencyDown",
          { band (field::on, 1.0f), band (field::type, (float) fe::highShelf), band (field::frequency, 8000.0f),
            band (field::gain, 6.0f) },
          { band (field::frequency, 1000.0f) } },
        { "ShelfFrequency",
          { band (field::on, 1.0f), band (field::type, (float) fe::lowShelf), band (field::frequency, 50.0f),
            band (field::gain, 6.0f) },
          { band (field::frequency, 200.0f) } },
        { "BandOn", with (bell, { band (field::on, 0.0f) }), { band (field::on, 1.0f) } },
        { "BandOff", bell, { band (field::on, 0.0f) } },
        { "BandBypassed", bell, { band (field::bypass, 1.0f) } },
        { "BellToLowShelf", bell, { band (field::type, (float) fe::lowShelf), band (field::gain, 6.0f) } },
        { "BellToHighPass", bell, { band (field::type, (float) fe::highPass) } },
        { "EverythingAtOnce", bell,
          { band (field::type, (float) fe::highShelf), band (field::frequency, 30.0f), band (field::gain, -6.0f) } },
        { "HighPassSteeper", highPass, { band (field::q, 4.0f) } },
        { "HighPassGentler", with (highPass, { band (field::q, 4.0f) }), { band (field::q, 1.0f) } },
        { "HighPassFrequency", with (highPass, { band (field::q, 4.0f) }), { band (field::frequency, 120.0f) } },
        { "EqualiserBypassed", bell, { eqBypass (1.0f) } },
        { "EqualiserBack", with (bell, { eqBypass (1.0f) }), { eqBypass (0.0f) } },
        { "DynamicOff", workingDynamicBell(), { band (field::dynamic, 0.0f) } },
        // Its gain moves from chunk to chunk as it fades in and pulls the tone down.
        { "DynamicBandOn", with (workingDynamicBell(), { band (field::on, 0.0f) }), { band (field::on, 1.0f) } },
        { "DynamicRange", workingDynamicBell(), { band (field::range, -3.0f) } },
        { "DynamicRangeToNothing", workingDynamicBell(), { band (field::range, 0.0f) } },
        { "DynamicBandFrequency", workingDynamicBell(), { band (field::frequency, 120.0f) } },
    };
}

void applySettings (BassProcessor& p, const std::vector<Setting>& settings)
{
    for (const auto& s : settings)
        test::setParam (p, s.id, s.value);
}

// The output of a tone through a processor set up with `settings` and prepared. Before each block,
// beforeBlock (processor, samples so far) may change settings, as a host does between blocks.
template <typename BeforeBlock>
std::vector<float> toneThrough (const std::vector<Setting>& settings, double rate, int blockSize, int length,
                                BeforeBlock&& beforeBlock)
{
    BassProcessor p;
    test::setParam (p, ids::compressor, 1.0f); // off
    applySettings (p, settings);
    p.prepareToPlay (rate, blockSize);

    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, blockSize);
    long long phase = 0;
    while ((int) out.size() < length)
    {
        beforeBlock (p, (int) out.size());
        test::fillSine (buffer, 41.0, rate, test::dbToAmplitude (-12.0), phase);
        test::process (p, buffer);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }
    return out;
}

void PrintTo (const Move& move, std::ostream* os) { *os << move.name; }

class EqGlide : public testing::TestWithParam<Move> {};

TEST_P (EqGlide, PutsNothingAudibleAboveOneKilohertz)
{
    const Move& move = GetParam();
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const int blockSize : { 32, 512, 4096 })
        {
            // Long enough for every stage (and a dynamic band) to settle before the move, and for
            // every glide and fade to end after it.
            const int moveAt = (int) (0.6 * rate), length = (int) rate;
            bool moved = false;
            const auto out = toneThrough (move.from, rate, blockSize, length, [&] (BassProcessor& p, int done)
            {
                if (! moved && done >= moveAt)
                    applySettings (p, move.to), moved = true;
            });
            const int window = moveAt - (int) (0.1 * rate);
            EXPECT_LE (test::clicks::peakDb (test::clicks::aboveOneKilohertz (out, rate), window, (int) out.size()), -80.0) << rate << " Hz, blocks of " << blockSize;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Moves, EqGlide, testing::ValuesIn (moves()), test::NameOfCase {});

// Automation steps once per block, down to every sample: each step retargets the glide under way,
// and the band, redesigned chunk by chunk, moves as one smooth line.
TEST (EqGlideRamp, AutomationThatStepsEveryBlockMovesSmoothly)
{
    for (const double rate : { 44100.0, 96000.0 })
    {
        for (const int blockSize : { 1, 32, 512, 4096 })
        {
            const int rampFrom = (int) (0.5 * rate), rampLength = (int) (0.3 * rate), length = (int) (1.0 * rate);
            const auto out = toneThrough (with (liftingBell(), { band (field::gain, 0.0f) }), rate, blockSize, length,
                                          [&] (BassProcessor& p, int done)
            {
                const float share = std::clamp ((float) (done - rampFrom) / (float) rampLength, 0.0f, 1.0f);
                test::setParam (p, idOf (field::gain), 12.0f * share);
                test::setParam (p, idOf (field::frequency), 60.0f + 190.0f * share);
            });
            const int window = rampFrom - (int) (0.1 * rate);
            EXPECT_LE (test::clicks::peakDb (test::clicks::aboveOneKilohertz (out, rate), window, (int) out.size()), -80.0) << rate << " Hz, blocks of " << blockSize;
        }
    }
}

// Hosts set a project's values between preparing and playing: the first block after prepareToPlay
// is at them, whatever was played before, with nothing gliding or fading from earlier settings.
TEST (EqGlideStart, TheFirstBlockAfterPreparingIsAtTheSettings)
{
    const std::vector<Setting> earlier = {
        band (field::on, 1.0f), band (field::frequency, 60.0f), band (field::gain, 12.0f),
        band (field::on, 1.0f, 1), band (field::type, (float) fe::highPass, 1), band (field::frequency, 35.0f, 1),
        band (field::on, 1.0f, 2), band (field::type, (float) fe::lowShelf, 2), band (field::frequency, 100.0f, 2),
        band (field::gain, 6.0f, 2),
        band (field::on, 1.0f, 4), band (field::dynamic, 1.0f, 4), band (field::frequency, 45.0f, 4),
        band (field::autoThreshold, 0.0f, 4), band (field::threshold, -50.0f, 4),
    };
    const std::vector<Setting> later = {
        band (field::on, 0.0f),
        band (field::frequency, 50.0f, 1), band (field::q, 4.0f, 1),
        band (field::type, (float) fe::highShelf, 2), band (field::gain, -3.0f, 2),
        band (field::on, 1.0f, 3), band (field::frequency, 120.0f, 3), band (field::gain, -6.0f, 3),
        band (field::q, 2.0f, 3),
        band (field::dynamic, 0.0f, 4), band (field::gain, 4.0f, 4),
    };

    for (const bool bypassedBefore : { false, true })
    {
        BassProcessor played, fresh;
        for (auto* p : { &played, &fresh })
            test::setParam (*p, ids::compressor, 1.0f);
        applySettings (played, earlier);
        applySettings (played, { eqBypass (bypassedBefore ? 1.0f : 0.0f) });
        played.prepareToPlay (48000.0, 512);

        juce::AudioBuffer<float> buffer (2, 512);
        long long phase = 0;
        for (int b = 0; b < 30; ++b)
        {
            test::fillSine (buffer, 41.0, 48000.0, 0.5f, phase);
            test::process (played, buffer);
        }

        for (auto* p : { &played, &fresh })
        {
            applySettings (*p, with (earlier, later));
            applySettings (*p, { eqBypass (0.0f) });
            p->prepareToPlay (48000.0, 512);
        }
        juce::AudioBuffer<float> other (2, 512);
        phase = 0;
        for (int b = 0; b < 10; ++b)
        {
            test::fillSine (buffer, 41.0, 48000.0, 0.5f, phase);
            other.makeCopyOf (buffer);
            test::process (played, buffer);
            test::process (fresh, other);
            ASSERT_TRUE (test::sameSamples (buffer, other))
                << "block " << b << (bypassedBefore ? ", bypassed before" : "");
        }
    }
}
} // namespace
} // namespace eqglide
