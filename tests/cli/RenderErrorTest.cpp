/*
 * Runs the renderer once for each bad command line and checks that it refuses it: exit code 2, one
 * line of text naming the problem, an existing output file unchanged and no temporary file left
 * over. The table at the end supplies the arguments and a piece of the expected message. The
 * fixture writes the files those arguments refer to, then resolve() turns their short names into
 * full paths. gtest builds a new fixture for each case, so no case sees what another one wrote.
 */
#include "RenderRunner.h"

#include <gtest/gtest.h>

namespace
{
// Files every case can refer to by name; "out.wav" already exists and must survive every failure.
struct Files
{
    // The three tones last 0.1 s each and differ in what a case needs: two channels at 48 kHz as
    // the good input, three channels to be refused, and 44.1 kHz to clash with the input's rate
    // when used as a key.
    explicit Files (const ScratchFolder& scratch)
    {
        writeTone (scratch.file ("tone.wav"), 48000.0, 2, 4800);
        writeTone (scratch.file ("three.wav"), 48000.0, 3, 4800);
        writeTone (scratch.file ("tone44k.wav"), 44100.0, 1, 4410);
        scratch.file ("text.wav").replaceWithText ("this is not audio\n");
        // The length is given because the fourth byte is zero and would end a C string early: 4
        // bytes and the 7 of "garbage" make 11.
        scratch.file ("noise.mp3").replaceWithData ("\xff\xfb\x90\x00garbage", 11);
        scratch.file ("garbage.state").replaceWithText ("<?xml version=\"1.0\"?><Deepline/>");
        scratch.file ("out.wav").replaceWithData ("precious bytes", 14);

        // A state block whose nesting hides behind closes inside attribute values.
        juce::MemoryOutputStream deep;
        // The repeated piece opens an element and never closes it, so a parser would go 200000
        // levels below the root. A scan that took the quoted "/>" for a real close would see the
        // depth return to 1 after each piece and let the text through.
        const auto text = "<Deepline>" + juce::String::repeatedString ("<a b=\"/>\">", 200000);
        // The layout JUCE uses for XML in a binary state: four marker bytes, the text's length in
        // bytes as a little-endian int, the text and a closing zero. With a valid header the file
        // can't be turned away for its header, so the nesting has to be what gets it refused.
        deep.write ("VC2!", 4);
        deep.writeInt ((int) text.getNumBytesAsUTF8());
        deep << text;
        deep.writeByte (0);
        scratch.file ("deep.state").replaceWithData (deep.getData(), deep.getDataSize());
    }
};

struct ErrorCase
{
    // Becomes the last part of the gtest name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::vector<const char*> args; // "@name" is replaced by the path of that file in the scratch folder
    // Matched as a substring and without regard to case, so a row quotes just the part of the
    // message that identifies its error.
    const char* expectedInMessage;
};

class RenderErrors : public testing::TestWithParam<ErrorCase>
{
protected:
    // Must stay declared before files: members are initialised in declaration order, and the Files
    // constructor writes into this folder.
    ScratchFolder scratch;
    Files files { scratch };

