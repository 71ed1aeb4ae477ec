#include "widgets/PaintCache.h"

#include <gtest/gtest.h>

// A picture kept by a PaintCache, at screen scales it copies at (whole numbers) and one it draws
// directly at (a window at 75 %).
namespace
{
const juce::Colour ground (0xff203040);
const juce::Colour mark (0xffe0c040);
const juce::Colour over (0xff40c0e0);

struct Scaled
{
    float scale;
    bool copies;
};

class PaintCacheAtScale : public ::testing::TestWithParam<Scaled>
{
protected:
    static constexpr int size = 40;
    juce::Image image { juce::Image::ARGB, 80, 80, true };
    qm::PaintCache cache;
    int paints = 0;

    // The picture: a ground, and a mark in its top-left quarter drawn under a clip of its own.
    void draw()
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (GetParam().scale));
        cache.draw (g, { 0, 0, size, size }, [this] (juce::Graphics& picture)
        {
            ++paints;
            picture.setColour (ground);
            picture.fillRect (0, 0, size, size);
            picture.reduceClipRegion (0, 0, size / 2, size / 2);
            picture.setColour (mark);
            picture.fillRect (0, 0, size, size);
        });
        // What its owner draws next, in the picture's bottom-right quarter.
        g.setColour (over);
        g.fillRect (size / 2, size / 2, size / 2, size / 2);
    }

    juce::Colour at (int x, int y) const
    {
        const float s = GetParam().scale;
        return image.getPixelAt (juce::roundToInt ((float) x * s), juce::roundToInt ((float) y * s));
    }
};
} // namespace

TEST_P (PaintCacheAtScale, ThePicturesClipAndColourStayWithIt)
{
    draw();
    EXPECT_EQ (at (5, 5), mark);
    EXPECT_EQ (at (30, 5), ground);
    EXPECT_EQ (at (30, 30), over) << "the owner's fill after the picture is not clipped to the picture's mark";
}

TEST_P (PaintCacheAtScale, IsDrawnOnceWhereItCopiesAndEveryTimeElsewhere)
{
    draw();
    draw();
    EXPECT_EQ (paints, GetParam().copies ? 1 : 2);
    EXPECT_EQ (cache.holdsPicture(), GetParam().copies);
    EXPECT_EQ (at (5, 5), mark);
}

INSTANTIATE_TEST_SUITE_P (Scales, PaintCacheAtScale,
                          ::testing::Values (Scaled { 1.0f, true }, Scaled { 2.0f, true }, Scaled { 0.75f, false }),
                          [] (const auto& instance) { return "Scale" + std::to_string ((int) (instance.param.scale * 100.0f)); });
