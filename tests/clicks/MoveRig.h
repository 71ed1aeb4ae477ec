#pragma once

#include "ClickMeasure.h"
#include "processor/BassProcessor.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

// Plays a bass tone through a fresh processor and changes its settings between blocks, as a host
// applies automation, recording the output for the click yardstick (ClickMeasure.h).
namespace test::clicks
{
// Choices as parameters hold them: by index.
namespace choice
{
inline constexpr float off = 0.0f, on = 1.0f;
inline constexpr float active = 0.0f, bypassed = 1.0f;
inline constexpr float compressorOn = 0.0f, compressorOff = 1.0f;
inline constexpr float internalKey = 0.0f, externalKey = 1.0f;
} // namespace choice

// One change, made on the message thread between two blocks.
struct Step
{
    enum Kind
    {
        parameter, // a parameter to a value in its own units (a choice as its index), as a host sets it
        program,   // a factory preset, chosen as a host chooses a program
        abSwitch,  // the A/B button
        mode,      // the mode parameter, then the mode's settings as the processor's timer applies them
        learnt     // the end of a learn pass, applied as the processor's timer applies it
    };

    Kind kind;
    juce::String id; // the parameter, for `parameter`
    float value;     // the value, program or mode

    std::string describe() const;
};

Step set (const juce::String& id, float value);
Step program (int index);
Step abSwitch();
Step mode (int index);
Step learnt();

enum class Tone
{
    sine,       // the 41.2 Hz tone, steady
    pluckedLine // pluckedLine (ClickMeasure.h)
};

// One row of the table: the settings it starts from and the moves it makes one after the other.
struct Row
{
    std::string name;
    std::vector<Step> setup; // made before the audio starts, after the compressor is switched off
    std::vector<Step> moves;
    Tone tone = Tone::sine;
    double firstMoveSeconds = moveSeconds; // when the first move is made
};

// gtest prints a case's parameter when it fails: the row's name says it.
void PrintTo (const Row& row, std::ostream* out);

// A row that sets `id` to `from` with the rest of `setup`, then moves it to `to` and back.
Row thereAndBack (std::string name, const juce::String& id, float from, float to, std::vector<Step> setup = {});

struct Recording
{
    std::vector<float> left; // the output's left channel from the first sample
    int moveStart;           // where the measured move took effect
};

// One move of the row measured in a recording of its own, at the given rate and block size: the
// row's setup is made before the audio starts, then the row's moves one after the other up to this
// one, as a user makes them while the tone plays (so that a move back finds whatever the move
// there left behind). The sine is at the given phase (peakFor) where the measured
// move takes effect; the plucked line is mid-note there. Fails the running test when a move
// changes no parameter (the learn trigger aside): a move that does nothing measures nothing.
Recording play (const Row& row, size_t move, int phase, double sampleRate, int blockSize);

// `length` samples (whole blocks) of the sine, peaking at `peakAt`, with the compressor off;
// `beforeBlock` is called with each block's first sample before the block is processed.
std::vector<float> playSine (double sampleRate, int blockSize, int length, int peakAt,
                             const std::function<void (BassProcessor&, int)>& beforeBlock);
} // namespace test::clicks
