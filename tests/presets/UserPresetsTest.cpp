/*
 * Checks user presets from the typed name to the file on disk and back into the parameters. The
 * fixture saves and loads through a processor's Presets, and also puts files straight into the
 * folder to see what listing and loading refuse. Helpers wrap and unwrap the binary form around
 * the XML, so a single detail of a good file can be spoiled at a time. Tests share the folder on
 * disk, which is therefore deleted before and after each one.
 */
#include "PresetFixtures.h"

#include "presets/UserDataFolder.h"
#include "presets/UserPresets.h"

#include <gtest/gtest.h>

namespace
{
class UserPresets : public ::testing::Test
{
protected:
    BassProcessor processor;
    Presets& presets = processor.presets();

    // Removes all of userDataFolder(), not just the presets in it, so the tests need that to be a
    // folder of their own. Clearing it before as well covers files left by a run that was cut
    // short.
    void SetUp() override { userDataFolder().deleteRecursively(); }
    void TearDown() override { userDataFolder().deleteRecursively(); }

    // A preset file written by hand, as something else might leave it in the folder.
    static void place (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        // Goes round saveUser, so neither the name nor the bytes are checked on the way in.
        userPresets::folder().createDirectory();
        userPresets::folder().getChildFile (name + userPresets::extension).replaceWithData (bytes.getData(), bytes.getSize());
    }

    // Takes the bytes from a real save and deletes the file again, so it does not turn up in later
    // listings. The processor is left with "Good" as its current preset.
    juce::MemoryBlock goodFile()
    {
        EXPECT_TRUE (presets.saveUser ("Good"));
        juce::MemoryBlock bytes;
        userPresets::fileFor ("Good").loadFileAsData (bytes);
        userPresets::fileFor ("Good").deleteFile();
        return bytes;
    }
};

// Builds the framework's binary form by hand: four marker bytes, the text's length as a four-byte
// integer, the text as UTF-8 and a zero byte. A text of 4 bytes makes a file of 13.
juce::MemoryBlock wrapped (const juce::String& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.write ("VC2!", 4);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out << text;
    out.writeByte (0);
    return block;
}

// The reverse of wrapped: skips the 8 bytes of header and leaves out the closing zero, hence 9
// bytes less than the file, so 13 bytes give back 4 of text.
juce::String textOf (const juce::MemoryBlock& file) { return juce::String::fromUTF8 (static_cast<const char*> (file.getData()) + 8, (int) file.getSize() - 9); }

struct NameCase
{
    // Both are UTF-8. An empty safe name means that nothing usable is left of what was typed.
    const char* typed;
    const char* safe;
};

// Separators and reserved characters are dropped, not replaced, and dots and spaces go from both
// ends: "../../escape" loses its slashes, then its leading dots. Letters outside ASCII stay, and
// the last row is cut to 48 characters.
const NameCase nameCases[] = {
    { "Thick Fingers", "Thick Fingers" },
    { "../../escape", "escape" },
    { "..\\..\\escape", "escape" },
    { "/abs/path", "abspath" },
    { "  .hidden  ", "hidden" },
    { "...", "" },
    { "", "" },
    { "a:b*c?d\"e<f>g|h", "abcdefgh" },
    { "tab\tand\nbreak", "tabandbreak" },
    { "trailing dots..", "trailing dots" },
    { "B\xc3\xa4sse \xe2\x99\xaa", "B\xc3\xa4sse \xe2\x99\xaa" },
    { "0123456789012345678901234567890123456789012345678901234567890123456789", "012345678901234567890123456789012345678901234567" },
};
} // namespace

TEST (UserPresetNames, AreMadeSafeForAFileName)
{
    for (const auto& c : nameCases)
    {
        const auto typed = juce::String::fromUTF8 (c.typed);
        EXPECT_EQ (userPresets::safeName (typed), juce::String::fromUTF8 (c.safe)) << c.typed;
        // Rows with an empty safe name have no file to place. For the others, even a typed path
        // has to end up directly in the preset folder.
        if (juce::String::fromUTF8 (c.safe).isNotEmpty())
        {
            EXPECT_EQ (userPresets::fileFor (typed).getParentDirectory(), userPresets::folder()) << c.typed;
        }
    }
}

TEST_F (UserPresets, SaveAndLoadRoundTripTheSoundOnly)
{
    test::randomiseSound (processor, 1);
    const auto saved = test::soundOf (processor);
    ASSERT_TRUE (presets.saveUser ("  Round Trip  "));
    EXPECT_TRUE (userPresets::fileFor ("Round Trip").existsAsFile()) << "the folder is made on the first save";
    EXPECT_EQ (presets.currentName(), "Round Trip");
    EXPECT_FALSE (presets.modified());

    // Moves the sound away from the saved one, so the load has something to bring back, and sets
    // bypass to show that the load does not touch it.
    test::randomiseSound (processor, 2);
    test::setParam (processor, ids::bypass, 1.0f);
    ASSERT_FALSE (test::soundOf (processor) == saved);
    ASSERT_TRUE (presets.chooseUser ("Round Trip"));

    EXPECT_TRUE (test::soundOf (processor) == saved);
    EXPECT_EQ (test::getParam (processor, ids::bypass), 1.0f) << "not a sound setting";
    EXPECT_TRUE (presets.isUserPreset());
    EXPECT_FALSE (presets.modified());
    EXPECT_EQ (presets.userNames(), juce::StringArray ("Round Trip"));
}

