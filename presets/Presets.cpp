/*
 * Tracks the current preset as a program index plus a user preset name, where a name that is not
 * empty takes precedence. Choosing stores these first and writes the parameters through Recall on
 * the message thread, at once or by a posted update. Each change of name also marks the reference
 * settings stale, and modified() rebuilds them when next asked. Restoring a state sets only the
 * index and the name, not the parameters.
 */
#include "presets/Presets.h"

#include "presets/FactoryPresets.h"
#include "presets/UserPresets.h"

namespace
{
const juce::Identifier programProperty ("program"), userPresetProperty ("userPreset");
} // namespace

int Presets::numFactory() noexcept { return (int) factoryPresets().size(); }

juce::String Presets::factoryName (int index)
{
    return juce::isPositiveAndBelow (index, numFactory()) ? factoryPresets()[(size_t) index].name : juce::String();
}

void Presets::chooseFactory (int index)
{
    if (! juce::isPositiveAndBelow (index, numFactory()))
        return;

    // Stored before setUserName marks the reference stale: the other way round, modified() could
    // clear the mark and keep a reference made from the old program.
    program.store (index);
    setUserName ({});
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // An update posted earlier would recall the same program again later and undo any change
        // the user made in between.
        cancelPendingUpdate();
        recallProgram();
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void Presets::handleAsyncUpdate() { recallProgram(); }

// The program chosen last, however many choices were posted before this runs.
void Presets::recallProgram()
{
    recall.write (sound::completed (tree, factoryPresets()[(size_t) program.load()].settings));
    tree.processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
}

bool Presets::chooseUser (const juce::String& name)
{
    const auto settings = userPresets::read (userPresets::fileFor (name), tree);
    if (! settings)
        return false;

    // A factory program still waiting to be recalled would overwrite the user preset while its
    // name stayed on show.
    cancelPendingUpdate();
    recall.write (*settings);
    setUserName (userPresets::safeName (name));
    reference = *settings;
    referenceStale = false;
    return true;
}

bool Presets::saveUser (const juce::String& typedName)
{
    if (! userPresets::write (typedName, tree))
        return false;

    setUserName (userPresets::safeName (typedName));
    reference = sound::current (tree);
    referenceStale = false;
    return true;
}

bool Presets::deleteUser (const juce::String& name)
{
    const auto file = userPresets::fileFor (name);
    return userPresets::safeName (name).isNotEmpty() && file.existsAsFile() && file.deleteFile();
}

juce::StringArray Presets::userNames() const { return userPresets::names (tree); }

juce::String Presets::currentName() const
{
    const auto name = user();
    return name.isNotEmpty() ? name : factoryName (program.load());
}

bool Presets::isUserPreset() const { return user().isNotEmpty(); }

bool Presets::modified()
{
    // The mark is cleared before the rebuild, so a restore on another thread during it sets the
    // mark again and the next call rebuilds. An unreadable preset gives empty settings, which
    // match nothing.
    if (referenceStale.exchange (false))
    {
        const auto name = user();
        reference = name.isEmpty() ? sound::completed (tree, factoryPresets()[(size_t) program.load()].settings)
                                   : userPresets::read (userPresets::fileFor (name), tree).value_or (Settings {});
    }
    return ! sound::matches (tree, reference);
}

void Presets::saveTo (juce::ValueTree& state) const
{
    state.setProperty (programProperty, program.load(), nullptr);
    const juce::ScopedLock locked (nameLock);
    if (userName.isNotEmpty())
        state.setProperty (userPresetProperty, userName, nullptr);
}

void Presets::takeFrom (juce::ValueTree& state)
{
    // A program still on its way to the message thread would overwrite what is restored now.
    cancelPendingUpdate();
    const int index = state.getProperty (programProperty, 0);
    // recallProgram indexes the table unchecked, so the range is enforced here: with 14 rows, 13
    // is kept and 14 becomes 0.
    program.store (juce::isPositiveAndBelow (index, numFactory()) ? index : 0);
    setUserName (userPresets::safeName (state.getProperty (userPresetProperty).toString()));
    state.removeProperty (programProperty, nullptr);
    state.removeProperty (userPresetProperty, nullptr);
}

juce::String Presets::user() const
{
    const juce::ScopedLock locked (nameLock);
    return userName;
}

void Presets::setUserName (const juce::String& name)
{
    {
        const juce::ScopedLock locked (nameLock);
        userName = name;
    }
    referenceStale = true;
}
