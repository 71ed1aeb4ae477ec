#include "stages/Compressor.h"

#include "dsp/vector/Lanes.h"

namespace
{
bool sameControls (const Compressor::Controls& a, const Compressor::Controls& b)
{
    return a.on == b.on && a.style == b.style && a.thresholdDb == b.thresholdDb && a.ratio == b.ratio
        && a.attackMs == b.attackMs && a.releaseMs == b.releaseMs && a.mixPercent == b.mixPercent
        && a.sideChainHz == b.sideChainHz && a.externalKey == b.externalKey;
}
} // namespace

void Compressor::prepare (double sampleRate)
{
    live.prepare (sampleRate);
    fadingOut.prepare (sampleRate);
    const int gainSteps = qm::glides::steps (qm::glides::gainSeconds, sampleRate);
    for (auto* glide : { &thresholdDb, &ratio, &wet, &dry })
        glide->setLength (gainSteps);
    const int stretchSteps = qm::glides::steps (qm::glides::frequencySeconds, sampleRate / glideStretch);
    for (auto* glide : { &sideChainHz, &attackMs, &releaseMs })
        glide->setLength (stretchSteps);
    switchSteps = qm::glides::steps (qm::glides::switchSeconds, sampleRate);
    keySwitchSteps = qm::glides::steps (keySwitchSeconds, sampleRate);
    reset();
}

void Compressor::reset()
{
    live.reset();
    fadingOut.reset();
    fading = false;
    started = false;
}

bool Compressor::finite() const noexcept
{
    return live.finite() && (! fading || fadingOut.finite());
}

void Compressor::begin (const Controls& controls)
{
    live.clearGrMax();

    if (! started)
    {
        startAt (controls);
        return;
    }
    if (sameControls (controls, target))
        return;

    // The settings go to both circuits at once; the switches wait for the next stretch.
    target = controls;
    live.retune (target);
    thresholdDb.glideTo (target.thresholdDb);
    ratio.glideTo (target.ratio);
    wet.glideTo (live.wet());
    dry.glideTo (live.dry());
    sideChainHz.glideTo (target.sideChainHz);
    attackMs.glideTo (target.attackMs);
    releaseMs.glideTo (target.releaseMs);
    follow (live, sideChainHz.moving(), timesMove());
    if (fading)
    {
        fadingOut.retune (target);
        follow (fadingOut, sideChainHz.moving(), timesMove());
    }
}

void Compressor::startAt (const Controls& controls)
{
    target = controls;
    started = true;
    live.derive (target);
    fading = false;
    thresholdDb.jumpTo (target.thresholdDb);
    ratio.jumpTo (target.ratio);
    wet.jumpTo (live.wet());
    dry.jumpTo (live.dry());
    sideChainHz.jumpTo (target.sideChainHz);
    attackMs.jumpTo (target.attackMs);
    releaseMs.jumpTo (target.releaseMs);
    stepped = { target.sideChainHz, target.attackMs, target.releaseMs };
    stretchPhase = 0;
}

bool Compressor::moving() const noexcept
{
    return fading || thresholdDb.moving() || wet.moving() || dry.moving() || sideChainHz.moving() || timesMove();
}

// The ratio stretches the attack of a style that hears its own gain.
bool Compressor::timesMove() const noexcept
{
    return attackMs.moving() || releaseMs.moving() || ratio.moving();
}

bool Compressor::switchesChanged() const noexcept
{
    return target.on != live.on() || target.style != live.style() || target.externalKey != live.externalKey();
}

void Compressor::process (float* left, float* right, Key internal, Key external, int numSamples) noexcept
{
    chunks::forEach (numSamples, [&] (int from, int length)
    {
        float factors[chunks::length];
        if (! stretchFactors (advanced (Keys { internal, external }, from), factors, length))
            return;
        float* const l = left + from;
        float* const r = right + from;
        vec::wide ([&]
        {
            for (int i = 0; i < length; ++i)
            {
                l[i] *= factors[i];
                r[i] *= factors[i];
            }
        });
    });
}

void Compressor::sideChain (const float* left, const float* right, int numSamples, float* detector) noexcept
{
    live.sideChain ({ left, right }, detector, numSamples);
}

void Compressor::gains (const float* detector, float* out, int numSamples) noexcept
{
    chunks::forEach (numSamples, [&] (int from, int length) { stretchFactors (detector + from, out + from, length); });
}

