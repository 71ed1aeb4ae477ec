#include "widgets/Editor.h"

#include "DeeplineData.h"
#include "widgets/NeonBackdrop.h"

#include <cstdlib>

namespace qm
{
namespace
{
constexpr int timerIntervalMs = 33;

juce::Image loadLogo()
{
    int size = 0;
    const auto* data = DeeplineData::getNamedResource ("logo_png", size);
    if (data == nullptr)
        return {};
    return juce::ImageCache::getFromMemory (data, size);
}
} // namespace

Editor::Editor (juce::AudioProcessor& processorToUse, juce::AudioProcessorValueTreeState& paramsToUse,
                const juce::StringArray& layoutDescription, const juce::String& titleText, const juce::String& meterCaption,
                std::function<float()> meterValueFunction, float meterFullScale, std::function<juce::String()> meterTextFunction)
    : AudioProcessorEditor (processorToUse),
      params (paramsToUse),
      logo (loadLogo()),
      title (titleText),
      meterLabel (meterCaption),
      meterValue (std::move (meterValueFunction)),
      meterText (std::move (meterTextFunction)),
      meterMax (meterFullScale)
{
    const auto layout = Layout::parse (layoutDescription);
    columns = layout.columns;
    sections = layout.sections;
    groups = layout.groups;
    for (const auto& cell : layout.cells)
        buildControl (cell);
    if (layout.masterBypassId.isNotEmpty())
        buildMasterBypass (layout.masterBypassId);
    // Set once every child exists, so that each hears of it: sliders rebuild their text boxes
    // in the look's colours.
    setLookAndFeel (&look);

    if (std::getenv ("QM_NEON") != nullptr)
    {
        setNeonBackdrop (false);
        repaint();
    }

    setOpaque (true); // the ground fills the whole panel first
    setSize (layout.width(), layout.height());
    startPaced (timerIntervalMs);
}

// No child may reach for the look while the members go.
Editor::~Editor()
{
    for (const auto& mini : miniToggles)
        mini.control->label.removeComponentListener (this);
    setLookAndFeel (nullptr);
}

Editor::Control* Editor::findControl (juce::StringRef id) const
{
    for (const auto& control : controls)
        if (control->id == id)
            return control.get();
    return nullptr;
}

juce::Rectangle<int> Editor::sliderBounds (juce::StringRef id) const
{
    const auto* control = findControl (id);
    return control != nullptr && control->slider != nullptr ? control->slider->getBounds() : juce::Rectangle<int>();
}

void Editor::setNeonBackdrop (bool bright)
{
    backdropImage = {};
    backdrop = neonBackdrop (backdropImage, bright);
}

// Reached only where no child takes the click: on a dimmed knob, or on the knob of a bypassed
// stage. The click brings the knob back without moving its value.
void Editor::mouseDown (const juce::MouseEvent& e)
{
    const auto position = e.getPosition();
    for (const auto& control : controls)
    {
        if (control->slider == nullptr || ! control->slider->getBounds().contains (position))
            continue;
        if (control->dimmed)
        {
            undim (*control);
            return;
        }
        if (control->linkParam != nullptr && control->linkParam->getValue() > 0.5f)
        {
            control->buttonAttachment->setValueAsCompleteGesture (0.0f);
            return;
        }
    }
}

void Editor::undim (Control& control)
{
    control.dimmed = false;
    control.slider->setAlpha (1.0f);
    control.label.setAlpha (1.0f);
    control.slider->setInterceptsMouseClicks (true, true);
}
} // namespace qm
