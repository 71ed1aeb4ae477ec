#pragma once

#include "dsp/vector/Levels.h"
#include "dsp/vector/Chunks.h"
#include "params/ParamDefaults.h"
#include "stages/SideChainKey.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

// One way the compressor turns a key into gains: a style at its switches and settings, with the
// states it keeps (the side chain's high-pass, the detector, the ballistics). The compressor runs
// one, and two side by side while it crossfades from one style, key or on/off to another.
class CompressorCircuit
{
public:
    enum Style { clean = 0, vox, opto, fet };

    struct Controls
    {
        bool on = defaults::compressor == 0;
        Style style = (Style) defaults::style;
        float thresholdDb = defaults::threshold;
        float ratio = defaults::ratio;
        float attackMs = defaults::attack;
        float releaseMs = defaults::release;
        float mixPercent = defaults::mix;
        float sideChainHz = defaults::sideChainHpf;
        // The key comes from outside (the sidechain), not from the signal that the gain falls on.
        bool externalKey = defaults::sideChainKey == 1;
    };

    using Key = SideChainKey::Channels;

    // Where the knee lies and how steep it is, at one threshold and ratio; keyed from outside,
    // Vox's envelope goes no lower than voxFloorDb.
    struct Curve
    {
        float threshold, slope, kneeScale, voxFloorDb;
    };

    // What glides, sample by sample over a stretch: each sample's curve, and the shares of the
    // compressed and the dry signal in its factor.
    struct Gliding
    {
        const Curve* curves;
        const float* wet;
        const float* dry;
    };

    void prepare (double sampleRate) noexcept;
    // The states at rest, as before any audio.
    void reset() noexcept;
    bool finite() const noexcept;

    // Every constant from the controls; the states stay as they are.
    void derive (const Controls& controls) noexcept;
    // The settings of `controls`, with the circuit's own switches (on, style, key).
    void retune (Controls controls) noexcept;

    // What moves once per stretch while the settings glide: the side chain's corner, and the time
    // constants (the attack of a style that hears its own gain stretches with the ratio).
    void setSideChainHz (float hz) noexcept;
    void setTimes (float attackMs, float releaseMs, float ratio) noexcept;

    // The curve at rest, and the curves of a threshold and ratio that glide, sample by sample.
    Curve curve() const noexcept { return restingCurve; }
    void curves (const float* thresholdDb, const float* ratio, Curve* out, int n) const noexcept;

    // A style that takes over the states of another starts its level detector where its own curve
    // gives the reduction under way (or, reducing nothing, no higher than the knee's lower edge):
    // the other style's detector may not have run for a long time, and Vox, which has no
    // ballistics after its detector, would step to the reduction of a stale level.
    void takeOver (const Curve& at) noexcept;

    // A new key: the side chain's low-pass starts on the key's first sample, so that the high-pass
    // starts from silence instead of from what the low-pass held of the other key.
    void startSideChainOn (Key key) noexcept;

    bool on() const noexcept { return isOn; }
    Style style() const noexcept { return styleUsed; }
    bool externalKey() const noexcept { return keyFromOutside; }
    float wet() const noexcept { return wetShare; }
    float dry() const noexcept { return dryShare; }
    float grMax() const noexcept { return state.grMax; }
    void clearGrMax() noexcept { state.grMax = 0.0f; }

    // The factors of a stretch of at most chunks::length samples: keyed by `key` or from a given
    // detector signal, at rest or with what glides.
    void factors (Key key, float* out, int n) noexcept;
    void factors (Key key, const Gliding& gliding, float* out, int n) noexcept;
    void factors (const float* detector, float* out, int n) noexcept;
    void factors (const float* detector, const Gliding& gliding, float* out, int n) noexcept;

    // The detector signal of a stretch of the key.
    void sideChain (Key key, float* detector, int n) noexcept;

private:
    double sampleRate = 48000.0;

    // Constants, derived when the controls change.
    bool isOn = true;
    Style styleUsed = vox;
    bool keyFromOutside = false;
    bool hearsOwnGain = false;
    Curve restingCurve {};
    float kneeWidth = 0.0f;
    float halfKnee = 0.0f;
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;
    float riseCoeff = 0.0f;
    float fallCoeff = 0.0f;
    float rmsCoeff = 0.0f;
    float sideChainCoeff = 0.0f;
    float wetShare = 1.0f;
    float dryShare = 0.0f;

