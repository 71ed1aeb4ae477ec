#pragma once

#include <juce_graphics/juce_graphics.h>

namespace test
{
// Rendered editor images go to the build folder's snapshots/ so that people can look at them.
inline juce::File writeSnapshot (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (DEEPLINE_SNAPSHOT_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return file;
}

// Renders a painter into a fresh ARGB image of the given size, cleared to transparent.
template <typename Painter>
juce::Image render (int width, int height, Painter&& paint)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}
} // namespace test
