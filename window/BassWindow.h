#pragma once

#include "window/CompMeter.h"
#include "window/HarmZones.h"
#include "window/LockMeter.h"
#include "window/RangeBars.h"
#include "eqgraph/EqDrawer.h"
#include "presets/SoundSettings.h"

#include <memory>

class BassProcessor;

// The plug-in's window: the drawer with this plug-in's knob panel, and the stage widgets beside
// the knobs and on the graph. When a preset or an A/B switch replaces the settings, the graph's
// undo steps go with them.
class BassWindow : public qm::EqDrawer,
                   private Recall::Listener
{
public:
    BassWindow (BassProcessor& owner, std::unique_ptr<qm::Editor> knobs);
    ~BassWindow() override;

    // The drawer's layout, then the meters beside their stages' knobs.
    void resized() override;

    LockMeter& lockMeter() noexcept { return lockMeterWidget; }
    CompMeter& compMeter() noexcept { return compMeterWidget; }
    RangeBars& driveRange() noexcept { return rangeBars; }
    HarmZones& harmonicZones() noexcept { return harmZones; }

private:
    void placeMeters();
    void settingsRecalled() override;

    LockMeter lockMeterWidget;
    CompMeter compMeterWidget;
    RangeBars rangeBars;
    HarmZones harmZones;
    Recall& recall;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BassWindow)
};
