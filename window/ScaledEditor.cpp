#include "window/ScaledEditor.h"

#include "widgets/Look.h"
#include "widgets/Palette.h"
#include "presets/UserDataFolder.h"

#include <cmath>
#include <cstdlib>

namespace qm
{
namespace
{
int percentOf (float factor) { return juce::roundToInt (factor * 100.0f); }

// The stored percentage read as the C library reads a number: leading digits, 0 if none.
float readScale()
{
    const auto percent = std::atoi (uiScaleFile().loadFileAsString().trim().toRawUTF8());
    return percent == 85 ? 0.85f : percent == 75 ? 0.75f : 1.0f;
}

// A failure to keep the size is not worth a word: the open editor changes all the same.
void saveScale (float factor)
{
    const auto file = uiScaleFile();
    if (file.getParentDirectory().createDirectory())
        file.replaceWithText (juce::String (percentOf (factor)));
}

// Single precision, nearest with ties to even, as the sizes have always been worked out.
int scaled (int size, float factor) { return (int) std::nearbyint ((float) size * factor); }
} // namespace

juce::File uiScaleFile() { return userDataFolder().getChildFile ("window-size.txt"); }

ScaledEditor::ScaledEditor (juce::AudioProcessor& owner, std::unique_ptr<juce::AudioProcessorEditor> innerEditor,
                            std::unique_ptr<juce::Component> leftBar)
    : juce::AudioProcessorEditor (owner), inner (std::move (innerEditor)), bar (std::move (leftBar))
{
    setOpaque (true); // the ground fills the whole window first
    addAndMakeVisible (*inner);
    if (bar != nullptr)
        addAndMakeVisible (*bar);

    colourButton (button, kCyan, 0xb2);
    button.setTooltip ("Window size");
    button.onClick = [this] { stepScale(); };
    addAndMakeVisible (button);

    scale = readScale();
    apply();
}

void ScaledEditor::apply()
{
    const juce::ScopedValueSetter<bool> applying (busy, true);

    // Scaled about its top-left corner below the strip: at full size that is no transform at all,
    // so the opaque window hides the ground beneath it from every repaint.
    inner->setBounds (0, barHeight, inner->getWidth(), inner->getHeight());
    inner->setTransform (juce::AffineTransform::scale (scale, scale, 0.0f, (float) barHeight));
    button.setButtonText (juce::String (percentOf (scale)) + "%");
    setSize (scaled (inner->getWidth(), scale), scaled (inner->getHeight(), scale) + barHeight);
    button.toFront (false);
}

void ScaledEditor::stepScale()
{
    scale = scale > 0.9f ? 0.85f : scale > 0.8f ? 0.75f : 1.0f;
    saveScale (scale);
    apply();
}

void ScaledEditor::paint (juce::Graphics& g)
{
    g.fillAll (colour (kBg));
    g.setColour (colour (kCream, 0x0f));
    g.fillRect (0, barHeight - 1, getWidth(), 1);
}

void ScaledEditor::resized()
{
    button.setBounds (getWidth() - 50, 4, 44, 18);
    if (bar != nullptr)
        bar->setBounds (6, 4, std::max (0, button.getX() - 12), 18);
}

void ScaledEditor::childBoundsChanged (juce::Component* child)
{
    if (child == inner.get() && ! busy)
        apply();
}
} // namespace qm
