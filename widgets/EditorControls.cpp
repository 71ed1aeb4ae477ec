/*
 * Builds the widgets of a layout cell and binds them to parameters. buildControl makes an empty
 * Control, hands it to the reset or the parameter builder and appends it to controls. The
 * parameter's type, its number of choices and the cell's marker decide between a combo box, a
 * toggle, and a knob or fader. Attachment callbacks carry values from parameter to widget and set
 * toggle states without notification, so showing a value does not write it back. setTooltip
 * reaches the widgets that exist when it is called, so it has to run after the building.
 */
#include "widgets/Editor.h"

#include "params/Gesture.h"

#include "widgets/Fonts.h"
#include "widgets/Look.h"
#include "widgets/Palette.h"
#include "widgets/SwitchAttachment.h"

namespace qm
{
namespace
{
constexpr juce::uint32 kFaderBack = 0xff3a3f4d;
constexpr float dimmedSliderAlpha = 97.0f / 255.0f;
constexpr float dimmedLabelAlpha = 140.0f / 255.0f;
constexpr float bypassedSliderAlpha = 0.35f;
constexpr int textBoxWidth = 76;
constexpr int textBoxHeight = 18;
constexpr int maxNameLength = 64;

int choiceIndex (const juce::RangedAudioParameter& p, int count)
{
    return juce::jlimit (0, count - 1, juce::roundToInt (p.convertFrom0to1 (p.getValue())));
}

// What a link toggle reads while its stage is bypassed: the link choice's second item
// ("Bypass" for an active/bypass switch), or plainly "BYPASS".
juce::String linkText (const juce::RangedAudioParameter& link)
{
    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&link); choice != nullptr && choice->choices.size() > 1)
        return choice->choices[1].toUpperCase();
    return "BYPASS";
}

// The stage behind a link toggle is active while the link is at its first value: the knob then
// takes the mouse and the toggle shows the knob's value; bypassed, the knob fades and the toggle
// names the bypass.
void refreshLink (Editor::Control& control, const juce::String& bypassedText)
{
    auto& slider = *control.slider;
    // getValue is normalised, so a two-way link is active at 0 and bypassed at 1. Both the link's
    // attachment and the knob's onValueChange come here, so the slider, the button and linkParam
    // must be set before either fires.
    const bool active = control.linkParam->getValue() <= 0.5f;
    slider.setInterceptsMouseClicks (active, active);
    const auto text = active ? slider.getTextFromValue (slider.getValue()) : bypassedText;
    if (control.button->getButtonText() != text)
        control.button->setButtonText (text);
    control.button->setToggleState (! active, juce::dontSendNotification);
    slider.setAlpha (active ? 1.0f : bypassedSliderAlpha);
}
} // namespace

void Editor::buildControl (const Layout::Cell& cell)
{
    auto control = std::make_unique<Control>();
    control->cellX = cell.cellX;
    control->cellY = cell.cellY;
    control->cellHeight = cell.cellHeight;
    control->inGroup = cell.inGroup;
    if (cell.kind == Layout::Kind::reset)
        buildResetButton (*control, cell);
    else
        buildParameterWidgets (*control, cell);
    // The Control lives on the heap, so the raw pointers that link callbacks and mini toggles keep
    // stay valid when the vector grows.
    controls.push_back (std::move (control));
}

void Editor::buildParameterWidgets (Control& control, const Layout::Cell& cell)
{
    control.id = cell.id;
    auto* p = params.getParameter (cell.id);
    // An unknown id leaves the cell without widgets, but buildControl still appends it, so the
    // positions in controls that groups refer to do not shift.
    if (p == nullptr)
        return;

    control.label.setText (p->getName (maxNameLength), juce::dontSendNotification);
    control.label.setJustificationType (juce::Justification::centred);
    control.label.setFont (qm::font (13.0f));
    addAndMakeVisible (control.label);

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p))
    {
        const int k = choice->choices.size();
        // Two choices make a toggle and three with '~' a cycling one; three without it, or five,
        // make a combo box. '=' forces the combo box whatever the count.
        const bool cycling = k == 3 && cell.marker == '~';
        if (cell.marker == '=' || (k != 2 && ! cycling))
        {
            control.combo = std::make_unique<juce::ComboBox>();
            // Item ids start at 1 because JUCE keeps 0 for no selection. The list goes in before
            // the attachment, whose constructor selects the current item.
            control.combo->addItemList (choice->choices, 1);
            control.comboAttachment = std::make_unique<juce::ComboBoxParameterAttachment> (*p, *control.combo);
            addAndMakeVisible (*control.combo);
        }
        else
        {
            buildChoiceToggle (control, *choice, cell.marker);
        }
        return;
    }
    buildSlider (control, *p, cell);
}

