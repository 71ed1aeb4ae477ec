#pragma once

#include "dsp/Biquad.h"
#include "dsp/Glide.h"
#include "dsp/vector/Cascade.h"
#include "dsp/vector/Levels.h"
#include "dsp/vector/Serial.h"
#include "params/ParamDefaults.h"

#include <array>
#include <atomic>
#include <limits>

// Low Lock's meter history, one entry per 20 ms: written by the audio thread, copied by the editor's
// meter on the message thread. Every value is an atomic of its own, stored and loaded relaxed, so
// a copy taken while an entry is written holds no data race, only an entry half old and half new.
struct LowLockHistory
{
    static constexpr int size = 300;
    static constexpr float floorDb = -120.0f;      // levels of a window in which nothing played
    static constexpr float noReferenceDb = -200.0f; // before a normal note level is established

    using Entries = std::array<std::atomic<float>, size>;

    Entries in;
    Entries out;
    Entries gain;
    Entries ref;
    // The next entry to write. Stored after its entry with release, so that a reader that loads it
    // with acquire before copying finds every entry up to it written.
    std::atomic<int> pos { 0 };

    LowLockHistory() noexcept { clear(); }

    // Every entry as written while nothing plays, so a meter opened before any audio shows silence.
    void clear() noexcept
    {
        for (int i = 0; i < size; ++i)
            store (i, floorDb, floorDb, 0.0f, noReferenceDb);
        pos.store (0, std::memory_order_release);
    }

    // One entry at the write position, which then moves on.
    void push (float inDb, float outDb, float gainDb, float refDb) noexcept
    {
        const int p = pos.load (std::memory_order_relaxed);
        store (p, inDb, outDb, gainDb, refDb);
        pos.store ((p + 1) % size, std::memory_order_release);
    }

private:
    void store (int i, float inDb, float outDb, float gainDb, float refDb) noexcept
    {
        in[(size_t) i].store (inDb, std::memory_order_relaxed);
        out[(size_t) i].store (outDb, std::memory_order_relaxed);
        gain[(size_t) i].store (gainDb, std::memory_order_relaxed);
        ref[(size_t) i].store (refDb, std::memory_order_relaxed);
    }
};

// Evens out the low band (below 150 Hz) note by note against a learnt reference level. Its
// settings move smoothly: the amount and the low band's gain glide sample by sample, and the
// automatic gain and the mixed bands themselves fade in and out.
class LowLock
{
public:
    // Where the low band ends and the rest begins.
    static constexpr double crossoverHz = 150.0;

    struct Controls
    {
        float lockPercent = defaults::lowLock;
        float lowGainDb = defaults::lowGain;
        bool autoGain = defaults::lowAutoGain == 1;
        bool bypassed = defaults::lowLockBypass == 1;
    };

    // Fourth-order Linkwitz-Riley split at 150 Hz: low and high add up to an all-pass copy.
    class Crossover
    {
    public:
        void prepare (double sampleRate);
        void reset();
        bool finite() const noexcept;

        // Both bands of both channels over a stretch; bands (i, values) receives low 0, low 1,
        // high 0 and high 1 of sample i, and is returned. The stretch passes through the sections
        // in front first, in the same pass.
        template <typename Bands>
        Bands split (const float* left, const float* right, int numSamples, Bands bands,
                     vec::ChannelSections inFront = {}) noexcept
        {
            const auto in = [left, right] (int t, float* frame)
            {
                frame[0] = frame[2] = left[t];
                frame[1] = frame[3] = right[t];
            };
            // A channel's section in front serves the lanes of both its bands, which carry the
            // same values from the same state.
            const int first = inFront.count;
            return vec::runSections<4> (
                first + 2, numSamples,
                [this, inFront, first] (int section, int lane) -> qm::Biquad&
                { return section < first ? inFront.at (section, lane % 2) : sections[section - first][lane]; },
                in, bands);
        }

    private:
        qm::Biquad sections[2][4]; // [section][lane]: low 0, low 1, high 0, high 1
    };

    // A new stage starts its meter history afresh.
    explicit LowLock (LowLockHistory& meterHistory) : history (meterHistory) { history.clear(); }

    void prepare (double sampleRate);
    void reset();
    // False once a non-finite value has entered the stage's state.
    bool finite() const noexcept;

