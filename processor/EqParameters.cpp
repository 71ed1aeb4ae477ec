/*
 * Gathers the equaliser's raw parameter values into plain controls for the audio thread. The
 * constructor looks up each value's pointer once and registers for its changes, so later reads are
 * atomic loads with no lookup by name. A change raises a shared flag, and update() copies the
 * whole set again only when it finds that flag raised.
 */
#include "processor/EqParameters.h"

#include "params/ParamIds.h"
#include "params/RawValues.h"

#include <cmath>

using qm::params::isOn;

EqParameters::EqParameters (juce::AudioProcessorValueTreeState& t) : tree (t)
{
    const auto raw = [this] (const juce::String& id)
    {
        listenedTo.add (id);
        tree.addParameterListener (id, this);
        return tree.getRawParameterValue (id);
    };
    bypass = raw (juce::String (ids::eqPrefix) + ids::eqBypassSuffix);
    namespace field = ids::band;
    for (int b = 0; b < qm::DynEq::numBands; ++b)
    {
        const auto of = [&] (const char* name) { return raw (qm::FreeEq::pid (b, name, ids::eqPrefix)); };
        // The order must follow the fields of Band: all share one pointer type, so a swapped pair
        // would still compile.
        bands[b] = { of (field::on), of (field::frequency), of (field::gain), of (field::q), of (field::bypass),
                     of (field::type), of (field::dynamic), of (field::range), of (field::threshold),
                     of (field::autoThreshold), of (field::attack), of (field::release), of (field::autoRelease),
                     of (field::autoAttack) };
    }
}

EqParameters::~EqParameters()
{
    for (const auto& id : listenedTo)
        tree.removeParameterListener (id, this);
}

qm::DynEq::Controls EqParameters::read() const noexcept
{
    qm::DynEq::Controls controls;
    read (controls);
    return controls;
}

void EqParameters::update (qm::DynEq::Controls& controls) noexcept
{
    // Clearing the flag before reading matters: a change that arrives during the read raises it
    // again and is picked up by the next call. It starts out true, so the first call reads
    // everything.
    if (changed.exchange (false, std::memory_order_acquire))
        read (controls);
}

void EqParameters::read (qm::DynEq::Controls& controls) const noexcept
{
    controls.bypassed = isOn (bypass);
    for (int b = 0; b < qm::DynEq::numBands; ++b)
        read (bands[b], controls.bands[b]);
}

void EqParameters::read (const Band& p, qm::DynEq::BandControls& c) noexcept
{
    c.on = isOn (p.on);
    c.bypassed = isOn (p.bypass);
    // Rounded, not truncated, so that a stored 2.9999 gives 3.
    c.type = (int) std::lround (p.type->load());
    c.freq = p.freq->load();
    c.gainDb = p.gain->load();
    c.q = p.q->load();
    c.dynamic = isOn (p.dynamic);
    c.rangeDb = p.range->load();
    c.thresholdDb = p.threshold->load();
    c.autoThreshold = isOn (p.autoThreshold);
    c.attackMs = p.attack->load();
    c.autoAttack = isOn (p.autoAttack);
    c.releaseMs = p.release->load();
    c.autoRelease = isOn (p.autoRelease);
}
