#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Runs deepline-render in a child process; the test's private TMPDIR is inherited.
struct RenderRun
{
    int exitCode = -1;
    juce::String text; // stdout or stderr, whichever was asked for
};

enum class Stream { out, err };

RenderRun runRender (const juce::StringArray& args, Stream captured = Stream::err);

// A folder of its own for one test, removed afterwards.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

private:
    juce::File folder;
};

// A tone file written with the framework's own writers: a sine per channel (different frequencies
// per channel) at the given level.
void writeTone (const juce::File& file, double sampleRate, int numChannels, int numSamples,
                float frequency = 110.0f, float levelDb = -12.0f);

// Samples as they are, into a file of the given depth (32 bits in a WAV file are floats).
void writeAudio (const juce::File& file, double sampleRate, const juce::AudioBuffer<float>& samples,
                 int bitsPerSample = 24);

struct AudioFileContents
{
    double sampleRate = 0.0;
    int numChannels = 0;
    juce::AudioBuffer<float> samples;
};

// Reads a WAV, AIFF or FLAC file whole; numChannels is 0 when it cannot be read.
AudioFileContents readAudio (const juce::File& file);
