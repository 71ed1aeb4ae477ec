/*
 * Maps preset names to files and carries the parameter tree's state to and from them. What write
 * stores as a binary XML block, read takes back through stateXml, matching the root tag against
 * the tree's type and returning the settings for the caller to apply. A listing puts its
 * candidates through that same read, so it opens and parses files on each call.
 */
#include "presets/UserPresets.h"

#include "presets/StateXml.h"
#include "presets/UserDataFolder.h"

namespace userPresets
{
namespace
{
// A folder of thousands of files is not the user's presets; a menu could not show them anyway.
constexpr int maxFilesListed = 500;

bool isUnsafe (juce::juce_wchar c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || juce::CharPointer_ASCII ("/\\:*?\"<>|").indexOf (c) >= 0;
}

juce::String withoutDotsAndBlanksAtTheEnds (juce::String name)
{
    // Removing dots can expose blanks and the reverse, so both repeat: ". .a" becomes " .a", then
    // ".a", then "a".
    for (name = name.trim(); name.startsWithChar ('.') || name.endsWithChar ('.'); name = name.trim())
        name = name.trimCharactersAtStart (".").trimCharactersAtEnd (".");
    return name;
}
} // namespace

juce::File folder() { return userDataFolder().getChildFile ("presets"); }

juce::String safeName (const juce::String& typed)
{
    juce::String kept;
    for (auto c : typed)
        if (! isUnsafe (c))
            kept << juce::String::charToString (c);
    // The cut can leave a blank or dot last, hence the second trim.
    return withoutDotsAndBlanksAtTheEnds (withoutDotsAndBlanksAtTheEnds (kept).substring (0, maxNameLength));
}

juce::File fileFor (const juce::String& name) { return folder().getChildFile (safeName (name) + extension); }

juce::StringArray names (const juce::AudioProcessorValueTreeState& tree)
{
    juce::StringArray found;
    const auto files = folder().findChildFiles (juce::File::findFiles, false, juce::String ("*") + extension);
    // The limit counts files examined, before sorting: of 600, 100 are never opened.
    for (int i = 0; i < std::min (files.size(), maxFilesListed); ++i)
    {
        const auto name = files[i].getFileNameWithoutExtension();
        // If safeName would alter the name, fileFor would lead to a different file.
        if (name == safeName (name) && name.isNotEmpty() && read (files[i], tree))
            found.add (name);
    }
    found.sortNatural();
    return found;
}

std::optional<Settings> read (const juce::File& file, const juce::AudioProcessorValueTreeState& tree)
{
    juce::FileInputStream in (file);
    juce::MemoryBlock data;
    // Asking for one byte beyond the limit reveals an oversized file without reading it all:
    // 262144 bytes pass, 262145 do not.
    if (! in.openedOk() || in.readIntoMemoryBlock (data, maxFileBytes + 1) > (size_t) maxFileBytes)
        return std::nullopt;

    const auto xml = stateXml::fromBinary (data.getData(), (int) data.getSize());
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (tree.state.getType().toString()))
        return std::nullopt;

    auto settings = sound::read (juce::ValueTree::fromXml (*xml));
    if (! settings || settings->empty())
        return std::nullopt;
    return settings;
}

bool write (const juce::String& name, juce::AudioProcessorValueTreeState& tree)
{
    const auto xml = tree.copyState().createXml();
    // The folder is created last, so an unusable name leaves nothing on disk.
    if (safeName (name).isEmpty() || xml == nullptr || ! folder().createDirectory().wasOk())
        return false;

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    // If writing the temporary file fails, the overwrite is skipped and the old preset stays.
    juce::TemporaryFile temporary (fileFor (name));
    return temporary.getFile().replaceWithData (block.getData(), block.getSize())
        && temporary.overwriteTargetFileWithTemporary();
}
} // namespace userPresets
