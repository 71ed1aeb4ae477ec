/*
 * Treats the factory presets and the user's as one list of positions, factory first, and maps both
 * the arrows' steps and the menu's item numbers onto it. step() and menu() read the user's names
 * afresh into `listed`, and choose() looks up its item there, so it must follow the menu() that
 * numbered it. Deleting takes two calls: choose() notes the name and confirm() acts on it.
 */
#include "window/PresetBrowser.h"

namespace
{
// Menu item numbers: the factory presets from 1, the user's from 1001, then the actions.
constexpr int firstFactoryItem = 1;
// The gaps leave room for 1000 factory and 2000 user presets before item numbers would collide.
constexpr int firstUserItem = 1001;
constexpr int saveAsItem = 3001;
constexpr int deleteItem = 3002;
constexpr int confirmDeleteItem = 3003;
constexpr int keepItem = 3004;
constexpr int noUserPresetsItem = 3005;

juce::String quoted (const juce::String& name) { return juce::String::fromUTF8 ("\xe2\x80\x9c") + name + juce::String::fromUTF8 ("\xe2\x80\x9d"); }
} // namespace

int PresetBrowser::currentPosition() const
{
    if (! presets.isUserPreset())
        return presets.currentProgram();
    const int user = listed.indexOf (presets.currentName());
    return user >= 0 ? Presets::numFactory() + user : -1;
}

void PresetBrowser::chooseAt (int position)
{
    if (position < Presets::numFactory())
        presets.chooseFactory (position);
    else
        presets.chooseUser (listed[position - Presets::numFactory()]);
}

void PresetBrowser::step (int direction)
{
    listed = presets.userNames();
    const int count = Presets::numFactory() + listed.size();
    const int from = currentPosition();
    // A user preset that is no longer listed stood after the factory presets.
    const int position = from >= 0 ? from : (direction > 0 ? Presets::numFactory() - 1 : Presets::numFactory());
    // The remainder of a negative number is negative, hence the second `+ count`. With 10 factory
    // and 3 user presets, back from 0 gives -1, then 12, the last user preset. From an unlisted
    // preset, forward gives 10, the first user preset, and back gives 9, the last factory one.
    chooseAt (((position + direction) % count + count) % count);
}

juce::PopupMenu PresetBrowser::menu()
{
    listed = presets.userNames();
    const int current = currentPosition();

    juce::PopupMenu m;
    m.addSectionHeader ("Factory");
    for (int i = 0; i < Presets::numFactory(); ++i)
        m.addItem (firstFactoryItem + i, Presets::factoryName (i), true, i == current);

    m.addSectionHeader ("Yours");
    if (listed.isEmpty())
        m.addItem (noUserPresetsItem, "None saved yet", false);
    for (int i = 0; i < listed.size(); ++i)
        m.addItem (firstUserItem + i, listed[i], true, Presets::numFactory() + i == current);

    m.addSeparator();
    m.addItem (saveAsItem, juce::String::fromUTF8 ("Save as\xe2\x80\xa6"));
    if (presets.isUserPreset() && current >= 0)
        m.addItem (deleteItem, "Delete " + quoted (presets.currentName()) + juce::String::fromUTF8 ("\xe2\x80\xa6"));
    return m;
}

PresetBrowser::Next PresetBrowser::choose (int itemId)
{
    if (itemId == saveAsItem)
        return Next::askForName;
    if (itemId == deleteItem)
    {
        // Kept by name, so the preset deleted is the one the question named even if another
        // becomes current meanwhile.
        toDelete = presets.currentName();
        return Next::confirmDelete;
    }
    // A number in neither range, such as 0, falls through and changes nothing.
    if (itemId >= firstFactoryItem && itemId < firstFactoryItem + Presets::numFactory())
        presets.chooseFactory (itemId - firstFactoryItem);
    else if (itemId >= firstUserItem && itemId < firstUserItem + listed.size())
        presets.chooseUser (listed[itemId - firstUserItem]);
    return Next::nothing;
}

juce::PopupMenu PresetBrowser::deleteConfirmation() const
{
    juce::PopupMenu m;
    m.addSectionHeader ("Delete " + quoted (toDelete) + " for good?");
    m.addItem (confirmDeleteItem, "Delete");
    m.addItem (keepItem, "Keep it");
    return m;
}

void PresetBrowser::confirm (int itemId)
{
    // Any other answer, a dismissed menu included, keeps the preset.
    if (itemId == confirmDeleteItem)
        presets.deleteUser (toDelete);
    toDelete.clear();
}