void Editor::buildChoiceToggle (Control& control, juce::AudioParameterChoice& choice, juce::juce_wchar marker)
{
    control.button = std::make_unique<juce::TextButton>();
    auto& button = *control.button;
    addAndMakeVisible (button);

    if (choice.choices.size() == 2)
    {
        // With '~' the button lights for the first item instead of the second: at v = 0, second is
        // false and differs from inverted, so the toggle is on.
        const bool inverted = marker == '~';
        control.buttonAttachment = attachSwitch (button, choice, [&button, &choice, inverted] (float v)
        {
            const bool second = v > 0.5f;
            const auto& text = choice.choices[second ? 1 : 0];
            if (button.getButtonText() != text)
                button.setButtonText (text);
            button.setToggleState (second != inverted, juce::dontSendNotification);
        });
        return;
    }

    // Three choices: the toggle cycles through them. With an "Off" among them it goes from the
    // first item to the third, so one click from the first item never lands on "Off" in between.
    const bool hasOff = choice.choices.contains ("Off");
    control.buttonAttachment = std::make_unique<juce::ParameterAttachment> (choice, [&button, &choice, hasOff] (float v)
    {
        // ParameterAttachment passes the plain value, here the item index, not the normalised one.
        const int i = juce::jlimit (0, 2, juce::roundToInt (v));
        const auto& text = choice.choices[i];
        if (button.getButtonText() != text)
            button.setButtonText (text);
        colourButton (button, i == 2 && hasOff ? kDynOrange : kCyan);
        button.setToggleState (text != "Off", juce::dontSendNotification);
    });
    button.onClick = [a = control.buttonAttachment.get(), &choice, hasOff]
    {
        // Indexed by the current item, these give the next one. With "Off" in the list the order
        // is 0, 2, 1, 0; without it, 0, 1, 2, 0.
        static constexpr int withOff[] = { 2, 0, 1 };
        static constexpr int plain[] = { 1, 2, 0 };
        const int i = choiceIndex (choice, 3);
        a->setValueAsCompleteGesture ((float) (hasOff ? withOff[i] : plain[i]));
    };
    // A ParameterAttachment does not call back on construction, so without this the button would
    // stay blank until the parameter first changed.
    control.buttonAttachment->sendInitialUpdate();
}

void Editor::buildSlider (Control& control, juce::RangedAudioParameter& p, const Layout::Cell& cell)
{
    control.slider = std::make_unique<juce::Slider>();
    auto& slider = *control.slider;
    if (cell.marker == '|')
    {
        slider.setSliderStyle (juce::Slider::LinearVertical);
        slider.setColour (juce::Slider::trackColourId, colour (kCyan));
        slider.setColour (juce::Slider::backgroundColourId, colour (kFaderBack));
        slider.setColour (juce::Slider::thumbColourId, colour (kCream));
    }
    else
    {
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    }
    // With a link toggle under the knob, the toggle shows the value instead of a text box.
    if (cell.linkId.isEmpty())
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, textBoxWidth, textBoxHeight);
    else
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // The attachment gives the slider the parameter's range, text conversion and value. A link
    // toggle built below shows the slider's text, so this comes first.
    control.sliderAttachment = std::make_unique<juce::SliderParameterAttachment> (p, slider);
    addAndMakeVisible (slider);

    if (cell.marker == '?')
    {
        control.dimmed = true;
        slider.setAlpha (dimmedSliderAlpha);
        control.label.setAlpha (dimmedLabelAlpha);
        slider.setInterceptsMouseClicks (false, false);
    }

    if (auto* link = params.getParameter (cell.linkId))
        buildLinkToggle (control, *link);
}

void Editor::buildLinkToggle (Control& control, juce::RangedAudioParameter& link)
{
    // hasLinkToggle marks the button as belonging to the link parameter, not to control.id, which
    // layout and tooltips depend on. refreshLink reads linkParam and the button, so both are set
    // before the attachment that calls it.
    control.hasLinkToggle = true;
    control.linkParam = &link;
    control.button = std::make_unique<juce::TextButton>();
    auto& button = *control.button;
    const auto bypassedText = linkText (link);
    const bool readsOff = bypassedText == "OFF";
    colourButton (button, readsOff ? kOffGrey : kBlue);
    addAndMakeVisible (button);

    auto* c = &control;
    control.buttonAttachment = attachSwitch (button, link, [c, bypassedText] (float) { refreshLink (*c, bypassedText); });
    // The link's attachment does not see the knob turn, so the knob refreshes the toggle's text
    // itself.
    control.slider->onValueChange = [c, bypassedText] { refreshLink (*c, bypassedText); };
}

void Editor::buildResetButton (Control& control, const Layout::Cell& cell)
{
    control.button = std::make_unique<juce::TextButton> (cell.caption);
    addAndMakeVisible (*control.button);
    // The ids are copied into the handler and looked up at every click; an id without a parameter
    // is skipped. The default is normalised, and each parameter gets a gesture of its own.
    control.button->onClick = [this, ids = cell.resetIds]
    {
        for (const auto& id : ids)
            if (auto* p = params.getParameter (id))
                writeNormalisedAsGesture (p, p->getDefaultValue());
    };
}

void Editor::buildMasterBypass (const juce::String& id)
{
    auto* p = params.getParameter (id);
    if (p == nullptr)
        return;

    masterBypass = std::make_unique<juce::TextButton> ("BYPASS");
    auto& button = *masterBypass;
    button.getProperties().set ("qmFlat", true);
    button.getProperties().set ("qmPower", true);
    colourButton (button, kBlue);
    addAndMakeVisible (button);
    masterAttachment = attachSwitch (button, *p, [&button] (float v) { button.setToggleState (v > 0.5f, juce::dontSendNotification); });
    masterBypassId = id;
}

void Editor::setTooltip (juce::StringRef id, const juce::String& tip)
{
    for (const auto& control : controls)
    {
        // A link toggle's button is left out here because it switches linkParam; the next test
        // matches it by that parameter's id. The loop does not stop at a match, since several
        // controls may show one parameter.
        if (control->id == id)
            for (auto* widget : std::initializer_list<juce::SettableTooltipClient*> { control->slider.get(), control->combo.get(),
                                                                                     control->hasLinkToggle ? nullptr : control->button.get() })
                if (widget != nullptr)
                    widget->setTooltip (tip);
        if (control->hasLinkToggle && control->linkParam->paramID == id)
            control->button->setTooltip (tip);
    }
    for (const auto& mini : miniToggles)
        if (mini.id == id)
            mini.button->setTooltip (tip);
    if (masterBypass != nullptr && masterBypassId == id)
        masterBypass->setTooltip (tip);
}
} // namespace qm