    // Per block: the controls' targets, and the start of the block's metering. The first call
    // after prepare or reset starts at them, with no glide.
    void begin (const Controls& controls);

    // Both channels in place. Given sections in front, the signal has yet to pass through them,
    // and they join the crossover's pass, where their recurrences overlap with the crossover's; the
    // result is the same to the bit. Only while the mixed bands replace the signal, as the filtered
    // signal itself is not kept.
    void process (float* left, float* right, int numSamples, vec::ChannelSections inFront = {}) noexcept;

    // Whether this block's output is the crossover's bands mixed back alone, rather than what came
    // in or a fade between the two.
    bool replacesSignal() const noexcept { return splitting.second() && ! splitting.active(); }

    float cutMaxDb() const noexcept { return cutMax; }
    // The automatic gain while it is switched on; 0 dB from the block it is switched off, while
    // what it gave fades out.
    float autoGainDb() const noexcept { return autoGaining.second() ? levels::powerToDb (autoGainRatio) : 0.0f; }

private:
    LowLockHistory& history;
    Crossover crossover;

    // Depend on the sample rate only.
    float detectorCoeff = 0.0f;
    float detectorWeight = 0.0f; // of each channel's power in the mean square
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;
    double autoCoeff = 0.0;
    double secondsPerSample = 0.0;
    double shortReferenceWeight = 0.0;
    double longReferenceWeight = 0.0;
    int windowLength = 1;

    // The settings, on their way to the controls' targets.
    bool startAtSettings = true;
    float appliedLowGainDb = std::numeric_limits<float>::quiet_NaN(); // what lowGain's target follows
    qm::Glide amount;   // the share of a note's excess that is turned down
    qm::Glide lowGain;
    qm::Crossfade autoGaining; // the automatic gain's share
    qm::Crossfade splitting;   // the share of the mixed bands in the output
    bool lockActive = false;   // per block: the amount is above 0 or on its way

    // Detector, reference and gain. The reference and the loudness averages move by a few
    // millionths of their value per sample, which single precision would round away.
    // The passes copy these into locals, so that the compiler keeps them in registers.
    struct Reference
    {
        double level = 0.0;
        double noteTime = 0.0;
    };

    struct Averages
    {
        double in = 0.0;
        double out = 0.0;
    };

    struct Window
    {
        float inPeak = LowLockHistory::floorDb;
        float outPeakPower = 0.0f; // kept as power, so the output level needs no logarithm per sample
        float gainExt = 0.0f;
        int counter = 0;
    };

    float meanSquare = 0.0f; // of the low band, the detector's level
    Reference reference;
    float gain = 0.0f;
    Averages averages;
    float autoGainRatio = 1.0f; // of the low band's power

    // Metering.
    float cutMax = 0.0f;
    Window window;

    // To a new target: at once after prepare or reset, else by a glide or a fade.
    void moveTo (qm::Glide& setting, float target) noexcept;
    void switchTo (qm::Crossfade& way, bool second) noexcept;
    void clearAutoGain() noexcept;

    // One stretch of the block (at most chunks::length samples), pass by pass.
    struct Stretch;
    void settings (Stretch& s) noexcept;
    void detect (const float* left, const float* right, Stretch& s, vec::ChannelSections inFront) noexcept;
    void follow (Stretch& s) noexcept;
    void gainAutomatically (Stretch& s) noexcept;
    void average (Stretch& s) noexcept;
    // The low band's gain is one value for the stretch at rest, and a value per sample while it
    // glides.
    template <typename LowGain>
    void meterAndMix (float* left, float* right, Stretch& s, LowGain lowGains) noexcept;
    template <typename LowGain>
    void meter (const Stretch& s, LowGain lowGains) noexcept;
    void takeDeepestCut (const float* cut, int n) noexcept;
    template <typename LowGain>
    void mix (float* left, float* right, Stretch& s, LowGain lowGains) const noexcept;
    template <typename LowGain>
    static void mixBands (float* left, float* right, const Stretch& s, LowGain lowGains) noexcept;

    template <typename Amount>
    void followWith (Stretch& s, Amount share) noexcept;
    template <bool settled, typename Amount>
    void followStretch (Stretch& s, Amount share) noexcept;
    template <bool settled>
    bool track (Reference& r, float levelDb, float share, float& target) const noexcept;
    double referenceWeight (double noteTime) const noexcept;

    void writeHistory (const Window& w, float referenceDb) noexcept;
};
