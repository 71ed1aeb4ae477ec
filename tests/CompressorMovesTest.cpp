#include "CaseNames.h"
#include "ClickMeasure.h"
#include "TestHelpers.h"
#include "ToneMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Settings = std::vector<std::pair<std::string, float>>;

// What the sidechain bus carries: nothing (the bus is off), a steady tone, or silence.
enum class KeyFeed { none, tone, silent };

struct Move
{
    std::string name;
    Settings from, to;
    KeyFeed key = KeyFeed::none;
    // A second move one block after the first, while the first still glides.
    Settings then {};
    // How far above the louder of the outputs before and after the move's window it may be heard.
    double marginDb = 3.0;
};

void PrintTo (const Move& move, std::ostream* out) { *out << move.name; }

// The bass: a 41 Hz sine at -12 dBFS. The key's tone sits above the side chain's high-pass.
constexpr double toneHz = 41.0;
const float toneAmplitude = test::dbToAmplitude (-12.0);
constexpr double keyHz = 150.0;
const float keyAmplitude = test::dbToAmplitude (-20.0);

// The move comes once the compressor has settled on the tone. Its window holds the glides and
// crossfades (20 ms) and as long again; what the ballistics do after that, for as long as a slow
// stage takes to settle, is the new setting's sound, and the window after the move's holds it.
constexpr double moveSeconds = 1.2;
constexpr double moveWindowSeconds = 0.04;
constexpr double steadySeconds = 0.4;

void apply (BassProcessor& processor, const Settings& settings)
{
    for (const auto& [id, value] : settings)
        test::setParam (processor, id, value);
}

// A processor on the tone, with Low Lock out of the way, and the sidechain bus on if the key is
// fed.
struct Rig
{
    BassProcessor processor;
    KeyFeed key;
    double sampleRate;
    int blockSize;
    juce::AudioBuffer<float> buffer;
    int done = 0;
    std::vector<float> out;

    Rig (KeyFeed keyFeed, double hz, int size, const Settings& settings)
        : key (keyFeed), sampleRate (hz), blockSize (size), buffer (keyFeed == KeyFeed::none ? 2 : 4, size)
    {
        if (key != KeyFeed::none)
        {
            auto layout = processor.getBusesLayout();
            layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
            EXPECT_TRUE (processor.setBusesLayout (layout));
        }
        test::setParam (processor, ids::lowLockBypass, 1.0f);
        apply (processor, settings);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    void playBlock()
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const double t = (done + i) / sampleRate;
            const auto bass = toneAmplitude * (float) std::sin (2.0 * test::pi * toneHz * t);
            const auto keyed = key == KeyFeed::tone ? keyAmplitude * (float) std::sin (2.0 * test::pi * keyHz * t) : 0.0f;
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample (c, i, c < 2 ? bass : keyed);
        }
        test::process (processor, buffer);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        done += blockSize;
    }

    int samples (double seconds) const { return (int) (seconds * sampleRate); }

    // Plays until the move, makes it between two blocks (the first block boundary at `at`
    // seconds or after), and `next` a block later, plays on and measures.
    test::clicks::Around moveAt (double at, const std::function<void()>& move, const std::function<void()>& next = [] {})
    {
        while (done < samples (at))
            playBlock();
        const int movedAt = done;
        move();
        playBlock();
        next();
        while (done < movedAt + samples (moveWindowSeconds + steadySeconds))
            playBlock();
        const auto high = test::clicks::aboveOneKilohertz (out, sampleRate);
        return test::clicks::around (high, movedAt, samples (moveWindowSeconds), samples (steadySeconds));
    }
};

test::clicks::Around measure (const Move& move, double hz, int samplesPerBlock)
{
    Rig rig (move.key, hz, samplesPerBlock, move.from);
    return rig.moveAt (moveSeconds, [&] { apply (rig.processor, move.to); }, [&] { apply (rig.processor, move.then); });
}

const char* const styleNames[] = { "Clean", "Vox", "Opto", "Fet" };

