#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>

// Opens a WAV, AIFF or FLAC file with one or two channels. Throws RenderFailure with the reason
// (missing, not audio of these formats, unusable channel count or rate).
std::unique_ptr<juce::AudioFormatReader> openInput (const juce::File& file);

// Opens the sidechain's file as openInput does; it must also be at the input's sample rate.
std::unique_ptr<juce::AudioFormatReader> openKey (const juce::File& file, double inputSampleRate);

// Throws RenderFailure unless an audio file can be written there: a supported extension and an
// existing folder. Called before any work so that a bad output path costs nothing.
void checkOutputTarget (const juce::File& file);

// A file written under a temporary name in the target's folder and renamed over the target only
// by commit(). Without commit() (a failure, an exception) the temporary file is removed and the
// target keeps its bytes.
class PendingFile
{
public:
    explicit PendingFile (const juce::File& target);
    ~PendingFile();

    const juce::File& temporary() const noexcept { return temp; }
    void commit();

private:
    juce::File target;
    juce::File temp;
    bool committed = false;

    JUCE_DECLARE_NON_COPYABLE (PendingFile)
};

// A 24-bit writer on the pending file, in the format that the target's extension names.
std::unique_ptr<juce::AudioFormatWriter> createWriter (const PendingFile& file, const juce::File& target,
                                                       double sampleRate, int numChannels);

// Writes a whole file through a PendingFile; throws RenderFailure if writing fails.
void writeFileSafely (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write);
void writeAudioFile (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate);
