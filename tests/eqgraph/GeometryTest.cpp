/*
 * Checks how the graph maps frequency, gain and level to pixels and back, and where handles and
 * their tags land. The scale tests need just a GraphPlot of a given size; the handle tests add
 * bands to a real graph and compare its centres with the fixture's plot of the same size.
 */
#include "GraphFixture.h"

using namespace graphtest;
using qm::FreeEq::BandType;

namespace
{
class Geometry : public GraphFixture
{
};
} // namespace

TEST (GraphPlot, PlotRectangleOfTheDrawersGraph)
{
    const qm::GraphPlot plot (width, height);
    // The trims are 46 px left, 24 right, 16 top and 48 bottom, so 884 by 250 leaves 814 by 186
    // and a zero line at y 109.
    EXPECT_EQ (plot.bounds(), juce::Rectangle<int> (46, 16, width - 70, height - 64));
    EXPECT_FLOAT_EQ (plot.zeroY(), 16.0f + (height - 64) / 2.0f);
}

TEST (GraphPlot, TinyGraphsClampEveryTrimAtZero)
{
    // The trims take 70 by 64 px, more than the graph has, so both sizes clamp to 0 and the
    // inverse scales must still return fixed values.
    const qm::GraphPlot plot (50, 40);
    EXPECT_EQ (plot.width(), 0.0f);
    EXPECT_EQ (plot.height(), 0.0f);
    EXPECT_EQ (plot.freqAt (100.0f), qm::GraphPlot::lowestHz);
    EXPECT_EQ (plot.gainAt (30.0f), 0.0);
}

TEST (GraphPlot, ScalesMeetAtTheirEnds)
{
    const qm::GraphPlot plot (width, height);
    EXPECT_FLOAT_EQ (plot.yOfGain (18.0), plot.top());
    EXPECT_FLOAT_EQ (plot.yOfGain (-18.0), plot.bottom());
    EXPECT_FLOAT_EQ (plot.yOfGain (40.0), plot.top()) << "the equaliser scale stays inside the plot";
    // 40 dB is 22 dB above the top of a 36 dB span, so the curve rises 22/36 = 11/18 of the height
    // beyond it.
    EXPECT_FLOAT_EQ (plot.curveY (40.0), plot.top() - plot.height() * 11.0f / 18.0f) << "the curve may leave it";
    EXPECT_NEAR (plot.gainAt (plot.yOfGain (-7.5)), -7.5, 1e-4);
    EXPECT_FLOAT_EQ (plot.yOfLevel (-12.0f), plot.top());
    EXPECT_FLOAT_EQ (plot.yOfLevel (-96.0f), plot.bottom());
    EXPECT_NEAR (plot.freqAt (plot.xOf (440.0)), 440.0, 0.01);
    EXPECT_NEAR (plot.xOf (qm::GraphPlot::gridFreq (150)), plot.left() + plot.width() * 150.0f / 299.0f, 1e-3);
}

TEST (GraphPlot, TagSitsRightOfTheHandleUnlessThatLeavesThePlot)
{
    const qm::GraphPlot plot (width, height);
    EXPECT_EQ (plot.soloPill ({ 400.0f, 100.0f }), juce::Rectangle<float> (412.0f, 93.0f, 18.0f, 14.0f));
    EXPECT_EQ (plot.onPill ({ 400.0f, 100.0f }), juce::Rectangle<float> (433.0f, 93.0f, 26.0f, 14.0f));
    // The two pills need 12 + 18 + 3 + 26 = 59 px but 50 remain, so they move left of the handle;
    // y would be 3 and is held at the plot's top, 16.
    EXPECT_EQ (plot.soloPill ({ plot.right() - 50.0f, 10.0f }).getPosition(), juce::Point<float> (plot.right() - 108.0f, 16.0f));
    EXPECT_EQ (plot.soloPill ({ 400.0f, plot.bottom() }).getY(), plot.bottom() - 14.0f);
}

TEST_F (Geometry, PassHandlesSitOnTheZeroLine)
{
    // Nonzero gains on the pass bands show that their handles ignore gain.
    addBand (0, BandType::highPass, 80.0f, 5.0f);
    addBand (1, BandType::lowPass, 9000.0f, -5.0f);
    addBand (2, BandType::bell, 1000.0f, 5.0f);
    EXPECT_FLOAT_EQ (graph.centre (0).y, plot.zeroY());
    EXPECT_FLOAT_EQ (graph.centre (1).y, plot.zeroY());
    EXPECT_FLOAT_EQ (graph.centre (2).y, plot.yOfGain (5.0));
    EXPECT_FLOAT_EQ (graph.centre (2).x, plot.xOf (1000.0));
}

TEST_F (Geometry, LowestAndHighestFrequenciesSitOnThePlotEdges)
{
    addBand (0, BandType::bell, 20.0f, 3.0f);
    addBand (1, BandType::bell, 20000.0f, 3.0f);
    EXPECT_FLOAT_EQ (graph.centre (0).x, 46.0f);
    EXPECT_FLOAT_EQ (graph.centre (1).x, plot.right());
}