Settings operator+ (Settings a, const Settings& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// At each style, threshold -30 dB and ratio 4 (the bass stands 18 dB above the threshold) and the
// default times: each setting moved, and each switch.
std::vector<Move> movesAt (int style)
{
    const Settings base { { ids::style, (float) style }, { ids::threshold, -30.0f }, { ids::ratio, 4.0f } };
    const std::string prefix = styleNames[style];
    const auto move = [&] (const char* name, const Settings& from, const Settings& to, KeyFeed key = KeyFeed::none,
                           double marginDb = 3.0)
    {
        return Move { prefix + name, base + from, to, key, {}, marginDb };
    };
    const Settings fast { { ids::attack, 1.0f }, { ids::release, 50.0f } };
    // A peak detector with a short attack catches up at each crest of the tone (every 12 ms at
    // 41 Hz): a threshold that glides over 20 ms spans one or two crests, which take its 7.5 dB
    // of reduction within a few milliseconds each, as they would take a rise of the tone itself.
    // That is heard 13 to 23 dB above the steady crests' re-attacks; a step is heard 73 dB above.
    const double fastThresholdMarginDb = style == Compressor::fet ? 25.0 : 3.0;
    // Vox's envelope follows the detector's level in decibels with no further ballistics: moved
    // down across the tone, the side chain lets 20 dB more of it through, and the envelope rises
    // at the crests as on a note 20 dB louder, 3.5 to 6.5 dB above the output after it, as it did
    // when the corner stepped. A slower glide spreads the rise no better: the crests after it take
    // it, later and louder.
    const double sideChainDownMarginDb = style == Compressor::vox ? 7.0 : 3.0;

    std::vector<Move> moves {
        move ("ThresholdDown", { { ids::threshold, -20.0f } }, { { ids::threshold, -30.0f } }),
        move ("ThresholdUp", {}, { { ids::threshold, -20.0f } }),
        move ("FastThresholdDown", fast + Settings { { ids::threshold, -20.0f } }, { { ids::threshold, -30.0f } },
              KeyFeed::none, fastThresholdMarginDb),
        move ("RatioUp", { { ids::ratio, 2.0f } }, { { ids::ratio, 8.0f } }),
        move ("RatioDown", { { ids::ratio, 8.0f } }, { { ids::ratio, 2.0f } }),
        move ("MixOut", {}, { { ids::mix, 0.0f } }),
        move ("MixIn", { { ids::mix, 0.0f } }, { { ids::mix, 100.0f } }),
        move ("SideChainUp", { { ids::sideChainHpf, 20.0f } }, { { ids::sideChainHpf, 400.0f } }),
        move ("SideChainDown", { { ids::sideChainHpf, 400.0f } }, { { ids::sideChainHpf, 20.0f } }, KeyFeed::none,
              sideChainDownMarginDb),
        move ("AttackShorter", {}, { { ids::attack, 1.0f } }),
        move ("ReleaseShorter", {}, { { ids::release, 40.0f } }),
        move ("SwitchedOff", {}, { { ids::compressor, 1.0f } }),
        move ("SwitchedOn", { { ids::compressor, 1.0f } }, { { ids::compressor, 0.0f } }),
        move ("KeyedFromOutside", {}, { { ids::sideChainKey, 1.0f } }, KeyFeed::tone),
        move ("KeyedFromInside", { { ids::sideChainKey, 1.0f } }, { { ids::sideChainKey, 0.0f } }, KeyFeed::tone),
        move ("KeyedFromSilence", {}, { { ids::sideChainKey, 1.0f } }, KeyFeed::silent),
        move ("KeyedBackFromSilence", { { ids::sideChainKey, 1.0f } }, { { ids::sideChainKey, 0.0f } }, KeyFeed::silent),
    };
    // Off and on again at once: the second switch waits for the first crossfade.
    auto offAndOn = move ("OffAndOnAgain", {}, { { ids::compressor, 1.0f } });
    offAndOn.then = { { ids::compressor, 0.0f } };
    moves.push_back (offAndOn);
    return moves;
}

std::vector<Move> allMoves()
{
    std::vector<Move> moves;
    for (int style = 0; style < 4; ++style)
    {
        const auto atStyle = movesAt (style);
        moves.insert (moves.end(), atStyle.begin(), atStyle.end());
        for (int other = 0; other < 4; ++other)
            if (other != style)
                moves.push_back ({ std::string ("Style") + styleNames[style] + "To" + styleNames[other],
                                   { { ids::style, (float) style }, { ids::threshold, -30.0f } },
                                   { { ids::style, (float) other } } });
    }
    // Three styles in two blocks: the third waits for the crossfade to the second.
    moves.push_back ({ "StyleTwiceInARow", { { ids::style, (float) Compressor::clean }, { ids::threshold, -30.0f } },
                       { { ids::style, (float) Compressor::opto } }, KeyFeed::none, { { ids::style, (float) Compressor::fet } } });
    // Off at both ends: nothing may be heard at all.
    const Settings off { { ids::compressor, 1.0f }, { ids::threshold, -30.0f } };
    moves.push_back ({ "OffStyle", off, { { ids::style, (float) Compressor::fet } } });
    moves.push_back ({ "OffThreshold", off, { { ids::threshold, -50.0f } } });
    moves.push_back ({ "OffMix", off, { { ids::mix, 10.0f } } });
    moves.push_back ({ "OffKey", off, { { ids::sideChainKey, 1.0f } }, KeyFeed::tone });
    return moves;
}

class CompressionMoves : public testing::TestWithParam<Move>
{
};

std::string heardAs (const test::clicks::Around& heard)
{
    return std::to_string (heard.before) + " dBFS before, " + std::to_string (heard.during) + " around the move, "
         + std::to_string (heard.after) + " after";
}

constexpr double movesRates[] = { 44100.0, 48000.0, 96000.0 };
constexpr int movesBlockSizes[] = { 32, 512, 4096 };
} // namespace

