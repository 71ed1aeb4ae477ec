/*
 * Checks the plugin's knob panel on a live processor: where its cells lie, which widget each gets,
 * and how the meter, the learn button and the mini toggles follow the processor. Values reach the
 * panel by two routes. Parameters change through setValue or a simulated click, while reduction,
 * learn state and trim are written straight into the published feed. Tests call timerCallback
 * themselves to carry the feed into the learn text, the trim read-out and the pictures. Snapshots
 * are written out for people and also probed at a few pixels.
 */
#include "PanelFixtures.h"
#include "Snapshots.h"
#include "../AllocationCounter.h"

#include "widgets/Palette.h"

#include <gtest/gtest.h>

namespace
{
// Members are built in the order they stand and destroyed in reverse, so the processor exists
// before the feed is taken from it and outlives the panel made on it. Keep that order when adding
// members. GoogleTest builds a new fixture for each test, so no parameter or feed value carries
// over.
class BassPanel : public ::testing::Test
{
protected:
    BassProcessor processor;
    MeterFeed& feed = test::published (processor);
    std::unique_ptr<qm::Editor> panel = makeBassPanel (processor);

    void SetUp() override { panel->setVisible (true); }
    // The id must name a cell of the panel, because the pointer found is dereferenced without a
    // check.
    qm::Editor::Control& control (const char* id) { return *panel->findControl (id); }
};
} // namespace

TEST_F (BassPanel, CellsSitInSixColumnsRightOfTheLogo)
{
    ASSERT_EQ (panel->controls.size(), 17u);
    EXPECT_EQ (panel->columns, 6);
    // Cell positions are the layout's own plus the knob area's origin at (190, 48). Columns are
    // 104 px wide, so column 2 starts at 190 + 2 * 104 = 398, and six of them fill the area's 624
    // px.
    const int columnX[] = { 190, 294, 398, 502, 606, 710 };
    const std::pair<const char*, int> cells[] = { { "sub", 0 }, { "lowgain", 2 }, { "rel", 5 }, { "mix", 0 }, { "out", 4 } };
    for (const auto& [id, column] : cells)
        EXPECT_EQ (control (id).label.getX(), columnX[column]) << id;
    EXPECT_EQ (control ("sub").label.getY(), 48 + 30);
    // A plain cell gives 18 px to its caption and 104 px to its knob, so this one starts at 48 +
    // 30 + 18 = 96.
    EXPECT_EQ (control ("sub").slider->getBounds(), juce::Rectangle<int> (190, 96, 104, 104));
    // A link toggle takes 20 px from the foot of the knob: 104 - 20 = 84. The toggle then starts
    // at 96 + 84 = 180 and is centred, (104 - 76) / 2 = 14 px in from the cell's side.
    EXPECT_EQ (control ("lock").slider->getBounds(), juce::Rectangle<int> (294, 96, 104, 84));
    EXPECT_EQ (control ("lock").button->getBounds(), juce::Rectangle<int> (308, 180, 76, 20));
    // Combos and buttons are centred in the 104 px below the caption: (104 - 26) / 2 = 39 down for
    // this combo, (104 - 28) / 2 = 38 for the learn button, both (104 - 92) / 2 = 6 in.
    EXPECT_EQ (control ("mode").combo->getBounds(), juce::Rectangle<int> (300, 48 + 196 + 18 + 39, 92, 26));
    EXPECT_EQ (control ("learn").button->getBounds(), juce::Rectangle<int> (404, 48 + 322 + 18 + 38, 92, 28));
    EXPECT_EQ (panel->masterBypass->getBounds(), juce::Rectangle<int> (708, 11, 98, 24));
    EXPECT_EQ (panel->meterRect, juce::Rectangle<int> (838, 66, 22, 578));
    EXPECT_EQ (panel->knobArea, juce::Rectangle<int> (190, 48, 624, 614));
}

