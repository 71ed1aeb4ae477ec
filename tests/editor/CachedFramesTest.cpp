#include "window/BassPanel.h"
#include "window/BassWindow.h"
#include "PanelFixtures.h"
#include "Snapshots.h"

#include <gtest/gtest.h>

#include <cmath>

// The window kept as a screen keeps it: an image redrawn only where something asked for a repaint,
// frame after frame while a bass line plays, with the pictures that are drawn once copied in. Each
// frame must be what drawing the whole window afresh gives, pixel for pixel.
namespace
{
namespace field = ids::band;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

class CachedFrames : public ::testing::Test
{
protected:
    BassProcessor processor;
    juce::AudioProcessorValueTreeState& tree = processor.parameters();
    double time = 0.0;

    void SetUp() override
    {
        unsetenv ("QM_NEON");
        processor.prepareToPlay (sampleRate, blockSize);
        processor.eqDrawerOpen().store (true);
        const auto band = [this] (int b, const char* name, float value) { test::setValue (tree, qm::FreeEq::pid (b, name, ids::eqPrefix), value); };
        band (1, field::type, (float) qm::FreeEq::lowShelf);
        band (1, field::frequency, 90.0f);
        band (1, field::gain, 3.0f);
        band (1, field::on, 1.0f);
        band (2, field::frequency, 250.0f);
        band (2, field::gain, -3.0f);
        band (2, field::dynamic, 1.0f);
        band (2, field::on, 1.0f);
        test::setValue (tree, ids::harmonicZone1, 60.0f);
        test::setValue (tree, ids::threshold, -30.0f);
    }

    // Plucked notes a fifth apart, loud enough for the compressor, Low Lock and the dynamic band.
    void play (int blocks)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i, time += 1.0 / sampleRate)
            {
                const double hz = std::fmod (time, 0.5) < 0.25 ? 55.0 : 82.4;
                double x = 0.0;
                for (int h = 1; h <= 12; ++h)
                    x += std::sin (juce::MathConstants<double>::twoPi * h * hz * time) * 0.4 / std::pow (h, 1.2);
                const auto sample = (float) (x * std::exp (-5.0 * std::fmod (time, 0.25)));
                buffer.setSample (0, i, sample);
                buffer.setSample (1, i, sample);
            }
            processor.processBlock (buffer, midi);
        }
    }

    // One tick of every part that moves, as the window's timer gives them.
    static void tick (BassWindow& window)
    {
        window.knobPanel().timerCallback();
        window.eqGraph().compute();
        window.lockMeter().timerCallback();
        window.compMeter().timerCallback();
        window.harmonicZones().timerCallback();
        window.driveRange().timerCallback();
        window.bandPanel()->timerCallback();
        window.place();
    }

    static int differentPixels (const juce::Image& a, const juce::Image& b)
    {
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return count;
    }
};
} // namespace

TEST_F (CachedFrames, AFrameAfterCachedOnesIsTheWholeWindowDrawnAfresh)
{
    play (40);
    auto window = std::make_unique<BassWindow> (processor, makeBassPanel (processor));
    window->setVisible (true);
    window->bandPanel()->bind (2);
    juce::Component screen;
    screen.setSize (window->getWidth(), window->getHeight());
    screen.addAndMakeVisible (*window);
    window->setBufferedToImage (true);

    tick (*window);
    const auto first = test::snapshot (screen);
    ASSERT_TRUE (window->knobPanel().ground.holdsPicture());
    ASSERT_TRUE (window->eqGraph().ground.holdsPicture());
    for (int frame = 0; frame < 8; ++frame)
    {
        play (3);
        tick (*window);
        test::snapshot (screen);
    }
    play (3);
    tick (*window);
    const auto kept = test::snapshot (screen);
    test::writeSnapshot (kept, "window-cached-frames");

    window->setBufferedToImage (false);
    window->knobPanel().ground.drop();
    window->eqGraph().ground.drop();
    const auto fresh = test::snapshot (screen);

    EXPECT_GT (differentPixels (first, kept), 2000) << "the spectra and meters moved between the frames";
    EXPECT_EQ (differentPixels (kept, fresh), 0) << "what the repaints left on the screen is the window drawn afresh";
}