// Around each move the output above 1 kHz stays within 3 dB of the louder of the outputs before
// and after, at every rate and block size; where the compressor is off at both ends, it stays
// under -80 dBFS.
TEST_P (CompressionMoves, AreHeardAsSmoothMoves)
{
    for (const double hz : movesRates)
        for (const int samplesPerBlock : movesBlockSizes)
        {
            const auto heard = measure (GetParam(), hz, samplesPerBlock);
            EXPECT_TRUE (heard.heardAsSmooth (GetParam().marginDb))
                << hz << " Hz, blocks of " << samplesPerBlock << ": " << heardAs (heard);
        }
}

INSTANTIATE_TEST_SUITE_P (Table, CompressionMoves, testing::ValuesIn (allMoves()), test::NameOfCase {});

// A learn pass that ends mid-note writes threshold, ratio, attack and release at once, as the
// timer does: the compressor glides to them.
TEST (CompressionMoves, LearnAppliedMidNoteIsHeardAsAMove)
{
    for (int style = 0; style < 4; ++style)
    {
        Rig rig (KeyFeed::none, test::rate, 512,
                 { { ids::style, (float) style }, { ids::threshold, -40.0f }, { ids::ratio, 8.0f }, { ids::learn, 1.0f } });
        while (rig.processor.meters().learnState.load() != LearnCapture::ready)
            rig.playBlock();
        const auto heard = rig.moveAt (0.0, [&] { rig.processor.finishLearn(); });
        ASSERT_NE (test::getParam (rig.processor, ids::threshold), -40.0f) << "learn wrote its settings";
        EXPECT_TRUE (heard.heardAsSmooth()) << styleNames[style] << ": " << heardAs (heard);
    }
}

// A mode writes six compressor settings at once, style and mix among them.
TEST (CompressionMoves, ModeChangeIsHeardAsAMove)
{
    const std::pair<int, int> modes[] = { { 0, 3 }, { 3, 2 }, { 2, 1 }, { 1, 0 } };
    for (const auto& move : modes)
        for (const double hz : movesRates)
            for (const int samplesPerBlock : movesBlockSizes)
            {
                const int from = move.first, to = move.second;
                // The first tick adopts the mode it finds; the next applies the one chosen.
                Rig rig (KeyFeed::none, hz, samplesPerBlock, { { ids::threshold, -30.0f }, { ids::mode, (float) ((from + 1) % 4) } });
                rig.processor.applyModePreset();
                test::setParam (rig.processor, ids::mode, (float) from);
                rig.processor.applyModePreset();
                const auto heard = rig.moveAt (moveSeconds, [&]
                {
                    test::setParam (rig.processor, ids::mode, (float) to);
                    rig.processor.applyModePreset();
                });
                EXPECT_TRUE (heard.heardAsSmooth())
                    << "mode " << from << " to " << to << ", " << hz << " Hz, blocks of " << samplesPerBlock << ": " << heardAs (heard);
            }
}

// The styles keep their levels in their own detectors, and one that has not run for a while holds a
// stale level: Vox's envelope, left at silence, would reduce nothing and let the bass swell by its
// whole reduction until the envelope had risen again. A new style goes on from the reduction under
// way: cycle by cycle, the tone's level moves from where it stood to where the new style takes it,
// never beyond.
TEST (CompressionMoves, ANewStyleGoesOnFromTheReductionUnderWay)
{
    const int period = (int) std::lround (test::rate / toneHz);
    for (int from = 0; from < 4; ++from)
        for (int to = 0; to < 4; ++to)
            for (const int samplesPerBlock : movesBlockSizes)
            {
                if (from == to)
                    continue;
                Rig rig (KeyFeed::none, test::rate, samplesPerBlock, { { ids::style, (float) from }, { ids::threshold, -30.0f } });
                while (rig.done < rig.samples (moveSeconds))
                    rig.playBlock();
                const int at = rig.done;
                test::setParam (rig.processor, ids::style, (float) to);
                while (rig.done < at + rig.samples (1.0))
                    rig.playBlock();

                const auto levelDb = [&] (int start)
                {
                    const auto cycle = std::vector<float> (rig.out.begin() + start, rig.out.begin() + start + period);
                    return 20.0 * std::log10 (*std::max_element (cycle.begin(), cycle.end()));
                };
                const double before = levelDb (at - period), after = levelDb (at + rig.samples (0.9));
                for (int start = at; start < at + rig.samples (0.2); start += period)
                {
                    SCOPED_TRACE (testing::Message() << styleNames[from] << " to " << styleNames[to] << ", blocks of "
                                                     << samplesPerBlock << ", " << start - at << " samples on");
                    const double level = levelDb (start);
                    EXPECT_LE (level, std::max (before, after) + 0.5);
                    EXPECT_GE (level, std::min (before, after) - 0.5);
                }
            }
}
