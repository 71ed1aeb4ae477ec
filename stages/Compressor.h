#pragma once

#include "dsp/Glide.h"
#include "stages/CompressorCircuit.h"

#include <algorithm>
#include <cmath>

// One gain for both channels, in four styles, with make-up and dry/wet mix. The gain follows a
// detector signal, the larger of the two channels of a key high-passed at the side-chain
// frequency; the key is the signal itself unless another one is given.
//
// Every change of the controls is heard as a move: the threshold, the ratio and the mix's two
// shares glide sample by sample, the side chain's corner and the attack and release glide on log
// scales stretch by stretch, and a change of style, key or on/off crossfades from the circuit that
// ran to the new one. What stands still runs on the constants that the controls give, one circuit
// in the vector passes.
class Compressor
{
public:
    using Style = CompressorCircuit::Style;
    static constexpr Style clean = CompressorCircuit::clean;
    static constexpr Style vox = CompressorCircuit::vox;
    static constexpr Style opto = CompressorCircuit::opto;
    static constexpr Style fet = CompressorCircuit::fet;

    // The style that a `style` choice value names.
    static Style styleOf (float choice) noexcept { return (Style) std::clamp ((int) std::lround (choice), 0, 3); }

    using Controls = CompressorCircuit::Controls;
    using Key = CompressorCircuit::Key;

    void prepare (double sampleRate);
    void reset();

    // False once a non-finite value has entered the stage's state.
    bool finite() const noexcept;

    // The first call after prepare or reset starts at the controls as they are; later ones glide
    // or crossfade to them.
    void begin (const Controls& controls);

    // Both channels in place: the side chain of the key's two channels, the gains, and the gains
    // applied. The compressor hears the internal key (the bass itself) or the external one, as its
    // controls say, and both while it crossfades from one to the other.
    void process (float* left, float* right, Key internal, Key external, int numSamples) noexcept;
    // Keyed by the given channels, whichever key the controls name. They may be the channels
    // themselves.
    void process (float* left, float* right, const float* keyLeft, const float* keyRight, int numSamples) noexcept
    {
        process (left, right, { keyLeft, keyRight }, { keyLeft, keyRight }, numSamples);
    }
    void process (float* left, float* right, int numSamples) noexcept { process (left, right, left, right, numSamples); }

    // The two halves of process, for a detector signal of one's own. sideChain gives the detector
    // signal of a stretch of both channels, at the side chain's corner as it stands; gains turns a
    // detector signal into the factor that every channel is multiplied by at each sample, with
    // what glides. The detectors run also while the compressor is off, so that switching on
    // starts from a settled state.
    void sideChain (const float* left, const float* right, int numSamples, float* detector) noexcept;
    void gains (const float* detector, float* factors, int numSamples) noexcept;

    // The largest reduction of the block, of the circuit heard: while one that is switched off
    // fades out, the meter reads the silence of the new one.
    float grMaxDb() const noexcept { return live.grMax(); }

private:
    // While settings glide or circuits crossfade, the stage works in stretches of this many
    // samples: the side chain's corner and the time constants move once per stretch.
    static constexpr int glideStretch = 16;

    struct Keys
    {
        Key internal, external;
    };

    Controls target;
    bool started = false; // since prepare or reset

    // The circuit heard, and while a change of style, key or on/off crossfades, the one it
    // replaces, on a copy of the states. A switch that comes during a crossfade waits for it to end.
    CompressorCircuit live, fadingOut;
    bool fading = false;
    qm::Crossfade fade;
    // A new key's detector starts on a signal it has not heard, and attacks it from there: the
    // crossfade to it lasts long enough for most of that attack to pass while the circuit that
    // knows its key is still heard.
    static constexpr double keySwitchSeconds = 0.08;
    int switchSteps = 1, keySwitchSteps = 1;

    // Sample by sample: the gain curve and the mix. Stretch by stretch, on log scales: the side
    // chain's corner and the time constants, which step at each stretch to where they stand.
    qm::Glide thresholdDb, ratio, wet, dry;
    qm::FrequencyGlide sideChainHz, attackMs, releaseMs;
    struct PerStretch
    {
        float sideChainHz, attackMs, releaseMs;
    };
    PerStretch stepped {};
    int stretchPhase = 0; // samples into the glide's stretch

    void startAt (const Controls& controls);
    bool moving() const noexcept;
    bool switchesChanged() const noexcept;

    template <typename Source>
    bool stretchFactors (const Source& source, float* out, int n) noexcept;
    template <typename Source>
    void glidingFactors (const Source& source, float* out, int n) noexcept;
    template <typename Source>
    void circuitFactors (CompressorCircuit& circuit, const Source& source, const float* thresholds, const float* ratios,
                         const float* wets, const float* drys, float* out, int n) noexcept;
    template <typename Source>
    void settle (const Source& source) noexcept;
    template <typename Source>
    void switchOver (const Source& source) noexcept;
    bool timesMove() const noexcept;
    void stepStretch() noexcept;
    void follow (CompressorCircuit& circuit, bool cornerMoves, bool timesMoving) noexcept;

    // What a circuit hears of a stretch's source: the key its controls name, or the given
    // detector signal.
    static Key keyOf (const CompressorCircuit& circuit, const Keys& keys) noexcept
    {
        return circuit.externalKey() ? keys.external : keys.internal;
    }
    static const float* keyOf (const CompressorCircuit&, const float* detector) noexcept { return detector; }
    static Keys advanced (const Keys& keys, int n) noexcept
    {
        return { { keys.internal.left + n, keys.internal.right + n }, { keys.external.left + n, keys.external.right + n } };
    }
    static const float* advanced (const float* detector, int n) noexcept { return detector + n; }
    // A key that is the same either way (a key given for both) keeps its side chain's states.
    static void startSideChain (CompressorCircuit& circuit, const Keys& keys) noexcept
    {
        if (keys.internal.left != keys.external.left || keys.internal.right != keys.external.right)
            circuit.startSideChainOn (keyOf (circuit, keys));
    }
    static void startSideChain (CompressorCircuit&, const float*) noexcept {}
};
