#pragma once

#include "params/ParamIds.h"
#include "eqgraph/GraphBands.h"
#include "eqgraph/GraphPlot.h"
#include "eqgraph/ParamUndo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <bitset>
#include <functional>
#include <optional>

namespace qm
{
// What the mouse, the wheel and the keys do to the equaliser's bands on the graph, without a
// component: what lies under the mouse and what a press there would do, presses that add a band,
// take a handle or start a selection rectangle, drags of one band or of the selected group,
// double clicks that remove bands or make pass bands at the edges, the wheel on Q and slope, and
// the keys. An undo snapshot comes before each edit. Every write is a host gesture, one per
// parameter per user action: a drag holds its bands' gestures from press to release, a wheel
// movement its band's Q gesture until the wheel rests. The graph forwards its events here, in its
// own pixels, and paints what this class reports.
class GraphInteraction
{
public:
    // What a press at a point would do.
    enum class Target
    {
        nothing,   // outside the plot
        selection, // on empty plot space: a selection rectangle starts
        curve,     // on the response curve: a band is added there
        edge,      // in an edge zone: a High or Low Pass band is added
        band,      // on a band's handle: the band, or its group, is dragged
        soloPill,  // on a tag's solo pill: a solo latches or ends
        onPill     // on a tag's on pill: the band is bypassed or back in
    };

    // responseDb: the summed response in dB at a frequency, the curve the graph draws.
    GraphInteraction (GraphBands& bands, std::function<double (double hz)> responseDb);

    // The processor's soloed band (-1 none); may stay null, and there are no solo pills then.
    std::atomic<int>* solo = nullptr;
    // The millisecond counter behind the wheel's and the double click's timing rules.
    std::function<juce::uint32()> clock = [] { return juce::Time::getMillisecondCounter(); };

    void setSize (int width, int height) noexcept { area = GraphPlot (width, height); }
    const GraphPlot& plot() const noexcept { return area; }

    // Where a band's handle is: pass bands, which have no gain, on the 0 dB line.
    juce::Point<float> centre (int band) const noexcept;
    Target targetAt (juce::Point<float> p) const;
    // Whether a point lies within 12 px, vertically, of the response curve.
    bool onCurve (juce::Point<float> p) const;

    // Hovering; true when the tag or the hovered band changed.
    bool move (juce::Point<float> p);
    bool exit() noexcept;
    void press (juce::Point<float> p, juce::ModifierKeys mods, int clicks);
    void drag (juce::Point<float> p);
    void release();
    // Arrives after the second press and release of a double click.
    void doubleClick (juce::Point<float> p);
    void wheel (juce::Point<float> p, float deltaY);
    // True when the key was used; a key with no use at the moment is left to the host.
    bool key (const juce::KeyPress& key);

    // What the graph's timer keeps in order: a held solo ends once no button is down, a solo
    // ends with its band, a wheel movement ends once the wheel has rested.
    void tick (bool buttonDown);
    // The band whose controls the drawer shows: the band last pressed, until it is switched off.
    // True when it changed since the last call.
    bool updateShownBand() noexcept;
    int shownBand() const noexcept { return shown; }
    // The graph hides: its solo ends, and the next band pressed is reported anew.
    void hidden();
    void endSolo();

    bool canUndo() const;
    void undo();
    // Forgets every undo step.
    void forgetUndo() noexcept { undoSteps.clear(); }

    // What the painting shows.
    int pressedBand() const noexcept { return pressed; }
    int hoveredBand() const noexcept { return hovered; }
    int taggedBand() const noexcept { return tagged; }
    int soloedBand() const noexcept { return solo != nullptr ? solo->load() : -1; }
    bool inGroup (int band) const noexcept { return band >= 0 && band < ids::numBands && group[(size_t) band]; }
    std::optional<juce::Rectangle<float>> selection() const noexcept;

private:
    // How near a handle a press must land to take it.
    static constexpr float grabReach = 14.0f;

    // Where a band that the drag moves started: a group keeps its frequency ratios and gain offsets.
    struct Start
    {
        float hz = 0.0f;
        float db = 0.0f;
    };

    GraphBands& bands;
    std::function<double (double hz)> responseDb;
    ParamUndo undoSteps;
    GraphPlot area { 0, 0 };

    int shown = -1;
    int pressed = -1;
    int hovered = -1;
    int tagged = -1;
    bool soloHeld = false;
    std::bitset<ids::numBands> group;
    std::array<std::optional<Start>, ids::numBands> starts;
    // A band just added moves in frequency only until the mouse has moved away vertically.
    bool fresh = false;
    float freshY = 0.0f;
    // The band the last press added, for the double click that may follow.
    int added = -1;
    juce::uint32 addedAtMs = 0;
    bool marquee = false;
    juce::Point<float> marqueeFrom, marqueeTo;
    // The band of the wheel movement in progress (-1 none) and when its last event came.
    int wheelBand = -1;
    juce::uint32 wheelAtMs = 0;
    juce::uint32 slopeStepAtMs = 0;

    // The band that is on whose handle lies closest to p, nearer than `within`, in a straight line
    // or only horizontally; ties go to the lower band. -1 when there is none.
    int nearestBand (juce::Point<float> p, float within, bool horizontally = false) const noexcept;
    bool inSoloPill (int band, juce::Point<float> p) const noexcept;
    bool inOnPill (int band, juce::Point<float> p) const noexcept;
    void setSolo (int band);
    void pushUndo();

    void pressSoloPill (juce::Point<float> p);
    void pressBand (int band, juce::ModifierKeys mods);
    bool addBandAt (juce::Point<float> p);
    void startDrag (bool alt);
    void dragSelection (juce::Point<float> p);
    void dragGroup (juce::Point<float> p);
    void dragSingle (juce::Point<float> p);
    int bandAddedByThisDoubleClick() const;
    void makeEdgeBand (int band, float x);
    void remove (int band);
    void removeWithGroup (int band);

    int bandForWheel (juce::Point<float> p) const noexcept;
    void endRestingWheel (juce::uint32 now) noexcept;
    void endWheelMovement() noexcept;
    void wheelQ (int band, float dy);
    void wheelSlope (int band, float dy, juce::uint32 now);
};
} // namespace qm
