#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qm
{
// A part of a picture that changes seldom: drawn once into an image and copied from it on every
// paint, until its owner drops it (when what it shows changes) or the area or the screen's pixel
// scale changes. The part must cover its area whole (an opaque ground first, or lie wholly on an
// opaque one that is drawn with it), so that the copy is pixel for pixel what drawing it gives: it
// is drawn at the screen's own scale and copied without resampling, and kept without alpha, which
// copies faster than it blends. That takes a whole number of screen pixels per component pixel; at
// any other scale (a window at 75 %) it is drawn directly.
class PaintCache
{
public:
    // Paints `area` (in the graphics' own coordinates) with what `paint` draws there.
    template <typename Paint>
    void draw (juce::Graphics& g, juce::Rectangle<int> area, Paint&& paint)
    {
        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const int pixels = juce::roundToInt (scale);
        if (area.isEmpty() || pixels < 1 || scale != (float) pixels)
        {
            // As drawn into the image, what the picture does to the graphics' state stays with it.
            const juce::Graphics::ScopedSaveState own (g);
            paint (g);
            return;
        }
        if (! image.isValid() || area != drawnArea || pixels != drawnScale)
        {
            image = juce::Image (juce::Image::RGB, area.getWidth() * pixels, area.getHeight() * pixels, true);
            juce::Graphics inImage (image);
            inImage.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()).scaled ((float) pixels));
            paint (inImage);
            drawnArea = area;
            drawnScale = pixels;
        }
        // An image is drawn at the alpha of the current colour.
        const juce::Graphics::ScopedSaveState opaque (g);
        g.setOpacity (1.0f);
        g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / (float) pixels).translated ((float) area.getX(), (float) area.getY()));
    }

    void drop() noexcept { image = {}; }
    bool holdsPicture() const noexcept { return image.isValid(); }

private:
    juce::Image image;
    juce::Rectangle<int> drawnArea;
    int drawnScale = 0;
};
} // namespace qm