// The file is the saved state's form: the framework's binary-wrapped XML of the parameter tree.
TEST_F (UserPresets, FilesAreInTheSavedStatesForm)
{
    ASSERT_TRUE (presets.saveUser ("Form"));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (userPresets::fileFor ("Form").loadFileAsData (bytes));
    const auto xml = juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Deepline");
    // One child for each parameter, whether or not it belongs to the sound, which leaves no room
    // for an A/B slot in the file.
    EXPECT_EQ (xml->getNumChildElements(), processor.getParameters().size());
    EXPECT_EQ (userPresets::fileFor ("Form").getParentDirectory().getFileName(), "presets");
    EXPECT_EQ (userPresets::folder().getParentDirectory(), userDataFolder());
}

TEST_F (UserPresets, BadFilesArePassedOverWholeAndLoadNothing)
{
    const auto good = goodFile();
    const auto text = textOf (good);
    juce::MemoryBlock truncated (good.getData(), good.getSize() / 2);
    juce::MemoryBlock huge (good);
    // The front is still a complete good file, and the added spaces take it past the limit, so its
    // size is what has to get it refused.
    huge.append (juce::String::repeatedString (" ", (int) userPresets::maxFileBytes).toRawUTF8(), (size_t) userPresets::maxFileBytes);

    // Each entry spoils one thing: the length, the root's name, the size, the nesting, a number,
    // the binary header or the presence of any sound parameter. "Not a number" puts an x before
    // the threshold's value.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "Empty", juce::MemoryBlock() },
        { "Truncated", truncated },
        { "Wrong root", wrapped (text.replace ("<Deepline", "<Shallowline").replace ("</Deepline>", "</Shallowline>")) },
        { "Huge", huge },
        { "Nested", wrapped ("<Deepline>" + juce::String::repeatedString ("<a>", 1000)) },
        { "Not a number", wrapped (text.replace ("id=\"thr\" value=\"", "id=\"thr\" value=\"x")) },
        { "Plain text", juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()) },
        { "No sound settings", wrapped ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Deepline><PARAM id=\"bypass\" value=\"1\"/></Deepline>") },
    };
    test::randomiseSound (processor, 3);
    // goodFile left a user preset current. Choosing a factory one makes isUserPreset false
    // beforehand, so a true value in the loop can only come from a file that should have been
    // refused.
    presets.chooseFactory (0);
    const auto before = test::snapshot (processor);

    for (const auto& [name, bytes] : cases)
    {
        place (name, bytes);
        EXPECT_FALSE (presets.userNames().contains (name)) << name;
        EXPECT_FALSE (presets.chooseUser (name)) << name;
        EXPECT_TRUE (test::snapshot (processor) == before) << name;
        EXPECT_FALSE (presets.isUserPreset()) << name;
    }
}

TEST_F (UserPresets, ListsReadableFilesWithSafeNamesInWordOrder)
{
    // Saved out of order on purpose. Numbers in names are compared as numbers, so "b 9" comes
    // before "b 10", which plain character order would reverse.
    for (const auto* name : { "b 10", "b 9", "A" })
        ASSERT_TRUE (presets.saveUser (name));
    // The contents are good, but safeName would turn this name into "hidden", so the file could
    // not be reached under its own name and is left out of the list.
    place (".hidden", goodFile());
    userPresets::folder().getChildFile ("other.txt").replaceWithText ("not a preset");

    EXPECT_EQ (presets.userNames(), juce::StringArray ({ "A", "b 9", "b 10" }));
}

TEST_F (UserPresets, DeleteRemovesTheFileAndKeepsTheSound)
{
    ASSERT_TRUE (presets.saveUser ("Gone"));
    const auto sound = test::soundOf (processor);

    EXPECT_TRUE (presets.deleteUser ("Gone"));
    EXPECT_FALSE (userPresets::fileFor ("Gone").exists());
    EXPECT_TRUE (presets.userNames().isEmpty());
    EXPECT_FALSE (presets.deleteUser ("Gone")) << "nothing left to delete";
    EXPECT_FALSE (presets.deleteUser ("")) << "no name, no file";
    EXPECT_TRUE (test::soundOf (processor) == sound);
    // The name stays, as the sound it belongs to is still loaded.
    EXPECT_EQ (presets.currentName(), "Gone");
}

TEST_F (UserPresets, NothingIsSavedUnderAnUnusableNameOrWhereNoFolderCanBe)
{
    // Nothing is left of this name once it is made safe, and the save has to give up before it
    // creates the folder.
    EXPECT_FALSE (presets.saveUser ("../.."));
    EXPECT_FALSE (userPresets::folder().exists());

    // A file where the folder should be.
    userDataFolder().createDirectory();
    // A plain file under the folder's name keeps the directory from being created, so the save
    // fails and the current preset must not change to "Blocked".
    userPresets::folder().replaceWithText ("in the way");
    EXPECT_FALSE (presets.saveUser ("Blocked"));
    EXPECT_FALSE (presets.isUserPreset());
}

// The state names the user preset; the file gives what the mark compares with.
TEST_F (UserPresets, TheSavedStateKeepsTheUserPreset)
{
    test::randomiseSound (processor, 4);
    ASSERT_TRUE (presets.saveUser ("Kept"));
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    BassProcessor other;
    other.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (other.presets().isUserPreset());
    EXPECT_EQ (other.presets().currentName(), "Kept");
    EXPECT_FALSE (other.presets().modified());

    // The state carries the preset's name but not a copy of its file. With the file gone, the
    // third instance has nothing to compare with and has to show the mark, although its parameters
    // are the saved ones.
    userPresets::fileFor ("Kept").deleteFile();
    BassProcessor third;
    third.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (third.presets().modified()) << "a preset that cannot be read cannot be matched";
}