TEST_F (BassPanel, ShowsEachEntryAsItsKindOfWidget)
{
    EXPECT_EQ (control ("sub").slider->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (control ("sub").slider->getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_EQ (control ("lock").slider->getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_TRUE (control ("lock").hasLinkToggle);
    EXPECT_NE (control ("mode").combo, nullptr);
    EXPECT_EQ (control ("mode").combo->getNumItems(), 4);
    for (const auto* id : { "compon", "learn", "lim" })
    {
        EXPECT_NE (control (id).button, nullptr) << id;
        EXPECT_EQ (control (id).slider, nullptr) << id;
    }
    EXPECT_TRUE (control ("att").dimmed);
    EXPECT_TRUE (control ("rel").dimmed);
    EXPECT_FALSE (control ("thr").dimmed);
    EXPECT_EQ (control ("sub").label.getText(), "Sub Filter");
    EXPECT_EQ (panel->masterBypass->getButtonText(), "BYPASS");
}

TEST_F (BassPanel, MeterReadsTheCompressorUnlessBypassed)
{
    feed.compGrHold = 7.5f;
    // The value is read from the feed at the call, so no tick is needed between the write and this
    // check.
    EXPECT_FLOAT_EQ (panel->meterValue(), 7.5f);
    test::setValue (processor.parameters(), ids::bypass, 1.0f);
    // The feed still holds 7.5 here; it is bypass that brings the reading to zero.
    EXPECT_FLOAT_EQ (panel->meterValue(), 0.0f);
    EXPECT_TRUE (panel->masterBypass->getToggleState());
    EXPECT_EQ (panel->meterMax, 24.0f);
    EXPECT_EQ (panel->meterStep, 6.0f);
}

TEST_F (BassPanel, LearnButtonReadsListeningExactlyWhileListening)
{
    auto& learn = *control ("learn").button;
    EXPECT_EQ (learn.getButtonText(), "Learn");
    feed.learnState = LearnCapture::listening;
    // The feed is a plain store that notifies nobody, so the text changes on the tick that reads
    // it.
    panel->timerCallback();
    EXPECT_EQ (learn.getButtonText(), "Listening");

    // An empty status leaves the text; the parameter's return to "Learn" renames it.
    feed.learnState = LearnCapture::ready;
    panel->timerCallback();
    EXPECT_EQ (learn.getButtonText(), "Listening");
    // The parameter already rests at 0, so it has to go to 1 first for the 0 to be a change that
    // the button can answer. No tick follows: the rename comes from the parameter alone.
    test::setValue (processor.parameters(), ids::learn, 1.0f);
    test::setValue (processor.parameters(), ids::learn, 0.0f);
    EXPECT_EQ (learn.getButtonText(), "Learn");
}

TEST_F (BassPanel, HarmonicsAndDriveKnobsCarryTheirAccents)
{
    const std::pair<const char*, juce::uint32> accents[] = { { "harm", 0xffff9f43 }, { "drive", 0xffc77dff } };
    for (const auto& [id, argb] : accents)
    {
        EXPECT_EQ (control (id).slider->findColour (juce::Slider::rotarySliderFillColourId), juce::Colour (argb)) << id;
        EXPECT_EQ (control (id).label.findColour (juce::Label::textColourId), juce::Colour (argb)) << id;
    }
    // findColour would fall back to the look's colour and always give an answer, so only
    // isColourSpecified can tell that this knob has no colour of its own.
    EXPECT_FALSE (control ("thr").slider->isColourSpecified (juce::Slider::rotarySliderFillColourId));
}

TEST_F (BassPanel, LowGainHasTheAutoToggle)
{
    // The toggles are reached by position: 0 belongs to lowgain, 1 to sc and 2 to out. Checking
    // the count as an assertion stops the test before an index could run past the end.
    ASSERT_EQ (panel->miniToggles.size(), 3u);
    const auto& mini = panel->miniToggles[0];
    EXPECT_EQ (mini.control, &control ("lowgain"));
    EXPECT_EQ (mini.button->getButtonText(), "AUTO");
    EXPECT_EQ (mini.button->getWidth(), 32);
    EXPECT_TRUE (mini.button->getToggleState()) << "Low Auto Gain is on by default";
    // The click is aimed in the panel's coordinates and lands on whatever component lies there, so
    // it also proves that nothing covers the toggle.
    test::click (*panel, mini.button->getBounds().getCentre());
    EXPECT_EQ (test::valueOf (processor.parameters(), ids::lowAutoGain), 0.0f);
    EXPECT_FALSE (mini.button->getToggleState());
}

// The key's toggle sits on the caption row of SC HPF, right of the caption and inside the panel's
// knob area, unlit for the internal key; a click keys the compressor from the sidechain and back.
TEST_F (BassPanel, SideChainHpfHasTheExternalKeyToggle)
{
    ASSERT_EQ (panel->miniToggles.size(), 3u);
    const auto& mini = panel->miniToggles[1];
    const auto& caption = control ("sc").label;
    EXPECT_EQ (mini.control, &control ("sc"));
    EXPECT_EQ (mini.button->getButtonText(), "EXT");
    EXPECT_EQ (mini.button->getY(), caption.getY() + 2);
    EXPECT_GT (mini.button->getX(), caption.getX() + caption.getWidth() / 2);
    // The toggle may overlap the first 20 px of the slider's bounds, but must stay clear of the
    // rest, or it would take mouse presses meant for the knob.
    EXPECT_FALSE (mini.button->getBounds().intersects (control ("sc").slider->getBounds().withTrimmedTop (20)));
    EXPECT_FALSE (mini.button->getToggleState()) << "the key is internal by default";

    // The first click must give 1 and the second 0, so both directions are covered, and the lit
    // state is compared with the parameter after each.
    for (const float expected : { 1.0f, 0.0f })
    {
        test::click (*panel, mini.button->getBounds().getCentre());
        EXPECT_EQ (test::valueOf (processor.parameters(), ids::sideChainKey), expected);
        EXPECT_EQ (mini.button->getToggleState(), expected > 0.5f);
    }
}

// The Level Match toggle sits on the caption row of Output, right of the caption, unlit by
// default; a click switches Level Match on and back off. While it is lit, the trim the processor
// publishes reads beside it, to a tenth of a dB, and the read-out follows it; unlit, it reads
// nothing.
TEST_F (BassPanel, OutputHasTheLevelMatchToggleWithTheTrimBesideIt)
{
    ASSERT_EQ (panel->miniToggles.size(), 3u);
    const auto& mini = panel->miniToggles[2];
    const auto& caption = control ("out").label;
    EXPECT_EQ (mini.control, &control ("out"));
    EXPECT_EQ (mini.button->getButtonText(), "MATCH");
    EXPECT_EQ (mini.button->getY(), caption.getY() + 2);
    EXPECT_GT (mini.button->getX(), caption.getX() + caption.getWidth() / 2);
    EXPECT_FALSE (mini.button->getToggleState()) << "Level Match is off by default";

    ASSERT_EQ (panel->miniReadouts.size(), 1u);
    // A reference into the panel's list, so the later checks see what each tick writes without
    // fetching the read-out again.
    const auto& readout = panel->miniReadouts[0];
    EXPECT_GE (readout.bounds.getX(), mini.button->getRight());
    EXPECT_EQ (readout.bounds.getCentreY(), mini.button->getBounds().getCentreY());
    EXPECT_LE (readout.bounds.getRight(), panel->knobArea.getRight());
    EXPECT_FALSE (readout.bounds.intersects (control ("out").slider->getBounds()));

    // The trim is published while the toggle is still off, which shows that a value in the feed is
    // not enough to light the read-out.
    feed.levelMatchDb = -2.43f;
    panel->timerCallback();
    EXPECT_FALSE (readout.lit);
    test::click (*panel, mini.button->getBounds().getCentre());
    EXPECT_EQ (test::valueOf (processor.parameters(), ids::levelMatch), 1.0f);
    // The click has set the parameter; lit and shownDb are checked after a tick, which brings in
    // both the toggle and the trim.
    panel->timerCallback();
    EXPECT_TRUE (readout.lit);
    EXPECT_FLOAT_EQ (readout.shownDb, -2.4f);
    feed.levelMatchDb = 12.06f;
    panel->timerCallback();
    // 12.06 becomes 12.1 where cutting off would give 12.0, so this case proves rounding to the
    // nearest tenth.
    EXPECT_FLOAT_EQ (readout.shownDb, 12.1f);
    test::click (*panel, mini.button->getBounds().getCentre());
    EXPECT_EQ (test::valueOf (processor.parameters(), ids::levelMatch), 0.0f);
    panel->timerCallback();
    EXPECT_FALSE (readout.lit);
}

TEST (BassPanelText, ReadoutIsASignedLevelToATenth)
{
    // -0.04 rounds to zero and must then lose its minus sign, and zero itself gets no plus. -0.66
    // gives -0.7, so negative values round to the nearest tenth too.
    const std::pair<float, const char*> cases[] = { { 2.43f, "+2.4 dB" }, { -0.66f, "-0.7 dB" }, { -0.04f, "0.0 dB" }, { 0.0f, "0.0 dB" },
                                                    { 18.0f, "+18.0 dB" }, { -18.0f, "-18.0 dB" } };
    for (const auto& [db, text] : cases)
        EXPECT_EQ (qm::Editor::readoutText (db), text) << db;
}

// Renders for people to look at: the panel as it opens, and while the compressor reduces by
// 12 dB and learn listens.
TEST_F (BassPanel, RendersForInspection)
{
    // One tick before the first picture, so that the idle and the busy image are both taken from a
    // panel that has read its feed.
    panel->timerCallback();
    const auto idle = test::snapshot (*panel);
    test::writeSnapshot (idle, "panel-default");

    feed.compGrHold = 12.0f;
    feed.learnState = LearnCapture::listening;
    panel->timerCallback();
    const auto busy = test::snapshot (*panel);
    test::writeSnapshot (busy, "panel-reducing-listening");

    // Meter bar: empty at its top when idle, filled in cyan while reducing.
    const auto top = panel->meterRect.getCentre().withY (panel->meterRect.getY() + 20);
    // The probe is at x = 838 + 11 = 849, y = 66 + 20 = 86. A reduction of 12 is only half of
    // meterMax, yet this point near the top must be filled, so the bar has to grow downwards.
    EXPECT_EQ (idle.getPixelAt (top.x, top.y), qm::colour (qm::kPanel));
    EXPECT_EQ (busy.getPixelAt (top.x, top.y), qm::colour (qm::kCyan));
}

// Keyed from the sidechain: the toggle lit in the mini toggles' orange, the meter showing the
// keyed reduction.
TEST_F (BassPanel, RendersTheExternalKeyForInspection)
{
    test::setValue (processor.parameters(), ids::sideChainKey, 1.0f);
    feed.compGrHold = 15.0f;
    panel->timerCallback();
    const auto image = test::snapshot (*panel);
    test::writeSnapshot (image, "panel-external-key");

    const auto toggle = panel->miniToggles[1].button->getBounds();
    // The probe lies 3 px inside the left edge at mid height, to meet the toggle's fill rather
    // than its caption. The tolerance of 24 leaves room for blending.
    EXPECT_TRUE (test::close (image.getPixelAt (toggle.getX() + 3, toggle.getCentreY()), qm::colour (qm::kDynOrange), 24));
    const auto top = panel->meterRect.getCentre().withY (panel->meterRect.getY() + 20);
    EXPECT_EQ (image.getPixelAt (top.x, top.y), qm::colour (qm::kCyan));
}

// Level Match on, taking 2.4 dB off: the toggle lit in the mini toggles' orange, and the trim in
// orange text beside it.
TEST_F (BassPanel, RendersLevelMatchForInspection)
{
    test::setValue (processor.parameters(), ids::levelMatch, 1.0f);
    feed.levelMatchDb = -2.4f;
    panel->timerCallback();
    const auto image = test::snapshot (*panel);
    test::writeSnapshot (image, "panel-level-match");

    const auto toggle = panel->miniToggles[2].button->getBounds();
    EXPECT_TRUE (test::close (image.getPixelAt (toggle.getX() + 3, toggle.getCentreY()), qm::colour (qm::kDynOrange), 24));
    // Glyph edges blend into the ground, so no single pixel is sure to be orange. The loop counts
    // near matches over the read-out's bounds instead, with a wider tolerance of 60 than the
    // toggle needs.
    int orange = 0;
    const auto text = panel->miniReadouts[0].bounds;
    for (int y = text.getY(); y < text.getBottom(); ++y)
        for (int x = text.getX(); x < text.getRight(); ++x)
            orange += test::close (image.getPixelAt (x, y), qm::colour (qm::kDynOrange), 60) ? 1 : 0;
    EXPECT_GT (orange, 20) << "the read-out's text is drawn";
}

TEST_F (BassPanel, TimerTickAllocatesNothingAfterTheFirst)
{
    feed.compGrHold = 6.0f;
    test::setValue (processor.parameters(), ids::levelMatch, 1.0f);
    // A first paint and a first tick run before the counting, so that whatever they set up once is
    // not charged to the ticks measured below.
    test::snapshot (*panel);
    panel->timerCallback();

    long allocations = 0;
    {
        const ScopedAllocationCount counting;
        for (int i = 0; i < 60; ++i)
        {
            // The inputs keep moving so that ticks with nothing to update cannot pass for free:
            // reduction runs from 0 to 24, the meter's whole range, and learn switches state at
            // tick 30.
            feed.compGrHold = (float) (i % 25);
            feed.learnState = i < 30 ? LearnCapture::listening : LearnCapture::idle;
            feed.levelMatchDb = -0.1f * (float) i; // the read-out moves a tenth a tick
            panel->timerCallback();
        }
        // Read before the scope closes, so that the checks below, which may allocate themselves,
        // stay out of the count.
        allocations = counting.count();
    }
    EXPECT_EQ (allocations, 0);

    // Guards against a hollow pass: were the counter not hooked into this program, the zero above
    // would mean nothing. Joining two strings has to allocate, so the count must rise.
    const ScopedAllocationCount guard;
    const auto text = juce::String ("Listen") + "ing";
    EXPECT_GT (guard.count(), 0) << "the counter hears this program's allocations";
    EXPECT_EQ (panel->findControl ("learn")->button->getButtonText(), "Listening") << "the status did change during the ticks";
}
