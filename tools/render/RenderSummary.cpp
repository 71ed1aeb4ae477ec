/*
 * Measures levels block by block and prints the results of a render as text. A LevelMeter gathers
 * a running peak and sum of squares, and converts them to decibels only when asked, so blocks of
 * different lengths weigh correctly. printSummary reads the finished statistics, while
 * printLearnedSettings reads the processor's current parameters.
 */
#include "RenderSummary.h"

#include "processor/BassProcessor.h"

#include <cmath>
#include <iomanip>
#include <sstream>

namespace
{
// Decibels of silence would be minus infinity; levels at or below this floor print as -120.0,
// which just fills the six columns of dbText.
constexpr float floorDb = -120.0f;

std::string dbText (float db)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision (1) << std::setw (6) << db;
    return text.str();
}

std::string signedDbText (float db)
{
    std::ostringstream text;
    // Rounding to tenths first and then adding positive zero removes a negative zero: -0.04 rounds
    // to -0.0 and prints as "+0.0".
    text << std::fixed << std::setprecision (1) << std::showpos << 0.0f + std::round (db * 10.0f) / 10.0f;
    return text.str();
}

void printLevels (std::ostream& out, const char* name, const LevelMeter& meter)
{
    out << name << " peak " << dbText (meter.peakDb()) << " dBFS   RMS " << dbText (meter.rmsDb()) << " dBFS";
    if (const auto count = meter.nonFiniteSamples(); count > 0)
        out << "   " << count << " non-finite sample" << (count == 1 ? "" : "s")
            << " (NaN or infinite) left out of peak and RMS";
    out << "\n";
}
} // namespace

void LevelMeter::add (const juce::AudioBuffer<float>& block)
{
    for (int c = 0; c < block.getNumChannels(); ++c)
    {
        const auto* data = block.getReadPointer (c);
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            // One infinite or NaN sample would spoil the running sum for good, so such samples are
            // counted and skipped.
            if (! std::isfinite (data[i]))
            {
                ++nonFinite;
                continue;
            }
            peak = std::max (peak, std::abs (data[i]));
            sumOfSquares += (double) data[i] * data[i];
            // Counts samples of all channels together, so RMS averages over channels: a stereo
            // block with 1.0 on the left and 0 on the right gives about 0.707, or -3.0 dB.
            ++samples;
        }
    }
}

float LevelMeter::peakDb() const { return juce::Decibels::gainToDecibels (peak, floorDb); }

float LevelMeter::rmsDb() const
{
    // With no finite samples the guard avoids 0 / 0 and the result is the floor.
    const auto rms = samples > 0 ? std::sqrt (sumOfSquares / (double) samples) : 0.0;
    return juce::Decibels::gainToDecibels ((float) rms, floorDb);
}

void printSummary (std::ostream& out, const RenderStats& stats)
{
    // Audio time over processing time: 60 s rendered in 1.5 s gives 40.0x. Without a measured time
    // it shows 0.0x.
    const auto factor = stats.cpuSeconds > 0.0 ? stats.audioSeconds / stats.cpuSeconds : 0.0;
    printLevels (out, "Input  ", stats.input);
    printLevels (out, "Output ", stats.output);
    out << "Compressor gain reduction, largest " << dbText (stats.compressorMaxDb) << " dB\n"
        << "Low Lock cut, largest              " << dbText (stats.lowLockMaxDb) << " dB\n"
        << "Limiter reduction, largest         " << dbText (stats.limiterMaxDb) << " dB\n";
    if (stats.levelMatchOn)
        out << "Level Match trim, at the end       " << std::setw (6) << signedDbText (stats.levelMatchEndDb) << " dB (from "
            << signedDbText (stats.levelMatchLowestDb) << " to " << signedDbText (stats.levelMatchHighestDb) << " dB)\n";
    else
        out << "Level Match                           off\n";
    out        << std::fixed << std::setprecision (3)
        << "CPU time " << stats.cpuSeconds << " s for " << std::setprecision (2) << stats.audioSeconds
        << " s of audio (" << std::setprecision (1) << factor << "x realtime)\n";
}

void printLearnedSettings (std::ostream& out, BassProcessor& processor)
{
    out << "Learned:";
    for (const auto* id : { ids::threshold, ids::ratio, ids::attack, ids::release })
    {
        auto* parameter = processor.parameters().getParameter (id);
        // getValue returns the 0 to 1 position, so it is converted back to the parameter's own
        // units for printing.
        const auto value = parameter->convertFrom0to1 (parameter->getValue());
        out << " " << id << " " << juce::String (value, 2) << " " << parameter->getLabel();
    }
    out << "\n";
}
