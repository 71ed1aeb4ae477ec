#include "widgets/Palette.h"
#include "widgets/SoloPill.h"
#include "Snapshots.h"

#include <gtest/gtest.h>

namespace
{
juce::Image pill (bool lit)
{
    return test::render (30, 20, [lit] (juce::Graphics& g)
    {
        qm::SoloPill::paint (g, { 5.0f, 3.0f, 18.0f, 14.0f }, lit, qm::kDynOrange, "S");
    });
}
} // namespace

TEST (SoloPill, LitPillIsFilledInItsColourUnlitInTheGround)
{
    // A point inside the pill but clear of its outline and its letter.
    EXPECT_EQ (pill (true).getPixelAt (8, 10), qm::colour (qm::kDynOrange));
    EXPECT_EQ (pill (false).getPixelAt (8, 10), qm::colour (qm::kBg));
}

TEST (SoloPill, OutlineIsTheColourWhenLitAndCreamWhenNot)
{
    // The outline's left edge at mid height: the 1.2 px stroke covers half of pixel 5 on top of
    // the fill, so the pixel mixes the outline colour into the fill.
    const auto lit = pill (true).getPixelAt (5, 10);
    const auto unlit = pill (false).getPixelAt (5, 10);
    EXPECT_NEAR (lit.getRed(), 0xff, 8);
    EXPECT_NEAR (lit.getBlue(), 0x43, 8);
    EXPECT_GT (unlit.getRed(), 0x60) << "cream outline over the dark fill";
    EXPECT_GT (unlit.getBlue() - qm::colour (qm::kBg).getBlue(), 0x30);
}

TEST (SoloPill, TextIsDarkOnALitPillAndCreamOnAnUnlitOne)
{
    // Brightness (r + g + b) of every pixel around the letter, darkest and brightest.
    const auto brightnessRange = [] (const juce::Image& image)
    {
        std::pair<int, int> range { 255 * 3, 0 };
        for (int y = 6; y < 14; ++y)
            for (int x = 10; x < 18; ++x)
            {
                const auto c = image.getPixelAt (x, y);
                const int sum = c.getRed() + c.getGreen() + c.getBlue();
                range = { std::min (range.first, sum), std::max (range.second, sum) };
            }
        return range;
    };
    EXPECT_LT (brightnessRange (pill (true)).first, 200) << "the letter in kBg shows on the orange fill";
    EXPECT_GT (brightnessRange (pill (false)).second, 500) << "the letter in cream shows on the dark fill";
}