// The factors of a stretch of at most chunks::length samples, and whether they may differ from 1.
// At rest one circuit runs on its constants; while anything moves, the stretch goes in short
// stretches with what glides.
template <typename Source>
bool Compressor::stretchFactors (const Source& source, float* out, int n) noexcept
{
    settle (source);
    if (! moving())
    {
        live.factors (keyOf (live, source), out, n);
        return live.on();
    }

    for (int done = 0; done < n;)
    {
        const int length = std::min (n - done, glideStretch - stretchPhase);
        glidingFactors (advanced (source, done), out + done, length);
        done += length;
        if (done < n)
            settle (advanced (source, done));
    }
    // Arrived: the constants again, exactly those of the controls.
    if (! moving())
    {
        live.retune (target);
        stretchPhase = 0;
    }
    return true;
}

// A short stretch, within one of the glide's stretches: the circuit heard, and the one it replaces
// while they crossfade, on the settings of each sample.
template <typename Source>
void Compressor::glidingFactors (const Source& source, float* out, int n) noexcept
{
    if (stretchPhase == 0)
        stepStretch();
    stretchPhase = (stretchPhase + n) % glideStretch;

    float thresholds[glideStretch], ratios[glideStretch], wets[glideStretch], drys[glideStretch];
    const bool curveMoves = thresholdDb.moving() || ratio.moving();
    thresholdDb.run (thresholds, n);
    ratio.run (ratios, n);
    wet.run (wets, n);
    dry.run (drys, n);
    circuitFactors (live, source, curveMoves ? thresholds : nullptr, ratios, wets, drys, out, n);
    if (! fading)
        return;

    float replaced[glideStretch], shares[glideStretch];
    circuitFactors (fadingOut, source, curveMoves ? thresholds : nullptr, ratios, wets, drys, replaced, n);
    fade.shares (shares, n);
    qm::Crossfade::mix (replaced, out, shares, n);
    std::copy_n (replaced, n, out);
}

// A circuit's factors on the settings of each sample; thresholds is null while the curve stands.
template <typename Source>
void Compressor::circuitFactors (CompressorCircuit& circuit, const Source& source, const float* thresholds,
                                 const float* ratios, const float* wets, const float* drys, float* out, int n) noexcept
{
    CompressorCircuit::Curve curves[glideStretch];
    if (thresholds != nullptr)
        circuit.curves (thresholds, ratios, curves, n);
    else
        std::fill_n (curves, n, circuit.curve());
    circuit.factors (keyOf (circuit, source), { curves, wets, drys }, out, n);
}

// Ends a crossfade that has arrived, and starts the one that a change of switches asks for.
template <typename Source>
void Compressor::settle (const Source& source) noexcept
{
    if (fading && ! fade.active())
        fading = false;
    if (! fading && switchesChanged())
        switchOver (source);
}

// The circuit heard goes on with the states as they are and the new switches; the one it
// replaces runs on a copy of them until the crossfade is over. Switched off before and after, the
// change is not heard and needs no crossfade.
template <typename Source>
void Compressor::switchOver (const Source& source) noexcept
{
    const bool newStyle = target.style != live.style();
    const bool newKey = target.externalKey != live.externalKey();
    if (live.on() || target.on)
    {
        fadingOut = live;
        fading = true;
        fade.setLength (newKey ? keySwitchSteps : switchSteps);
        fade.jumpTo (false);
        fade.fadeTo (true);
    }
    live.derive (target);
    follow (live, sideChainHz.moving(), timesMove());
    if (newStyle)
    {
        const float thresholdNow = thresholdDb.value(), ratioNow = ratio.value();
        CompressorCircuit::Curve now;
        live.curves (&thresholdNow, &ratioNow, &now, 1);
        live.takeOver (now);
    }
    if (newKey)
        startSideChain (live, source);
}

// Once per glide stretch: the side chain's corner and the time constants one step on.
void Compressor::stepStretch() noexcept
{
    const bool cornerMoves = sideChainHz.moving(), timesMoving = timesMove();
    if (cornerMoves)
        stepped.sideChainHz = sideChainHz.next();
    if (attackMs.moving())
        stepped.attackMs = attackMs.next();
    if (releaseMs.moving())
        stepped.releaseMs = releaseMs.next();
    follow (live, cornerMoves, timesMoving);
    if (fading)
        follow (fadingOut, cornerMoves, timesMoving);
}

// A circuit's constants that move per stretch, where they stand.
void Compressor::follow (CompressorCircuit& circuit, bool cornerMoves, bool timesMoving) noexcept
{
    if (cornerMoves)
        circuit.setSideChainHz (stepped.sideChainHz);
    if (timesMoving)
        circuit.setTimes (stepped.attackMs, stepped.releaseMs, ratio.value());
}