    juce::StringArray resolve (const std::vector<const char*>& args) const
    {
        // "@tone.wav" becomes the full path of tone.wav, while "--out" or "thr=-20" passes through
        // as it is. The file need not exist, which is how the missing-file rows work; a bare "@"
        // asks for an empty name.
        juce::StringArray resolved;
        for (const juce::String arg : args)
            resolved.add (arg.startsWith ("@") ? scratch.file (arg.substring (1)).getFullPathName() : arg);
        return resolved;
    }
};

TEST_P (RenderErrors, ExitTwoWithOneLineAndNoOutputTouched)
{
    const auto& c = GetParam();
    const auto run = runRender (resolve (c.args));

    EXPECT_EQ (run.exitCode, 2);
    // The text must end in a newline, which also rules out empty output. trimEnd() then drops that
    // newline, so one still found has to separate two lines: "a\nb\n" fails, "a\n" passes.
    EXPECT_TRUE (run.text.endsWith ("\n")) << run.text;
    EXPECT_EQ (run.text.trimEnd().indexOfChar ('\n'), -1) << "more than one line:\n" << run.text;
    EXPECT_TRUE (run.text.containsIgnoreCase (c.expectedInMessage)) << run.text;

    // Comparing the bytes catches a file that was truncated or partly written as well as one that
    // was replaced. The search below looks for names that begin with a dot, hidden files included.
    juce::MemoryBlock kept;
    ASSERT_TRUE (scratch.file ("out.wav").loadFileAsData (kept));
    EXPECT_EQ (kept, juce::MemoryBlock ("precious bytes", 14));
    // No temporary file is left behind either.
    EXPECT_TRUE (scratch.file ("out.wav").getParentDirectory().findChildFiles (juce::File::findFiles, false, ".*").isEmpty());
}

// Range rows sit just past a limit, such as 81 against 20 to 80 or -60.1 against -60 to 0.
// BadValueAfterGoodOnes puts a valid --set before the bad one, so an error found late must still
// leave out.wav alone.
INSTANTIATE_TEST_SUITE_P (
    BadInput, RenderErrors,
    testing::Values (
        ErrorCase { "MissingInput", { "@missing.wav", "--out", "@out.wav" }, "not found" },
        ErrorCase { "FolderAsInput", { "@", "--out", "@out.wav" }, "not found" },
        ErrorCase { "TextFileAsWav", { "@text.wav", "--out", "@out.wav" }, "not a WAV, AIFF or FLAC" },
        ErrorCase { "UnsupportedFormat", { "@noise.mp3", "--out", "@out.wav" }, "not a WAV, AIFF or FLAC" },
        ErrorCase { "ThreeChannels", { "@three.wav", "--out", "@out.wav" }, "only mono and stereo" },
        ErrorCase { "UnknownParameter", { "@tone.wav", "--out", "@out.wav", "--set", "nosuch=1" }, "unknown parameter id 'nosuch'" },
        ErrorCase { "FloatAboveRange", { "@tone.wav", "--out", "@out.wav", "--set", "sub=81" }, "outside 20 to 80" },
        ErrorCase { "FloatBelowRange", { "@tone.wav", "--out", "@out.wav", "--set", "thr=-60.1" }, "outside -60 to 0" },
        ErrorCase { "FloatNotANumber", { "@tone.wav", "--out", "@out.wav", "--set", "ratio=4x" }, "not a number" },
        ErrorCase { "ChoiceIndexOutOfRange", { "@tone.wav", "--out", "@out.wav", "--set", "style=4" }, "not one of" },
        ErrorCase { "ChoiceUnknownText", { "@tone.wav", "--out", "@out.wav", "--set", "mode=Loud" }, "not one of" },
        ErrorCase { "BadValueAfterGoodOnes", { "@tone.wav", "--out", "@out.wav", "--set", "thr=-20", "--set", "lim=2" }, "not one of" },
        ErrorCase { "SetWithoutValue", { "@tone.wav", "--out", "@out.wav", "--set", "thr=" }, "id=value" },
        ErrorCase { "UnknownPreset", { "@tone.wav", "--out", "@out.wav", "--preset", "Nope" }, "no preset named 'Nope'; the presets are Default, " },
        ErrorCase { "MissingStateFile", { "@tone.wav", "--out", "@out.wav", "--state", "@missing.state" }, "cannot read state file" },
        ErrorCase { "StateFileNotAState", { "@tone.wav", "--out", "@out.wav", "--state", "@text.wav" }, "holds no Deepline state" },
        ErrorCase { "StateFileWithoutBinaryHeader", { "@tone.wav", "--out", "@out.wav", "--state", "@garbage.state" }, "holds no Deepline state" },
        ErrorCase { "StateFileNestedTooDeep", { "@tone.wav", "--out", "@out.wav", "--state", "@deep.state" }, "holds no Deepline state" },
        ErrorCase { "BlockSizeZero", { "@tone.wav", "--out", "@out.wav", "--block", "0" }, "block size" },
        ErrorCase { "BlockSizeTooLarge", { "@tone.wav", "--out", "@out.wav", "--block", "65537" }, "block size" },
        ErrorCase { "BlockSizeNotANumber", { "@tone.wav", "--out", "@out.wav", "--block", "big" }, "block size" },
        ErrorCase { "OutputFormatUnknown", { "@tone.wav", "--out", "@out.mp3" }, ".wav, .aif, .aiff or .flac" },
        ErrorCase { "OutputFolderMissing", { "@tone.wav", "--out", "@nowhere/out.wav" }, "folder does not exist" },
        ErrorCase { "StateFolderMissing", { "@tone.wav", "--out", "@out.wav", "--save-state", "@nowhere/s.state" }, "folder does not exist" },
        ErrorCase { "UnknownOption", { "@tone.wav", "--out", "@out.wav", "--fast" }, "unknown option --fast" },
        ErrorCase { "NoInput", { "--out", "@out.wav" }, "no input file" },
        ErrorCase { "MissingKey", { "@tone.wav", "--out", "@out.wav", "--key", "@missing.wav" }, "key file not found" },
        ErrorCase { "KeyNotAudio", { "@tone.wav", "--out", "@out.wav", "--key", "@text.wav" }, "not a WAV, AIFF or FLAC" },
        ErrorCase { "KeyThreeChannels", { "@tone.wav", "--out", "@out.wav", "--key", "@three.wav" }, "only mono and stereo" },
        ErrorCase { "KeyAtAnotherRate", { "@tone.wav", "--out", "@out.wav", "--key", "@tone44k.wav" }, "is at 44100 Hz, the input at 48000 Hz" },
        ErrorCase { "KeyWithoutFile", { "@tone.wav", "--out", "@out.wav", "--key" }, "--key needs a value" }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
} // namespace
