#include "CaseNames.h"
#include "EqTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The equaliser at rest runs exactly the sections designed from its settings, and a move that has
// ended leaves it exactly where it would be had it had the new settings from the start.
namespace eqlanding
{
namespace
{
namespace fe = qm::FreeEq;
namespace field = ids::band;
using namespace eqtest;

// Band `band`'s field, or with band -1 the equaliser's bypass.
struct Field
{
    int band;
    const char* name;
    float value;
};

void applyFields (juce::AudioProcessorValueTreeState& tree, const std::vector<Field>& fields)
{
    for (const auto& f : fields)
    {
        if (f.band < 0)
            setParam (tree, juce::String (ids::eqPrefix) + ids::eqBypassSuffix, f.value);
        else
            setBand (tree, f.band, f.name, f.value);
    }
}

std::vector<Field> with (std::vector<Field> fields, const std::vector<Field>& more)
{
    fields.insert (fields.end(), more.begin(), more.end());
    return fields;
}

// Bands 0 and 2 lift the low end around a static band 1.
const std::vector<Field> bands = {
    { 0, field::on, 1.0f }, { 0, field::frequency, 60.0f }, { 0, field::gain, 12.0f },
    { 1, field::on, 1.0f }, { 1, field::frequency, 400.0f }, { 1, field::gain, -4.0f }, { 1, field::q, 2.0f },
    { 2, field::on, 1.0f }, { 2, field::type, (float) fe::highPass }, { 2, field::frequency, 35.0f },
};

struct Landing
{
    std::string name;
    std::vector<Field> from, to;
};

void PrintTo (const Landing& landing, std::ostream* os) { *os << landing.name; }

std::vector<Landing> landings()
{
    const std::vector<Field> dynamicBand = { { 0, field::dynamic, 1.0f }, { 0, field::autoThreshold, 0.0f },
                                             { 0, field::threshold, -50.0f }, { 0, field::range, -12.0f } };
    return {
        { "Gain", bands, { { 0, field::gain, -9.0f } } },
        { "Frequency", bands, { { 0, field::frequency, 250.0f } } },
        { "Q", bands, { { 0, field::q, 8.0f } } },
        { "TwoBandsAtOnce", bands, { { 0, field::frequency, 90.0f }, { 2, field::frequency, 50.0f } } },
        { "Type", bands, { { 0, field::type, (float) fe::lowShelf } } },
        { "Slope", bands, { { 2, field::q, 4.0f } } },
        { "SlopeAndFrequency", with (bands, { { 2, field::q, 4.0f } }),
          { { 2, field::q, 2.0f }, { 2, field::frequency, 20.0f } } },
        { "BandOff", bands, { { 0, field::on, 0.0f } } },
        { "BandOn", with (bands, { { 0, field::on, 0.0f } }), { { 0, field::on, 1.0f } } },
        { "BandBypassed", bands, { { 1, field::bypass, 1.0f } } },
        { "GainToZero", bands, { { 0, field::gain, 0.0f } } },
        { "GainFromZero", with (bands, { { 0, field::gain, 0.0f } }), { { 0, field::gain, 5.0f } } },
        { "EqualiserBypassed", bands, { { -1, nullptr, 1.0f } } },
        { "EqualiserBack", with (bands, { { -1, nullptr, 1.0f } }), { { -1, nullptr, 0.0f } } },
        { "DynamicOff", with (bands, dynamicBand), { { 0, field::dynamic, 0.0f } } },
    };
}

std::vector<float> toneAndNoise (int length, int seed)
{
    auto x = sine (41.0, fs, 0.25f, length);
    const auto n = noise (length, seed, 0.1f);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] += n[i];
    return x;
}

class EqLanding : public EqFixture, public testing::WithParamInterface<Landing> {};

// After the move a long silence lets every state die away (down to what any signal rounds away),
// so that what comes next shows the coefficients and the mixing alone.
TEST_P (EqLanding, EndsExactlyWhereTheNewSettingsStart)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto process = [this] (qm::DynEq& e, int length, int seed)
    {
        std::vector<float> x[2] = { toneAndNoise (length, seed), toneAndNoise (length, seed + 1) };
        runBlocks ([&] (float* const* c, int, int s) { processBlock (e, params, c, s); }, x, 2, 480);
        return std::vector<std::vector<float>> { x[0], x[1] };
    };

    applyFields (tree, GetParam().from);
    process (eq, 12000, 1);
    applyFields (tree, GetParam().to);
    process (eq, 4800, 2);
    std::vector<float> silence[2] = { std::vector<float> (720000), std::vector<float> (720000) };
    runBlocks ([&] (float* const* c, int, int s) { processBlock (eq, params, c, s); }, silence, 2, 4800);
    // The last of the states stays behind far below anything a signal would not round away.
    for (const auto& channel : silence)
        ASSERT_LT (peakOf (std::vector<float> (channel.end() - 4800, channel.end())), 1.0e-30);

    qm::DynEqMeters startedThereMeters;
    auto startedThere = std::make_unique<qm::DynEq> (startedThereMeters);
    startedThere->prepare (fs);

    const auto moved = process (eq, 4800, 3);
    const auto expected = process (*startedThere, 4800, 3);
    EXPECT_TRUE (moved == expected);
}

INSTANTIATE_TEST_SUITE_P (Moves, EqLanding, testing::ValuesIn (landings()), test::NameOfCase {});

class EqAtRest : public EqFixture {};

// Every type, run from the first block after prepare (whatever played before): the bands come out
// bit for bit as their designed sections, run one sample at a time from silence.
TEST_F (EqAtRest, BandsRunExactlyTheSectionsDesignedFromTheirSettings)
{
    struct Band { int type; float freq, gain, q; };
    const Band set[] = { { fe::bell, 80.0f, 5.0f, 1.5f },    { fe::lowShelf, 120.0f, -3.0f, 1.0f },
                         { fe::highShelf, 3000.0f, 2.0f, 1.0f }, { fe::highPass, 30.0f, 0.0f, 3.0f },
                         { fe::lowPass, 9000.0f, 0.0f, 2.0f }, { fe::air, 10000.0f, 4.0f, 1.0f } };

    // Other settings played first, and left behind by prepare.
    applyFields (tree, bands);
    std::vector<float> earlier[2] = { toneAndNoise (9600, 4), toneAndNoise (9600, 5) };
    runBlocks ([&] (float* const* c, int, int s) { processBlock (eq, params, c, s); }, earlier, 2);

    std::vector<qm::Biquad> sections;
    for (int b = 0; b < 6; ++b)
    {
        setBand (tree, b, field::on, 1.0f);
        setBand (tree, b, field::type, (float) set[b].type);
        setBand (tree, b, field::frequency, set[b].freq);
        setBand (tree, b, field::gain, set[b].gain);
        setBand (tree, b, field::q, set[b].q);
        const Design design (set[b].type, fs, set[b].freq, set[b].q, set[b].gain);
        sections.insert (sections.end(), design.sections, design.sections + design.count);
    }
    eq.prepare (fs);

    std::vector<float> x[2] = { toneAndNoise (9600, 6), toneAndNoise (9600, 7) };
    std::vector<float> expected[2] = { x[0], x[1] };
    runBlocks ([&] (float* const* c, int, int s) { processBlock (eq, params, c, s); }, x, 2, 512);

    for (auto& channel : expected)
    {
        auto plain = sections;
        for (auto& v : channel)
            for (auto& section : plain)
                v = section.process (v);
    }
    EXPECT_TRUE (x[0] == expected[0]);
    EXPECT_TRUE (x[1] == expected[1]);
}
} // namespace
} // namespace eqlanding
