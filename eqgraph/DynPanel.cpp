/*
 * Shows and edits the parameters of one equaliser band at a time, chosen by bind() and dropped by
 * unbind(). Parameter ids and readers are looked up for all bands at construction, and the shown
 * index then picks among them, with -1 meaning no band. Attachments carry the type and the DYN
 * switch, while AUTO and the threshold strip write parameters directly. The timer follows changes
 * made elsewhere: it lays out again when the type gains or loses dynamics, brings the automatic
 * modes into line and repaints when a drawn value differs.
 */
#include "eqgraph/DynPanel.h"

#include "stages/DynEq.h"
#include "stages/EqBandRules.h"
#include "dsp/FreeEq.h"
#include "widgets/Fonts.h"
#include "widgets/Look.h"
#include "widgets/Palette.h"
#include "eqgraph/FrequencyText.h"

#include <algorithm>
#include <cmath>

namespace qm
{
namespace
{
constexpr int barNominalWidth = 124;
constexpr int releaseNominalWidth = 112;
constexpr int autoNominalWidth = 50;
constexpr int gap = 14;

// Indexed by Field, so the order here must match that enum entry for entry; a swap would bind
// controls to the wrong parameters without a compile error.
const char* const fieldNames[] = { ids::band::on, ids::band::frequency, ids::band::q, ids::band::type, ids::band::dynamic,
                                   ids::band::range, ids::band::threshold, ids::band::autoThreshold, ids::band::attack,
                                   ids::band::release, ids::band::autoRelease, ids::band::autoAttack };

// Where a level lies along the threshold strip, which spans the threshold's range.
float shareOfStrip (float db, juce::Range<float> thresholds)
{
    // A NaN would pass through jlimit unchanged, and an empty range would divide by zero, so both
    // read as the left end.
    if (! std::isfinite (db) || thresholds.isEmpty())
        return 0.0f;
    // With thresholds from -60 to 0 dB, for example, a level of -15 dB gives 45 / 60 = 0.75.
    return juce::jlimit (0.0f, 1.0f, (db - thresholds.getStart()) / thresholds.getLength());
}
} // namespace

DynPanel::DynPanel (juce::AudioProcessorValueTreeState& tree, const DynEqMeters& dynamicEq) : params (tree), access (tree), dyn (dynamicEq)
{
    for (int b = 0; b < ids::numBands; ++b)
    {
        for (int field = 0; field < numFields; ++field)
        {
            fieldIds[b][field] = FreeEq::pid (b, fieldNames[field], ids::eqPrefix);
            fieldValues[b][field] = access.found (fieldIds[b][field]);
        }
        thresholdRanges[b] = access.range (fieldIds[b][(int) Field::thr]);
    }

    colourButton (dynButton, kDynOrange, 0xbf);
    dynButton.setClickingTogglesState (true);
    dynButton.setTooltip ("Makes this band dynamic: it moves by its range as its region's level passes the threshold");
    dynButton.onClick = [this] { layout(); };
    addAndMakeVisible (dynButton);

    colourButton (autoButton, kCyan, 0xbf);
    // AUTO does not toggle itself on a click: clickAuto() writes the parameters, and
    // followAutoModes() lights the button from them.
    autoButton.onClick = [this] { clickAuto(); };
    autoButton.setTooltip ("Lets the band set its threshold, attack and release from its frequency and level");
    addChildComponent (autoButton);

    // These texts can be asked for while no band is shown, and -1 must not reach the meter arrays,
    // hence the check in each.
    thresholdBar.autoText = [this]
    { return shown < 0 ? juce::String() : juce::String (dyn.thresholdDb[shown].load(), 1) + " dB"; };
    attackBar.autoText = [this] { return shown < 0 ? juce::String() : juce::String (automaticAttackMs(), 1) + " ms"; };
    releaseBar.autoText = [this]
    { return shown < 0 ? juce::String() : juce::String (juce::roundToInt (automaticReleaseMs())) + " ms"; };
    for (auto* bar : { &rangeBar, &thresholdBar, &attackBar, &releaseBar })
        addChildComponent (bar);
    rangeBar.setTooltip ("How far the band moves at most: down for a negative range, up for a positive one");
    thresholdBar.setTooltip ("The level of the band's region above which it moves; drag the strip below to set it");
    attackBar.setTooltip ("How soon the band moves when its region gets loud");
    releaseBar.setTooltip ("How soon the band comes back when its region gets quiet");

    typeBox.addItemList (FreeEq::bandTypeChoices(), 1);
    typeBox.setColour (juce::ComboBox::backgroundColourId, colour (kBg));
    typeBox.setColour (juce::ComboBox::textColourId, colour (kCream));
    typeBox.setColour (juce::ComboBox::outlineColourId, colour (kCream, 0x40));
    typeBox.setTooltip ("Shape of this band. Air adds a gentle parallel lift of the highs.");
    addAndMakeVisible (typeBox);

    setSize (collapsedWidth, stripHeight);
    startPaced (periodMs);
}

void DynPanel::bind (int band)
{
    // Lets go of the previous band first, so that its open gesture and attachments end before the
    // index changes.
    unbind();
    shown = band;
    if (shown < 0)
        return;
    wakeUp();

    typeAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (params, idOf (Field::t), typeBox);
    // Settled before the DYN attachment is made, because its first sync can fire onClick and so
    // layout(), which reads this flag.
    dynAllowed = ! eqBand::isPassType (type());
    dynAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (params, idOf (Field::dyn), dynButton);
    rangeBar.bind (params, idOf (Field::rng));
    thresholdBar.bind (params, idOf (Field::thr));
    attackBar.bind (params, idOf (Field::att));
    releaseBar.bind (params, idOf (Field::rel));
    followAutoModes();
    setVisible (true);
    layout();
}

void DynPanel::unbind()
{
    // Ends a strip drag still in progress, so its gesture does not outlive the band it was started
    // on.
    stripDrag.reset();
    shown = -1;
    typeAttachment.reset();
    dynAttachment.reset();
}

void DynPanel::layout()
{
    dynButton.setEnabled (dynAllowed);
    dynButton.setAlpha (dynAllowed ? 1.0f : 0.35f);

    const bool expanded = dynamicShown();
    for (auto* c : std::initializer_list<juce::Component*> { &rangeBar, &thresholdBar, &attackBar, &releaseBar, &autoButton })
        c->setVisible (expanded);

    // setSize() calls resized() just when the size changes, so the explicit call places the
    // children in the other case too. The relayout hook comes last because its owner positions the
    // panel by its new width.
    setSize (expanded ? expandedWidth : collapsedWidth, stripHeight);
    resized();
    if (relayout != nullptr)
        relayout();
}

void DynPanel::resized()
{
    const int w = getWidth();
    // Both normal widths, 226 and 830, give 206 here, so the DYN switch stays at x = 162 when the
    // panel expands.
    const int d = std::min (std::max (w - 20, 0), 206);
    const int y24 = (std::max (getHeight() - 16, 0) - 24) / 2 + 8;

    dynButton.setBounds (d - 54 + 10, y24, 54, 24);
    typeBox.setBounds (12, 30, 106, 22);
    if (! dynamicShown())
        return;

    // From left to right after the DYN switch; each as wide as it may be, in what room is left.
    int x = d + 10;
    // Places one control after a gap and moves x to its right edge, cutting the width to what is
    // left before a 10 pixel margin. At the expanded width of 830 the range bar starts at 230 and
    // the release bar ends at 820, exactly on that margin, so a wider control or gap needs a
    // larger expandedWidth.
    const auto next = [&x, w] (juce::Component& c, int y, int nominal, int h)
    {
        x += gap;
        c.setBounds (x, y, std::min (std::max (w - 10 - x, 0), nominal), h);
        x = c.getRight();
    };
    next (rangeBar, 8, barNominalWidth, 38);
    next (autoButton, y24, autoNominalWidth, 24);
    next (thresholdBar, 8, barNominalWidth, 38);
    next (attackBar, 8, barNominalWidth, 38);
    next (releaseBar, 8, releaseNominalWidth, 38);
    strip = { thresholdBar.getX(), thresholdBar.getBottom() + 3, thresholdBar.getWidth(), 5 };
}

float DynPanel::par (Field field) const
{
    return shown < 0 ? 0.0f : fieldValues[shown][(int) field]();
}

void DynPanel::setPar (Field field, float value)
{
    // The check must precede idOf(), which indexes by the shown band without testing it.
    if (shown >= 0)
        access.write (idOf (field), value);
}

float DynPanel::automaticAttackMs() const { return (float) DynamicBands::automaticAttackMs (par (Field::f)); }

float DynPanel::automaticReleaseMs() const { return (float) DynamicBands::automaticReleaseMs (par (Field::f)); }

bool DynPanel::allAutomatic() const { return isSet (Field::athr) && isSet (Field::aatt) && isSet (Field::arel); }

void DynPanel::goManual (bool withThreshold)
{
    if (shown < 0)
        return;
    // The automatic values are copied while the flags are still set, since the flags decide which
    // settings need copying. Clearing them first would leave the old manual values in force and
    // make the band jump.
    if (isSet (Field::aatt))
        setPar (Field::att, automaticAttackMs());
    if (isSet (Field::arel))
        setPar (Field::rel, automaticReleaseMs());
    // The detector's threshold is clipped because it may lie outside what the parameter can hold.
    if (withThreshold && isSet (Field::athr))
        setPar (Field::thr, thresholdRanges[shown].clipValue (dyn.thresholdDb[shown].load()));
    for (const auto field : { Field::athr, Field::aatt, Field::arel })
        setPar (field, 0.0f);
}

void DynPanel::clickAuto()
{
    // AUTO leaves automatic mode just when all three settings are automatic; from a mixed state a
    // click turns the remaining ones on.
    if (shown >= 0 && allAutomatic())
    {
        goManual (true);
        return;
    }
    for (const auto field : { Field::athr, Field::aatt, Field::arel })
        setPar (field, 1.0f);
}

void DynPanel::timerCallback()
{
    if (shown < 0)
    {
        paced (false);
        return;
    }

    // The type can change through the type box or from outside the panel, so each tick checks
    // whether it still allows dynamics.
    const bool allowed = ! eqBand::isPassType (type());
    if (allowed != dynAllowed)
    {
        dynAllowed = allowed;
        layout();
    }
    followAutoModes();
    const bool changed = shownChanged();
    if (changed)
        repaint();
    paced (changed);
}

// Whether anything the strip and its bars draw from changed: the band's name line, its detector
// level against the threshold, the share of its range in effect and the bars' automatic values.
bool DynPanel::shownChanged()
{
    values.begin();
    values.add (shown);
    for (const auto field : { Field::f, Field::q, Field::t, Field::rng })
        values.add (par (field));
    values.add (dynamicShown());
    values.add (dyn.levelDb[shown].load());
    values.add (dyn.thresholdDb[shown].load());
    values.add (dyn.gainChangeDb[shown].load());
    return values.end();
}

// The AUTO switch and each bar's automatic mode follow the band's parameters.
void DynPanel::followAutoModes()
{
    // Without a notification, since one would run clickAuto() and write back the parameters being
    // followed.
    autoButton.setToggleState (allAutomatic(), juce::dontSendNotification);
    const std::pair<MiniBar*, Field> modes[] = { { &thresholdBar, Field::athr }, { &attackBar, Field::aatt }, { &releaseBar, Field::arel } };
    for (const auto& [bar, field] : modes)
    {
        const bool automatic = isSet (field);
        // Runs on every tick, so a bar whose mode is unchanged is left alone rather than
        // repainted.
        if (automatic == bar->autoMode)
            continue;
        bar->autoMode = automatic;
        bar->slider.setVisible (! automatic);
        bar->repaint();
    }
}

bool DynPanel::inStrip (juce::Point<int> p) const noexcept
{
    // The strip is 5 pixels high, too thin to hit easily; the margin makes it 23 high for the
    // mouse.
    return shown >= 0 && dynamicShown() && strip.expanded (4, 9).contains (p);
}

float DynPanel::thresholdAt (float x) const
{
    const auto thresholds = thresholdRanges[shown];
    // Keeps the division in the next line valid while the strip has no width.
    const float width = strip.getWidth() < 2 ? 1.0f : (float) strip.getWidth();
    // The inverse of shareOfStrip(): on a strip 124 wide with thresholds from -60 to 0 dB, 31
    // pixels in gives -45 dB. Clipping holds the end value when a drag runs past the strip.
    return thresholds.clipValue (thresholds.getStart() + (x - (float) strip.getX()) * thresholds.getLength() / width);
}

void DynPanel::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (inStrip (e.getPosition()) ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
}

// A press on the strip makes an automatic threshold manual, then sets it; the drag that follows
// moves it inside the same gesture.
void DynPanel::mouseDown (const juce::MouseEvent& e)
{
    if (! inStrip (e.getPosition()))
        return;
    // Attack and release turn manual here as well, keeping their automatic values. The threshold
    // is not copied, because the press sets it just below.
    if (isSet (Field::athr))
        goManual (false);
    stripDrag.emplace (access.find (idOf (Field::thr)));
    stripDrag->set (thresholdAt (e.position.x));
    wakeUp();
}

void DynPanel::mouseDrag (const juce::MouseEvent& e)
{
    // Empty when the press missed the strip, so such a drag changes nothing.
    if (! stripDrag.has_value())
        return;
    stripDrag->set (thresholdAt (e.position.x));
    wakeUp();
}

void DynPanel::mouseUp (const juce::MouseEvent&) { stripDrag.reset(); }

void DynPanel::paint (juce::Graphics& g)
{
    const auto frame = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (colour (kPanel));
    g.fillRoundedRectangle (frame, 8.0f);
    g.setColour (colour (kCream, 0x40));
    g.drawRoundedRectangle (frame, 8.0f, 1.0f);

    if (shown >= 0)
        paintName (g);
    if (dynamicShown())
        paintMeters (g);
}

void DynPanel::paintName (juce::Graphics& g) const
{
    g.setColour (colour (kCream));
    g.setFont (qm::font (12.0f, true));
    g.drawText ("Band " + juce::String (shown + 1), 12, 10, 50, 16, juce::Justification::centredLeft, false);

    g.setColour (colour (kCream, 0x99));
    g.setFont (qm::font (11.0f));
    // Ends at x = 156, just short of the DYN switch at 162.
    g.drawText (detailText(), 62, 10, 94, 16, juce::Justification::centredLeft, false);
}

juce::String DynPanel::detailText() const
{
    if (shown < 0)
        return {};
    auto text = frequencyText (par (Field::f), FrequencyForm::full);
    if (FreeEq::usesQ (type()) && ! eqBand::isPassType (type()))
        text << "  Q " << juce::String (par (Field::q), 2);
    return text;
}

// The detector level against the threshold under the threshold bar, and the share of the range
// in effect under the range bar.
void DynPanel::paintMeters (juce::Graphics& g) const
{
    const auto stripArea = strip.toFloat();
    const auto thresholds = thresholdRanges[shown];
    g.setColour (colour (kBg));
    g.fillRect (stripArea);
    g.setColour (colour (kCyan, 0xcc));
    g.fillRect (stripArea.withWidth (shareOfStrip (dyn.levelDb[shown].load(), thresholds) * stripArea.getWidth()));
    g.setColour (colour (kCream));
    // A mark 3 pixels wide, centred on the threshold the detector reports rather than on the
    // parameter, so it is also right in automatic mode.
    g.fillRect (juce::Rectangle<float> (stripArea.getX() + shareOfStrip (dyn.thresholdDb[shown].load(), thresholds) * stripArea.getWidth() - 1.5f,
                                        stripArea.getY() - 4.0f, 3.0f, stripArea.getHeight() + 8.0f));

    const juce::Rectangle<float> activity ((float) rangeBar.getX(), (float) rangeBar.getBottom() + 3.0f, (float) rangeBar.getWidth(), 5.0f);
    g.setColour (colour (kBg));
    g.fillRect (activity);
    const float range = par (Field::rng);
    if (eqBand::isDynamic (type(), isSet (Field::dyn), range))
    {
        g.setColour (colour (kDynOrange));
        // Dividing by the signed range serves both directions: -3 dB of a -12 dB range fills a
        // quarter, as does 3 of 12. Opposite signs give a negative share, which is clipped to
        // nothing.
        g.fillRect (activity.withWidth (juce::jlimit (0.0f, 1.0f, dyn.gainChangeDb[shown].load() / range) * activity.getWidth()));
    }
}
} // namespace qm