    // State. The per-sample steps work on a local copy of the dynamics, which the compiler can
    // keep in registers across a stretch.
    struct Dynamics
    {
        float meanSquare = 0.0f; // of the detector signal, for the RMS styles
        float envelopeDb = -120.0f;
        float reduction = 0.0f;
        float slow = 0.0f;
        float feedbackGain = 1.0f;
        float grMax = 0.0f;
    };

    // The side chain over a stretch of both channels: a one-pole high-pass per channel, and the
    // larger high-passed channel as the detector signal, sample after sample.
    struct SideChain
    {
        const float* left;
        const float* right;
        float coeff;
        float lowPassLeft, lowPassRight;

        // Starting from 0 keeps a NaN in the left channel out.
        float operator() (int i) noexcept
        {
            lowPassLeft += coeff * (left[i] - lowPassLeft);
            lowPassRight += coeff * (right[i] - lowPassRight);
            return std::max (std::max (0.0f, std::abs (left[i] - lowPassLeft)), std::abs (right[i] - lowPassRight));
        }
    };

    // A detector signal given in advance.
    struct GivenDetector
    {
        const float* values;
        float operator() (int i) const noexcept { return values[i]; }
    };

    // The settings of a stretch at rest: one curve and one mix for every sample.
    struct Standing
    {
        Curve curve;
        float wet, dry;
        const Curve& operator[] (int) const noexcept { return curve; }
    };

    // The settings of a stretch that glides, sample by sample.
    struct PerSample
    {
        Gliding gliding;
        const Curve& operator[] (int i) const noexcept { return gliding.curves[i]; }
    };

    float lowPassLeft = 0.0f, lowPassRight = 0.0f; // the side chain's states
    Dynamics state;

    float coefficient (double seconds) const noexcept;
    SideChain sideChainOver (Key key) const noexcept
    {
        return { key.left, key.right, sideChainCoeff, lowPassLeft, lowPassRight };
    }

    template <typename Settings>
    void keyed (Key key, const Settings& settings, float* out, int n) noexcept;
    template <typename Settings>
    void given (const float* detector, const Settings& settings, float* out, int n) noexcept;

    // The factors of a stretch whose detector signal detect (i) gives, sample after sample. Its
    // state stays in detect.
    template <typename Detect, typename Settings>
    void run (Detect& detect, const Settings& settings, float* out, int length) noexcept;

    template <Style style, typename Detect, typename Settings>
    void openReductions (Detect& detect, const Settings& settings, Dynamics& d, float* reductions,
                         int length) const noexcept;
    template <typename Detect, typename Settings>
    void voxReductions (Detect& detect, const Settings& settings, Dynamics& d, float* reductions,
                        int length) const noexcept;
    template <bool floored, typename Detect, typename Settings>
    void voxEnvelopes (Detect& detect, const Settings& settings, Dynamics& d, float* envelopes,
                       int length) const noexcept;
    template <typename Detect, typename Settings>
    void fetLoopReductions (Detect& detect, const Settings& settings, Dynamics& d, float* reductions,
                            int length) const noexcept;
    template <typename Detect, typename Settings>
    void optoLoopReductions (Detect& detect, const Settings& settings, Dynamics& d, float* reductions,
                            int length) const noexcept;
    template <typename Settings>
    void toFactors (Dynamics& d, const float* reductions, float* factors, int length, const Settings& settings) const noexcept;

    // Turns each value of a stretch with conversion (value, curve): at rest eight at a time on the
    // one curve, while the curve glides sample by sample on each sample's.
    template <typename Settings, typename Conversion>
    static void onCurves (float* values, int n, const Settings& settings, Conversion&& conversion) noexcept
    {
        if constexpr (std::is_same_v<Settings, Standing>)
        {
            const Curve c = settings.curve;
            levels::convert (values, values, n, [&] (auto x) { return conversion (x, c); });
        }
        else
        {
            for (int i = 0; i < n; ++i)
                values[i] = conversion (values[i], settings[i]);
        }
    }

