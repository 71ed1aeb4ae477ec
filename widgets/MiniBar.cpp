/*
 * Lays out a caption above a slider and links the slider to one parameter at a time. bind makes
 * the link, resized places both children and keeps the slider's rectangle in bar, and paint fills
 * that rectangle in auto mode. Children are painted over their parent, so the auto text shows only
 * while the slider is hidden. autoMode is a plain field, so a change shows at the next repaint.
 */
#include "widgets/MiniBar.h"

#include "widgets/Fonts.h"
#include "widgets/Palette.h"

#include <algorithm>

namespace qm
{
namespace
{
constexpr int captionHeight = 16;
constexpr int barHeight = 20;
constexpr int gap = 2;
constexpr int pixelsForFullRange = 400;
} // namespace

MiniBar::MiniBar (const juce::String& captionText, const juce::String& unit)
{
    caption.setText (captionText, juce::dontSendNotification);
    caption.setFont (qm::font (10.5f, true));
    caption.setColour (juce::Label::textColourId, colour (kCream, 0xcc));
    addAndMakeVisible (caption);

    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, slider.getTextBoxWidth(), slider.getTextBoxHeight());
    slider.setTextValueSuffix (" " + unit);
    // A click does not jump the value; a drag moves it relatively, the whole range over 400 px.
    slider.setSliderSnapsToMousePosition (false);
    slider.setMouseDragSensitivity (pixelsForFullRange);
    slider.setColour (juce::Slider::trackColourId, colour (kCyan, 0x8c));
    slider.setColour (juce::Slider::backgroundColourId, colour (kBg));
    slider.setColour (juce::Slider::textBoxTextColourId, colour (kCream));
    slider.setColour (juce::Slider::textBoxOutlineColourId, colour (kCream, 0x40));
    addAndMakeVisible (slider);
}

void MiniBar::bind (juce::AudioProcessorValueTreeState& params, const juce::String& id)
{
    // The old link must go first: otherwise it would still listen while the new one sets the
    // slider, and could pass that value on to the old parameter.
    attachment.reset();
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (params, id, slider);
}

void MiniBar::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // Height 38 gives 16 + 2 + 20. A shortage is taken from the bar first: 30 leaves it 12, and 17
    // leaves it 0.
    const int labelH = std::min (h, captionHeight);
    caption.setBounds (0, 0, w, labelH);
    const int g = std::min (h - labelH, gap);
    bar = { 0, labelH + g, w, std::min (h - labelH - g, barHeight) };
    slider.setBounds (bar);
}

void MiniBar::paint (juce::Graphics& g)
{
    if (! autoMode)
        return;
    g.setColour (colour (kBg));
    g.fillRect (bar);
    g.setColour (colour (kCyan, 0x59));
    g.drawRect (bar, 1);
    g.setColour (colour (kCyan));
    g.setFont (qm::font (13.0f));
    g.drawText (autoText != nullptr ? autoText() : juce::String ("auto"), bar, juce::Justification::centred, true);
}
} // namespace qm
