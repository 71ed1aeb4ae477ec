/*
 * Runs the render command on audio files in a scratch folder and checks what it leaves behind: the
 * output audio, the saved state and the printed summary. The parameterised test sends several file
 * formats and block sizes through one path, and the fixture tests take up single options and edge
 * cases. Tests write their input first, unless the demo makes it, and assert the exit code before
 * they read any result. Saved states are compared as bytes or decoded to XML, which shows the
 * parameter values a run ended with.
 */
#include "RenderRunner.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
struct RoundTripCase
{
    // Becomes the suffix of the test's name, so it must be unique and hold only characters
    // GoogleTest accepts there.
    const char* name;
    // With its dot; used for both input and output, so a case stays within one file format.
    const char* extension;
    double sampleRate;
    int numChannels;
    int numSamples;
    // Command line words in order, a flag and its value as separate entries.
    std::vector<const char*> options;
};

// GoogleTest builds a new fixture for each case, so the folder holds that case's files alone and
// they can be counted.
class RenderRoundTrip : public testing::TestWithParam<RoundTripCase>
{
protected:
    ScratchFolder scratch;
};

TEST_P (RenderRoundTrip, OutputKeepsLengthChannelsAndRate)
{
    const auto& c = GetParam();
    const auto input = scratch.file (juce::String ("in") + c.extension);
    const auto output = scratch.file (juce::String ("out") + c.extension);
    writeTone (input, c.sampleRate, c.numChannels, c.numSamples);

    juce::StringArray args { input.getFullPathName(), "--out", output.getFullPathName() };
    for (const auto* option : c.options)
        args.add (option);
    const auto run = runRender (args);
    ASSERT_EQ (run.exitCode, 0) << run.text;

    const auto rendered = readAudio (output);
    EXPECT_EQ (rendered.numChannels, c.numChannels);
    EXPECT_EQ (rendered.sampleRate, c.sampleRate);
    // The short last block must not be padded: 30001 samples in blocks of 100 end with a block of
    // one sample, and a padded render would have 30100.
    EXPECT_EQ (rendered.samples.getNumSamples(), c.numSamples);
    // Nothing but the input and the output is left in the folder: the temporary file was renamed.
    EXPECT_EQ (output.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
}

// Lengths that are not multiples of the block size, so the last block is a short one.
INSTANTIATE_TEST_SUITE_P (
    Formats, RenderRoundTrip,
    testing::Values (RoundTripCase { "WavStereoDefaults", ".wav", 48000.0, 2, 24037, {} },
                     RoundTripCase { "WavMonoWithSettings", ".wav", 44100.0, 1, 30001,
                                     { "--set", "thr=-30", "--set", "style=FET", "--set", "ratio=8", "--block", "100" } },
                     RoundTripCase { "FlacStereoParallelMode", ".flac", 96000.0, 2, 50000,
                                     { "--set", "mode=Parallel", "--set", "drive=40", "--block", "4096" } },
                     RoundTripCase { "AiffMonoOneSampleBlocks", ".aiff", 22050.0, 1, 11111, { "--block", "1" } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

class RenderFiles : public testing::Test
{
protected:
    // Declared before the files because their initialisers call it, and members are initialised in
    // order of declaration.
    ScratchFolder scratch;
    juce::File input = scratch.file ("in.wav");
    juce::File output = scratch.file ("out.wav");
};

TEST_F (RenderFiles, BypassWritesTheInputSamplesUnchanged)
{
    writeTone (input, 48000.0, 2, 10007);
    const auto run = runRender ({ input.getFullPathName(), "--out", output.getFullPathName(), "--set", "bypass=Bypass", "--block", "100" });
    ASSERT_EQ (run.exitCode, 0) << run.text;

    // The reference is the input as read back from disk, so any rounding done when it was written
    // does not count as a difference.
    const auto original = readAudio (input);
    const auto rendered = readAudio (output);
    ASSERT_EQ (rendered.samples.getNumSamples(), original.samples.getNumSamples());
    // Counted rather than checked one by one, so a failure reports a single number instead of a
    // message per sample.
    int differing = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < original.samples.getNumSamples(); ++i)
            differing += rendered.samples.getSample (c, i) != original.samples.getSample (c, i) ? 1 : 0;
    EXPECT_EQ (differing, 0);
}

TEST_F (RenderFiles, SuccessReplacesAnExistingOutput)
{
    writeTone (input, 48000.0, 1, 4800);
    // Text is not audio, so reading 4800 samples back shows that the old file was replaced.
    output.replaceWithText ("old contents");
    ASSERT_EQ (runRender ({ input.getFullPathName(), "--out", output.getFullPathName() }).exitCode, 0);
    EXPECT_EQ (readAudio (output).samples.getNumSamples(), 4800);
}

TEST_F (RenderFiles, RestoredStateIsTheSavedOne)
{
    writeTone (input, 48000.0, 2, 4800);
    const auto first = scratch.file ("first.state");
    const auto second = scratch.file ("second.state");
    const auto defaults = scratch.file ("defaults.state");

    // The first run saves a number and a choice given by name. The second loads that state with no
    // --set of its own, so whatever it saves can only have come from the file.
    ASSERT_EQ (runRender ({ input.getFullPathName(), "--out", output.getFullPathName(), "--set", "thr=-33.3",
                            "--set", "fq3t=Air", "--save-state", first.getFullPathName() }).exitCode, 0);
    ASSERT_EQ (runRender ({ input.getFullPathName(), "--out", output.getFullPathName(), "--state", first.getFullPathName(),
                            "--save-state", second.getFullPathName() }).exitCode, 0);
    // A run at the defaults guards the comparison: if --set did nothing, the first two states
    // would still match each other.
    ASSERT_EQ (runRender ({ input.getFullPathName(), "--out", output.getFullPathName(),
                            "--save-state", defaults.getFullPathName() }).exitCode, 0);

    juce::MemoryBlock a, b, d;
    ASSERT_TRUE (first.loadFileAsData (a) && second.loadFileAsData (b) && defaults.loadFileAsData (d));
    EXPECT_EQ (a, b);
    EXPECT_NE (a, d); // the settings did reach the saved state
}

// A factory preset by name, in any letter case, with the --set values applied over it.
TEST_F (RenderFiles, APresetComesBeforeTheSetValues)
{
    writeTone (input, 48000.0, 2, 4800);
    const auto state = scratch.file ("preset.state");
    ASSERT_EQ (runRender ({ input.getFullPathName(), "--out", output.getFullPathName(), "--preset", "slap CONTROL",
                            "--set", "ratio=7", "--save-state", state.getFullPathName() }).exitCode, 0);

    juce::MemoryBlock saved;
    ASSERT_TRUE (state.loadFileAsData (saved));
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    // Parameters are child elements found by their id attribute. The child is dereferenced
    // unchecked, so the id must be in the state.
    const auto value = [&xml] (const char* id) { return xml->getChildByAttribute ("id", id)->getDoubleAttribute ("value"); };
    // The preset's index is an attribute of the root element, not a parameter.
    EXPECT_EQ (xml->getIntAttribute ("program"), 4);
    EXPECT_DOUBLE_EQ (value ("ratio"), 7.0) << "the --set value wins";
    EXPECT_DOUBLE_EQ (value ("att"), 0.5) << "the preset's attack, not its mode's";
    EXPECT_DOUBLE_EQ (value ("lock"), 60.0);
}

TEST_F (RenderFiles, DemoWritesItsInputAndOutputAndASummary)
{
    const auto demoOut = scratch.file ("demo-out.wav");
    const auto run = runRender ({ "--demo", "--out", demoOut.getFullPathName() }, Stream::out);
    ASSERT_EQ (run.exitCode, 0);

    // The command line names only the output; the run itself puts demo-in.wav in the same folder.
    const auto demoIn = readAudio (scratch.file ("demo-in.wav"));
    EXPECT_EQ (demoIn.sampleRate, 48000.0);
    EXPECT_EQ (demoIn.samples.getNumSamples(), 20 * 48000);
    // The loud accents are written at -1.5 dBFS; the quieter notes are far below.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (demoIn.samples.getMagnitude (0, demoIn.samples.getNumSamples())), -1.5f, 0.1f);
    EXPECT_EQ (readAudio (demoOut).samples.getNumSamples(), 20 * 48000);

    // Only the labels are looked for, since a figure such as the speed differs from run to run.
    // The spacing inside a label is part of the match.
    for (const auto* line : { "Input   peak", "Output  peak", "Compressor gain reduction", "Low Lock cut", "Limiter reduction", "Level Match",
                              "realtime" })
        EXPECT_TRUE (run.text.contains (line)) << line << " missing from:\n" << run.text;
}

// "--set match=On" renders as loud as the input once the trim has settled, and the summary gives the
// trim it ended on: the level the chain adds without it, taken off.
TEST_F (RenderFiles, LevelMatchOnPrintsTheTrimItApplied)
{
    constexpr int rate = 48000;
    // Eight seconds of tone, of which only the last two are measured, leaving the trim six seconds
    // to settle.
    writeTone (input, rate, 2, 8 * rate, 110.0f, -20.0f);
    const auto plain = scratch.file ("plain.wav");
    const auto unmatched = runRender ({ input.getFullPathName(), "--out", plain.getFullPathName() }, Stream::out);
    const auto matched = runRender ({ input.getFullPathName(), "--out", output.getFullPathName(), "--set", "match=On" }, Stream::out);
    ASSERT_EQ (unmatched.exitCode, 0);
    ASSERT_EQ (matched.exitCode, 0);
    EXPECT_TRUE (unmatched.text.contains ("Level Match                           off")) << unmatched.text;

    const auto line = matched.text.fromFirstOccurrenceOf ("Level Match trim, at the end", false, false).upToFirstOccurrenceOf ("\n", false, false);
    // Asserted before the number is read, because getFloatValue gives 0 for text without one,
    // which would look like a trim of 0 dB.
    ASSERT_TRUE (line.contains (" dB (from ")) << matched.text;
    const float endDb = line.getFloatValue();
    const auto lastSeconds = [] (const juce::File& file)
    {
        const auto audio = readAudio (file);
        return juce::Decibels::gainToDecibels (audio.samples.getRMSLevel (0, 6 * rate, 2 * rate));
    };
    const auto in = readAudio (input);
    const float inDb = juce::Decibels::gainToDecibels (in.samples.getRMSLevel (0, 6 * rate, 2 * rate));
    // Measured on the render without matching: if the chain adds 3 dB, the printed trim has to be
    // -3 dB within 0.2.
    const float addedDb = lastSeconds (plain) - inDb;
    // With a chain that left the level alone, a trim stuck at 0 dB would pass the checks below.
    ASSERT_GT (std::abs (addedDb), 1.0f) << "the chain changes the tone's level";
    EXPECT_NEAR (endDb, -addedDb, 0.2f) << matched.text;
    EXPECT_NEAR (lastSeconds (output), inDb, 0.2f);
}

TEST_F (RenderFiles, NonFiniteInputIsCountedAndTheBassComesBackAfterIt)
{
    // A stereo 55 Hz sine with a run of NaNs at 0.25 s and one infinite sample at 1 s.
    constexpr double rate = 48000.0;
    juce::AudioBuffer<float> samples (2, 4 * (int) rate);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < samples.getNumSamples(); ++i)
            samples.setSample (c, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 55.0 * i / rate));
    for (int i = 12000; i < 12032; ++i)
        for (int c = 0; c < 2; ++c)
            samples.setSample (c, i, std::numeric_limits<float>::quiet_NaN());
    samples.setSample (0, 48000, std::numeric_limits<float>::infinity());
    // The file has to hold floating-point samples for the NaNs and the infinity to reach the
    // renderer; integer samples have no such values.
    writeAudio (input, rate, samples, 32);

    const auto run = runRender ({ input.getFullPathName(), "--out", output.getFullPathName() }, Stream::out);
    ASSERT_EQ (run.exitCode, 0);

    const auto inputLine = run.text.fromFirstOccurrenceOf ("Input", false, false).upToFirstOccurrenceOf ("\n", false, false);
    // 32 NaN samples in each of two channels make 64, and the infinity, in the left channel only,
    // makes 65.
    EXPECT_TRUE (inputLine.contains ("65 non-finite samples")) << run.text;
    // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt (2) = 0.354, about -9.0 dB. The few samples
    // left out hardly move it.
    EXPECT_NEAR (inputLine.fromFirstOccurrenceOf ("RMS", false, false).getFloatValue(), -9.0f, 0.2f)
        << "the RMS of the finite samples, not the floor: " << run.text;

    const auto rendered = readAudio (output);
    ASSERT_EQ (rendered.samples.getNumSamples(), samples.getNumSamples());
    // From 3 s to 4 s, two seconds after the infinite sample. A filter or envelope still stuck on
    // a non-finite value would fail the level check, which allows the chain about 3 dB below the
    // input's -9 dB.
    const auto lastSecond = rendered.samples.getRMSLevel (0, 3 * (int) rate, (int) rate);
    EXPECT_GT (juce::Decibels::gainToDecibels (lastSecond), -12.0f) << "the bass is heard again";
}

TEST_F (RenderFiles, LearnOnInputShorterThanThePassChangesNothing)
{
    // Two seconds of input end before the learn pass is complete; the render must still succeed
    // and keep its full length.
    writeTone (input, 48000.0, 2, 48000 * 2);
    const auto run = runRender ({ input.getFullPathName(), "--out", output.getFullPathName(), "--learn" }, Stream::out);
    ASSERT_EQ (run.exitCode, 0);
    EXPECT_TRUE (run.text.contains ("settings unchanged")) << run.text;
    EXPECT_EQ (readAudio (output).samples.getNumSamples(), 48000 * 2);
}

TEST_F (RenderFiles, LearnAppliesWhatItPrintsAndRendersWithIt)
{
    // A steady -12 dBFS tone: the analysis finds no onsets (attack falls back to 30 ms, capped at
    // 25; release to min (360, 300)) and a threshold 8 dB under the level's 95th percentile, well
    // away from the default -18.
    writeTone (input, 48000.0, 1, 48000 * 7, 220.0f, -12.0f);
    const auto state = scratch.file ("learned.state");
    const auto run = runRender ({ input.getFullPathName(), "--out", output.getFullPathName(), "--learn",
                                  "--set", "lockbyp=Bypass", "--save-state", state.getFullPathName() }, Stream::out);
    ASSERT_EQ (run.exitCode, 0);
    EXPECT_EQ (readAudio (output).samples.getNumSamples(), 48000 * 7);

    const auto line = run.text.fromFirstOccurrenceOf ("Learned:", false, false).upToFirstOccurrenceOf ("\n", false, false);
    const auto printed = juce::StringArray::fromTokens (line.trim(), " ", "");
    // Splitting at every single space, so a doubled space would add an empty entry and break the
    // count. The ids stand at 0, 3, 6 and 9, each followed by its value and unit.
    ASSERT_EQ (printed.size(), 12) << run.text; // id, value, unit for thr, ratio, att, rel

    juce::MemoryBlock data;
    ASSERT_TRUE (state.loadFileAsData (data));
    const auto xml = juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
    ASSERT_NE (xml, nullptr);
    for (int i = 0; i < printed.size(); i += 3)
    {
        const auto* param = xml->getChildByAttribute ("id", printed[i]);
        ASSERT_NE (param, nullptr) << printed[i];
        // The printed values are rounded to two decimals, which can put them up to 0.005 away from
        // the saved ones.
        EXPECT_NEAR (param->getDoubleAttribute ("value"), printed[i + 1].getDoubleValue(), 0.01) << printed[i];
    }
    EXPECT_EQ (printed[7], "25.00");                   // att
    EXPECT_EQ (printed[10], "300.00");                 // rel: min (360, 300)
    // A level near -12 dBFS less 8 dB gives about -20 dB, which passes, while the default of -18
    // would not.
    EXPECT_LT (printed[1].getDoubleValue(), -19.0);    // thr
    const auto* trigger = xml->getChildByAttribute ("id", "learn");
    ASSERT_NE (trigger, nullptr);
    EXPECT_EQ (trigger->getDoubleAttribute ("value"), 0.0); // back to "Learn": no pass left running
}
} // namespace