    // The curve at a threshold and ratio, in double precision for the constants at rest and in
    // single precision for each sample of a glide.
    template <typename T>
    Curve curveAt (T thresholdDb, T ratio) const noexcept
    {
        const T r = std::max (ratio, T (1));
        const float slope = (float) (hearsOwnGain ? std::min (r - T (1), T (19)) : T (1) - T (1) / r);
        const float threshold = (float) thresholdDb;
        return { threshold, slope, slope / (2.0f * kneeWidth),
                 keyFromOutside ? threshold - halfKnee : -std::numeric_limits<float>::infinity() };
    }

    template <typename F>
    static F peakDb (F x) noexcept
    {
        return levels::select (x > 1.0e-6f, levels::powerToDb (x * x), F {} - 120.0f);
    }

    // +3 dB reads a sine's RMS as its peak level.
    template <typename F>
    static F rmsLevelDb (F meanSquare) noexcept
    {
        return levels::powerToDb (meanSquare + 1.0e-12f) + 3.0f;
    }

    float nextMeanSquare (Dynamics& d, float det) const noexcept
    {
        d.meanSquare = rmsCoeff * d.meanSquare + (1.0f - rmsCoeff) * det * det;
        return d.meanSquare;
    }

    // None while off; the detectors keep their states.
    float appliedReduction (Dynamics& d) const noexcept
    {
        if (! isOn)
            d.reduction = 0.0f;
        return d.reduction;
    }

    // The gain for a reduction, lane by lane; converted is 10^(-reductionDb / 20).
    template <typename F>
    static F appliedGain (F reductionDb, F converted) noexcept
    {
        return levels::select<F> (reductionDb <= 0.0f, F {} + 1.0f, levels::select<F> (reductionDb < 100.0f, converted, F {}));
    }

    template <typename F>
    static F gainFor (F reductionDb) noexcept
    {
        return appliedGain (reductionDb, levels::dbToGain (-reductionDb));
    }

    // The peak level in dB that FET's detector hears of the key through the gain for a reduction
    // (which is never negative): the reduction comes off the key's level, down to the floor.
    static float heardDb (float levelDb, float reductionDb) noexcept
    {
        return reductionDb < 100.0f ? std::max (levelDb - reductionDb, -120.0f) : -120.0f;
    }

    // Reduction for a level `over` dB above the threshold, with a soft knee; branch-free, so
    // that a stretch of levels goes through it eight at a time.
    template <typename F>
    F knee (F over, const Curve& c) const noexcept
    {
        const F x = over + halfKnee;
        return levels::select (over > halfKnee, over * c.slope, levels::select (over > -halfKnee, c.kneeScale * x * x, F {}));
    }

    // The level above the threshold at which the knee asks for `reduction`; for none, its lower
    // edge.
    float overFor (float reduction, const Curve& c) const noexcept
    {
        if (reduction <= 0.0f || c.slope <= 0.0f)
            return -halfKnee;
        if (reduction >= c.slope * halfKnee)
            return reduction / c.slope;
        return std::sqrt (reduction / c.kneeScale) - halfKnee;
    }

    // The reduction a Clean, Opto or FET detector level asks for.
    template <typename F>
    F reductionTarget (F levelDb, const Curve& c) const noexcept
    {
        return levels::atMost (knee (levelDb - c.threshold, c), 40.0f);
    }

    // Vox smooths the level in decibels and has no further ballistics.
    void voxEnvelope (Dynamics& d, float levelDb) const noexcept
    {
        const float k = levelDb > d.envelopeDb ? attackCoeff : releaseCoeff;
        d.envelopeDb = levelDb + k * (d.envelopeDb - levelDb);
    }

    void follow (Dynamics& d, float target) const noexcept
    {
        const float k = d.reduction < target ? attackCoeff : releaseCoeff;
        d.reduction = target + k * (d.reduction - target);
        d.slow = d.reduction;
    }

    // Two-stage release: a fast fall towards 60 % of a slow state that rises over 0.5 s and
    // falls over at least 0.8 s, so long compression recovers slowly.
    void optoFollow (Dynamics& d, float target) const noexcept
    {
        float next;
        if (target > d.reduction)
        {
            next = target + attackCoeff * (d.reduction - target);
        }
        else
        {
            const float floor = std::min (0.6f * d.slow, d.reduction);
            next = floor + releaseCoeff * (d.reduction - floor);
        }
        d.reduction = std::max (next, 0.0f);
        const float k = d.reduction > d.slow ? riseCoeff : fallCoeff;
        d.slow = d.reduction + k * (d.slow - d.reduction);
    }
};
