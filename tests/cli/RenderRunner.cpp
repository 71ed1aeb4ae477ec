/*
 * Starts the render binary as a child process and collects one of its output streams with the exit
 * code, and also makes, reads and removes the audio files such runs work on. Tones go through the
 * same writer as arbitrary samples, and writing and reading share one format manager that is
 * filled on first use. A failure to start or to read shows as the default values of the returned
 * struct.
 */
#include "RenderRunner.h"

#include <cmath>

RenderRun runRender (const juce::StringArray& args, Stream captured)
{
    juce::StringArray command { DEEPLINE_RENDER_BINARY };
    command.addArray (args);

    juce::ChildProcess process;
    RenderRun run;
    if (! process.start (command, captured == Stream::err ? juce::ChildProcess::wantStdErr : juce::ChildProcess::wantStdOut))
        return run;
    run.text = process.readAllProcessOutput();
    // The output is drained first: a child that fills its pipe would block, and waiting for it
    // would only run into the two-minute limit.
    process.waitForProcessToFinish (120000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

ScratchFolder::ScratchFolder()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("render-", "", false))
{
    folder.createDirectory();
}

ScratchFolder::~ScratchFolder() { folder.deleteRecursively(); }

namespace
{
juce::AudioFormatManager& formats()
{
    static juce::AudioFormatManager manager;
    if (manager.getNumKnownFormats() == 0)
        manager.registerBasicFormats();
    return manager;
}
} // namespace

void writeTone (const juce::File& file, double sampleRate, int numChannels, int numSamples, float frequency, float levelDb)
{
    juce::AudioBuffer<float> tone (numChannels, numSamples);
    const auto amplitude = juce::Decibels::decibelsToGain (levelDb);
    // Channel c plays (c + 1) times the frequency, so 110 Hz gives 110 Hz and 220 Hz in a stereo
    // file and swapped channels can be told apart.
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            tone.setSample (c, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (c + 1) * i / sampleRate));
    writeAudio (file, sampleRate, tone);
}

void writeAudio (const juce::File& file, double sampleRate, const juce::AudioBuffer<float>& samples, int bitsPerSample)
{
    // An output stream on an existing file appends, so a leftover would keep its old bytes in
    // front of the new ones.
    file.deleteFile();
    auto* format = formats().findFormatForFileExtension (file.getFileExtension());
    jassert (format != nullptr);
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (
        file.createOutputStream().release(), sampleRate, (unsigned int) samples.getNumChannels(), bitsPerSample, {}, 0));
    writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
}

AudioFileContents readAudio (const juce::File& file)
{
    AudioFileContents contents;
    std::unique_ptr<juce::AudioFormatReader> reader (formats().createReaderFor (file));
    if (reader == nullptr)
        return contents;
    contents.sampleRate = reader->sampleRate;
    contents.numChannels = (int) reader->numChannels;
    contents.samples.setSize (contents.numChannels, (int) reader->lengthInSamples);
    reader->read (&contents.samples, 0, (int) reader->lengthInSamples, 0, true, true);
    return contents;
}
