/*
 * Opens audio files for reading and writes new ones so that a failed write leaves an earlier file
 * untouched. Reading goes through one shared format list and one set of checks, and a refusal is
 * thrown as RenderFailure with a message for the user. Writing goes to a PendingFile: a stream or
 * writer fills the temporary file, is destroyed to finish it, and then commit() renames it over
 * the target. That order matters, because a rename before the writer is gone would publish an
 * unfinished file.
 */
#include "AudioFiles.h"
#include "RenderFailure.h"

#include <cstdio>
#include <unistd.h>

namespace
{
constexpr int bitsPerSample = 24;

std::string pathOf (const juce::File& file) { return file.getFullPathName().toStdString(); }

juce::AudioFormatManager& formats()
{
    // Only the three formats the tool promises; the framework's basic set would also open Ogg.
    static juce::AudioFormatManager manager;
    // The manager is static, so the formats are registered on the first call and later calls find
    // them in place.
    if (manager.getNumKnownFormats() == 0)
    {
        manager.registerFormat (new juce::WavAudioFormat(), true);
        manager.registerFormat (new juce::AiffAudioFormat(), false);
        manager.registerFormat (new juce::FlacAudioFormat(), false);
    }
    return manager;
}

// Goes by the file's name, not its contents, so it also works for a target that does not exist
// yet. Null means that no registered format takes the extension.
juce::AudioFormat* formatForExtension (const juce::File& file)
{
    for (auto* format : formats())
        if (format->canHandleFile (file))
            return format;
    return nullptr;
}

std::unique_ptr<juce::AudioFormatReader> openAudio (const juce::File& file, const std::string& role)
{
    if (! file.existsAsFile())
        throw RenderFailure (role + " file not found: " + pathOf (file));

    std::unique_ptr<juce::AudioFormatReader> reader (formats().createReaderFor (file));
    if (reader == nullptr)
        throw RenderFailure ("cannot read " + pathOf (file) + ": not a WAV, AIFF or FLAC audio file");
    if (reader->numChannels < 1 || reader->numChannels > 2)
        throw RenderFailure (pathOf (file) + " has " + std::to_string (reader->numChannels)
                             + " channels; only mono and stereo are supported");
    // Written as a negated range so that a NaN rate, which fails both comparisons, is refused too.
    if (! (reader->sampleRate >= 8000.0 && reader->sampleRate <= 768000.0))
        throw RenderFailure (pathOf (file) + " has an unusable sample rate");
    return reader;
}
} // namespace

std::unique_ptr<juce::AudioFormatReader> openInput (const juce::File& file)
{
    return openAudio (file, "input");
}

std::unique_ptr<juce::AudioFormatReader> openKey (const juce::File& file, double inputSampleRate)
{
    auto reader = openAudio (file, "key");
    // Compared exactly, with no resampling: a 44100 Hz key against a 48000 Hz input throws.
    if (reader->sampleRate != inputSampleRate)
        throw RenderFailure ("key file " + pathOf (file) + " is at " + juce::String (reader->sampleRate).toStdString()
                             + " Hz, the input at " + juce::String (inputSampleRate).toStdString() + " Hz; they must match");
    return reader;
}

void checkOutputTarget (const juce::File& file)
{
    if (formatForExtension (file) == nullptr)
        throw RenderFailure ("cannot write " + pathOf (file) + ": use a .wav, .aif, .aiff or .flac name");
    if (! file.getParentDirectory().isDirectory())
        throw RenderFailure ("cannot write " + pathOf (file) + ": its folder does not exist");
    if (file.isDirectory())
        throw RenderFailure ("cannot write " + pathOf (file) + ": it is a folder");
}

// The temporary file sits beside the target because rename() cannot cross file systems. The
// process id keeps two running processes apart: out.wav in process 4321 is written as
// .out.wav.partial-4321.
PendingFile::PendingFile (const juce::File& targetFile)
    : target (targetFile),
      temp (targetFile.getSiblingFile ("." + targetFile.getFileName() + ".partial-" + juce::String ((int) getpid())))
{
    temp.deleteFile(); // a stale leftover would otherwise be appended to
}

PendingFile::~PendingFile()
{
    if (! committed)
        temp.deleteFile();
}

// If the rename fails, committed stays false and the destructor still removes the temporary file.
void PendingFile::commit()
{
    // rename() replaces the target in one step: readers see the old file or the new one, never a mix.
    if (std::rename (temp.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        throw RenderFailure ("cannot move the finished file to " + pathOf (target));
    committed = true;
}

std::unique_ptr<juce::AudioFormatWriter> createWriter (const PendingFile& file, const juce::File& target,
                                                       double sampleRate, int numChannels)
{
    // The format comes from the target's name, as the temporary name ends in .partial- and a
    // number, which is no audio extension.
    auto* format = formatForExtension (target);
    auto stream = file.temporary().createOutputStream();
    if (format == nullptr || stream == nullptr)
        throw RenderFailure ("cannot write " + pathOf (target));

    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, bitsPerSample, {}, 0));
    // A null writer has not taken the stream, so the unique_ptr still deletes it when this throws.
    if (writer == nullptr)
        throw RenderFailure ("cannot write " + pathOf (target) + " at " + juce::String (sampleRate).toStdString() + " Hz");
    stream.release(); // the writer owns the stream now
    return writer;
}

void writeFileSafely (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write)
{
    PendingFile pending (target);
    {
        // The stream's scope ends before commit(), so the file is closed when it is renamed. The
        // flush comes before the status check to bring out errors in bytes that were still
        // buffered.
        auto stream = pending.temporary().createOutputStream();
        if (stream == nullptr || ! write (*stream) || (stream->flush(), stream->getStatus().failed()))
            throw RenderFailure ("cannot write " + pathOf (target));
    }
    pending.commit();
}

void writeAudioFile (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    checkOutputTarget (target);
    PendingFile pending (target);
    {
        // Destroying the writer completes the file, so this scope must close before commit().
        auto writer = createWriter (pending, target, sampleRate, audio.getNumChannels());
        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
            throw RenderFailure ("cannot write " + pathOf (target));
    }
    pending.commit();
}
