#pragma once

#include "presets/Presets.h"

#include <juce_gui_basics/juce_gui_basics.h>

// What the preset bar does, without a component: the list its arrows step through (the factory
// presets, then the user's own), its menu, and what each item of the menu does. Message thread.
class PresetBrowser
{
public:
    explicit PresetBrowser (Presets& owner) : presets (owner) {}

    // What is left for the bar to do after a menu item.
    enum class Next
    {
        nothing,
        askForName,   // "Save as…": a name to save the present settings under
        confirmDelete // "Delete": the confirmation menu, deleteConfirmation()
    };

    // The preset before (-1) or after (+1) the current one, round the list.
    void step (int direction);

    // The factory presets and the user's (listed afresh), "Save as…", and "Delete" while a user
    // preset of the list is current. The current preset is ticked.
    juce::PopupMenu menu();
    // An item of the last menu; 0, a dismissed menu, does nothing.
    Next choose (int itemId);

    // Asks whether to delete the preset that "Delete" named; confirm() takes its answer.
    juce::PopupMenu deleteConfirmation() const;
    void confirm (int itemId);

    bool save (const juce::String& typedName) { return presets.saveUser (typedName); }

private:
    Presets& presets;
    // The user's presets as the last menu listed them, which its item numbers refer to.
    juce::StringArray listed;
    juce::String toDelete;

    // The current preset's place in the factory list followed by `listed`; -1 when not there.
    int currentPosition() const;
    void chooseAt (int position);
};
