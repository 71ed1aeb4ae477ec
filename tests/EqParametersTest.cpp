#include "TestHelpers.h"
#include "params/ParamIds.h"
#include "processor/EqParameters.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
bool same (const qm::DynEq::BandControls& a, const qm::DynEq::BandControls& b)
{
    return a.on == b.on && a.bypassed == b.bypassed && a.type == b.type && a.freq == b.freq && a.gainDb == b.gainDb
           && a.q == b.q && a.dynamic == b.dynamic && a.rangeDb == b.rangeDb && a.thresholdDb == b.thresholdDb
           && a.autoThreshold == b.autoThreshold && a.attackMs == b.attackMs && a.autoAttack == b.autoAttack
           && a.releaseMs == b.releaseMs && a.autoRelease == b.autoRelease;
}

bool same (const qm::DynEq::Controls& a, const qm::DynEq::Controls& b)
{
    for (int band = 0; band < qm::DynEq::numBands; ++band)
        if (! same (a.bands[band], b.bands[band]))
            return false;
    return a.bypassed == b.bypassed;
}

// Moves a parameter to another value of its range, as a host would.
void move (juce::RangedAudioParameter& p)
{
    const float v = p.getValue();
    p.setValueNotifyingHost (v < 0.5f ? 1.0f : 0.0f);
}
} // namespace

// The audio thread's controls are read again after any change of any equaliser parameter, made on
// any thread, and are then what a full read gives; while nothing changes they are left unread.
TEST (EqParameters, UpdateReadsAgainAfterEveryChangeAndOnlyThen)
{
    BassProcessor processor;
    auto& tree = processor.parameters();
    EqParameters params { tree };
    qm::DynEq::Controls kept;
    params.update (kept);
    ASSERT_TRUE (same (kept, params.read()));

    juce::StringArray eqIds { juce::String (ids::eqPrefix) + ids::eqBypassSuffix };
    for (int band : { 0, 5, qm::DynEq::numBands - 1 })
        for (const char* field : ids::band::fields)
            eqIds.add (qm::FreeEq::pid (band, field, ids::eqPrefix));
    for (const auto& id : eqIds)
        for (const bool elsewhere : { false, true })
        {
            auto* p = tree.getParameter (id);
            ASSERT_NE (p, nullptr) << id;
            // Untouched, the controls stay as they were, even where they no longer read as the
            // parameters: the sentinel shows that nothing was read.
            kept.bands[3].gainDb = 123.0f;
            params.update (kept);
            ASSERT_EQ (kept.bands[3].gainDb, 123.0f) << id;

            if (elsewhere)
                std::thread ([p] { move (*p); }).join();
            else
                move (*p);
            params.update (kept);
            EXPECT_TRUE (same (kept, params.read())) << id << (elsewhere ? ", set on another thread" : "");
        }
}
