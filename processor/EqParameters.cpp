#include "processor/EqParameters.h"

#include "params/ParamIds.h"
#include "params/RawValues.h"

#include <cmath>

using qm::params::isOn;

EqParameters::EqParameters (juce::AudioProcessorValueTreeState& tree)
    : bypass (tree.getRawParameterValue (juce::String (ids::eqPrefix) + ids::eqBypassSuffix))
{
    namespace field = ids::band;
    for (int b = 0; b < qm::DynEq::numBands; ++b)
    {
        const auto raw = [&] (const char* name) { return tree.getRawParameterValue (qm::FreeEq::pid (b, name, ids::eqPrefix)); };
        bands[b] = { raw (field::on), raw (field::frequency), raw (field::gain), raw (field::q), raw (field::bypass),
                     raw (field::type), raw (field::dynamic), raw (field::range), raw (field::threshold),
                     raw (field::autoThreshold), raw (field::attack), raw (field::release), raw (field::autoRelease),
                     raw (field::autoAttack) };
    }
}

qm::DynEq::Controls EqParameters::read() const noexcept
{
    qm::DynEq::Controls controls;
    read (controls);
    return controls;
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
