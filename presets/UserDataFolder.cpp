/*
 * Only composes a path from the platform's application-data location; no directory is created
 * here.
 */
#include "presets/UserDataFolder.h"

juce::File userDataFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
#if JUCE_MAC
    folder = folder.getChildFile ("Application Support");
#endif
    return folder.getChildFile ("Quillmoor");
}
