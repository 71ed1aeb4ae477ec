/*
 * Makes the recordings that the click tests measure. play and playSine each build a new processor,
 * bring it to its starting settings through setUp, and let record feed the same signal to both
 * channels one block at a time. Changes happen only in the callback that record calls ahead of a
 * block, so they fall on block boundaries. play makes the row's moves there itself, while playSine
 * leaves the changes to its caller.
 */
#include "MoveRig.h"

#include "ParameterChecks.h"

#include <gtest/gtest.h>


namespace test::clicks
{
namespace
{
// Every parameter's value but the learn trigger's, which a finished learn always puts back
// whether it learnt anything or not.
test::Snapshot settingsOf (BassProcessor& p)
{
    auto s = test::snapshot (p);
    s.values.erase (std::remove_if (s.values.begin(), s.values.end(), [] (const auto& v) { return v.first == ids::learn; }),
                    s.values.end());
    return s;
}

// The value is a float for all kinds: program casts it back to an index, while abSwitch and learnt
// ignore it.
void apply (BassProcessor& p, const Step& step)
{
    switch (step.kind)
    {
        case Step::parameter: test::setParam (p, step.id, step.value); break;
        case Step::program: p.setCurrentProgram ((int) step.value); break;
        case Step::abSwitch: p.abSlots().swap(); break;
        // applyModePreset takes no argument, so the parameter has to hold the new mode before the
        // call.
        case Step::mode:
            test::setParam (p, ids::mode, step.value);
            p.applyModePreset();
            break;
        case Step::learnt: p.finishLearn(); break;
    }
}

// A processor with the compressor off, the steps made, prepared to play.
void setUp (BassProcessor& p, const std::vector<Step>& steps, double sampleRate, int blockSize)
{
    // Switched off first, so that a row's own setup can switch it on again.
    test::setParam (p, ids::compressor, choice::compressorOff);
    // The timer's first tick adopts the mode as it stands; later ones apply each change of mode.
    p.applyModePreset();
    for (const auto& step : steps)
    {
        apply (p, step);
        // Run after each step rather than once at the end, so that a step following a mode change
        // can still override what the mode set.
        p.applyModePreset();
    }
    p.prepareToPlay (sampleRate, blockSize);
}

// The signal on both channels, block after block, `beforeBlock` called ahead of each.
template <typename Signal>
std::vector<float> record (BassProcessor& p, Signal&& signal, int blockSize, int length, const std::function<void (int)>& beforeBlock)
{
    std::vector<float> left;
    left.reserve ((size_t) length);
    juce::AudioBuffer<float> buffer (2, blockSize);
    // Runs in whole blocks: a length of 1000 with blocks of 512 would give 1024 samples.
    for (int start = 0; start < length; start += blockSize)
    {
        beforeBlock (start);
        for (int i = 0; i < blockSize; ++i)
        {
            const float v = signal (start + i);
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v);
        }
        // The output replaces the input in the buffer, which is why both channels are refilled for
        // each block.
        test::process (p, buffer);
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }
    return left;
}
} // namespace

std::string Step::describe() const
{
    // Zeros go first, then the point: 0.5 becomes "0.50" and then "0.5", and 100 becomes "100.00",
    // "100." and "100", the point having shielded its own zeros.
    const auto number = juce::String (value, 2).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    switch (kind)
    {
        case parameter: return (id + " -> " + number).toStdString();
        case program: return "program " + number.toStdString();
        case abSwitch: return "A/B switch";
        case mode: return "mode " + number.toStdString();
        case learnt: return "learnt values applied";
    }
    return {};
}

Step set (const juce::String& id, float value) { return { Step::parameter, id, value }; }
Step program (int index) { return { Step::program, {}, (float) index }; }
Step abSwitch() { return { Step::abSwitch, {}, 0.0f }; }
Step mode (int index) { return { Step::mode, {}, (float) index }; }
Step learnt() { return { Step::learnt, {}, 0.0f }; }

void PrintTo (const Row& row, std::ostream* out) { *out << row.name; }

Row thereAndBack (std::string name, const juce::String& id, float from, float to, std::vector<Step> setup)
{
    // Added last so that it overrides the same parameter in the shared setup.
    setup.push_back (set (id, from));
    return { std::move (name), std::move (setup), { set (id, to), set (id, from) } };
}

Recording play (const Row& row, size_t move, int phase, double sampleRate, int blockSize)
{
    BassProcessor p;
    setUp (p, row.setup, sampleRate, blockSize);

    const int at = moveStart (move, row.firstMoveSeconds, sampleRate, blockSize);

    const auto peakAt = peakFor (phase, at, sampleRate);
    const auto signal = [&] (int n)
    {
        return row.tone == Tone::sine ? tone (n, peakAt, sampleRate) : pluckedLine (n, at, sampleRate);
    };
    size_t next = 0;
    const auto makeMoves = [&] (int start)
    {
        // Stops once the measured move is made. The start must match exactly, so moveStart has to
        // return the first sample of a block or the move would never happen.
        if (next > move || start != moveStart (next, row.firstMoveSeconds, sampleRate, blockSize))
            return;
        const auto before = settingsOf (p);
        apply (p, row.moves[next]);
        EXPECT_FALSE (settingsOf (p) == before) << row.moves[next].describe() << " changed nothing";
        ++next;
    };
    return { record (p, signal, blockSize, recordingLength (at, sampleRate, blockSize), makeMoves), at };
}

std::vector<float> playSine (double sampleRate, int blockSize, int length, int peakAt,
                             const std::function<void (BassProcessor&, int)>& beforeBlock)
{
    BassProcessor p;
    setUp (p, {}, sampleRate, blockSize);
    return record (p, [&] (int n) { return tone (n, peakAt, sampleRate); }, blockSize, length,
                   [&] (int start) { beforeBlock (p, start); });
}

} // namespace test::clicks
