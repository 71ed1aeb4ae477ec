#pragma once

#include "widgets/Layout.h"
#include "widgets/Look.h"
#include "widgets/PacedTimer.h"
#include "widgets/PaintCache.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qm
{
// The knob panel: built from a layout description (one short entry per control), every widget
// bound to its parameter through an attachment, a logo column on the left, a header with the
// title and the latency, section titles, and a meter on the right.
class Editor : public juce::AudioProcessorEditor, public Paced, private juce::ComponentListener
{
public:
    using Section = Layout::Section;

    // One grid cell and its widgets. Members go in reverse order, so the attachments go before
    // the widgets they drive.
    struct Control
    {
        int cellX = 0;
        int cellY = 0;
        int cellHeight = Layout::cellHeight;
        juce::String id;
        bool dimmed = false; // shown faded and deaf to clicks until first clicked
        bool inGroup = false;
        juce::RangedAudioParameter* linkParam = nullptr;
        juce::Label label;
        std::unique_ptr<juce::Slider> slider;
        std::unique_ptr<juce::ComboBox> combo;
        std::unique_ptr<juce::TextButton> button;
        std::unique_ptr<juce::ParameterAttachment> buttonAttachment;
        bool hasLinkToggle = false;
        std::unique_ptr<juce::SliderParameterAttachment> sliderAttachment;
        std::unique_ptr<juce::ComboBoxParameterAttachment> comboAttachment;
    };

    // A tiny on/off button on a knob's caption row that switches a second parameter of that knob.
    struct MiniRef
    {
        std::unique_ptr<juce::TextButton> button;
        std::unique_ptr<juce::ParameterAttachment> attachment;
        Control* control = nullptr;
        juce::String id; // of the parameter it switches
    };

    // A live level beside a mini toggle, shown while the toggle is lit: what the setting it
    // switches does now, in dB to a tenth.
    struct MiniReadout
    {
        juce::String id; // of the mini toggle's parameter
        std::function<float()> decibels;
        float shownDb = 0.0f; // as painted, to a tenth
        bool lit = false;
        juce::Rectangle<int> bounds {};
    };

    // A live text that the processor puts on a control's button while it is not empty.
    struct ButtonStatus
    {
        juce::String id;
        std::function<juce::String()> text;
    };

    Editor (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& params,
            const juce::StringArray& layoutDescription, const juce::String& title, const juce::String& meterLabel,
            std::function<float()> meterValue, float meterMax, std::function<juce::String()> meterText = {});
    ~Editor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    void mouseDown (const juce::MouseEvent&) override;

    // A mini toggle is placed by its caption and shown while its caption is.
    void addMiniToggle (const juce::String& controlId, const juce::String& paramId, const juce::String& text);
    // The read-out sits right of the mini toggle of that parameter, which must exist already.
    void addMiniReadout (const juce::String& paramId, std::function<float()> decibels);
    // "+2.4 dB", "-0.7 dB", "0.0 dB".
    static juce::String readoutText (float decibels);
    void placeRings();
    void setNeonBackdrop (bool bright);

    // What hovering shows on every widget of a parameter: its knob, fader, combo box or toggle, the
    // link toggle or mini toggle that switches it, or the master bypass.
    void setTooltip (juce::StringRef id, const juce::String& tip);

    // The first control showing that parameter, or null.
    Control* findControl (juce::StringRef id) const;

    // Where the knob of that parameter sits on the panel; empty when it has none.
    juce::Rectangle<int> sliderBounds (juce::StringRef id) const;

    // The header's latency read-out for a latency in samples at a sample rate.
    static juce::String latencyText (int samples, double sampleRate);

    std::function<void (juce::Graphics&, juce::Rectangle<int>)> backdrop;
    juce::Image backdropImage;
    // The ground without a backdrop, drawn once (see paintGround).
    PaintCache ground;
    Look look;
    juce::AudioProcessorValueTreeState& params;
    std::vector<std::unique_ptr<Control>> controls;
    std::vector<MiniRef> miniToggles;
    std::vector<MiniReadout> miniReadouts;
    std::unique_ptr<juce::TextButton> masterBypass;
    juce::String masterBypassId;
    std::unique_ptr<juce::ParameterAttachment> masterAttachment;
    juce::Rectangle<int> knobArea;
    juce::Image logo;
    int lastLatency = -1;
    juce::String title;
    juce::String meterLabel;
    std::function<float()> meterValue;
    std::function<juce::String()> meterText;
    float meterMax;
    float meterShown = 0.0f;
    juce::Rectangle<int> meterRect;
    std::vector<ButtonStatus> statuses;
    float meterStep = 0.0f;
    int columns = 1;
    std::vector<Section> sections;
    std::vector<std::pair<int, int>> groups;

private:
    void buildControl (const Layout::Cell& cell);
    void buildParameterWidgets (Control& control, const Layout::Cell& cell);
    void buildChoiceToggle (Control& control, juce::AudioParameterChoice& choice, juce::juce_wchar marker);
    void buildSlider (Control& control, juce::RangedAudioParameter& p, const Layout::Cell& cell);
    void buildLinkToggle (Control& control, juce::RangedAudioParameter& link);
    void buildResetButton (Control& control, const Layout::Cell& cell);
    void buildMasterBypass (const juce::String& id);
    void layoutControl (Control& control, int left, int top);
    void undim (Control& control);
    void componentMovedOrResized (juce::Component& caption, bool moved, bool resized) override;
    void componentVisibilityChanged (juce::Component& caption) override;
    bool updateStatuses();
    bool updateReadouts();
    bool smoothMeter();

    // The ground: backdrop, title, section titles and group frames, which change only with the
    // size or the backdrop.
    void paintGround (juce::Graphics&);
    void paintTitle (juce::Graphics&);
    void paintLatency (juce::Graphics&);
    static juce::Font titleFont();
    void paintSections (juce::Graphics&);
    void paintGroups (juce::Graphics&);
    void paintMeter (juce::Graphics&);
    void paintReadouts (juce::Graphics&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace qm
