/*
 * Holds the settings of the A/B side not in use, while the tree carries the other; swap trades
 * them and flips the letter. The lock keeps the held settings and the letter in step.
 */
#include "presets/AbSlots.h"

namespace
{
const juce::Identifier slotProperty ("abSlot"), slotType ("SLOT");
} // namespace

void AbSlots::swap()
{
    auto present = sound::current (tree);
    Settings recalled;
    {
        const juce::ScopedLock locked (lock);
        // On the first swap nothing is held yet, so the present sound is recalled and both sides
        // start alike.
        recalled = other.empty() ? present : std::move (other);
        other = std::move (present);
        b = ! b.load();
    }
    // Written after the lock is released, so it is held only for the exchange.
    recall.write (recalled);
}

void AbSlots::saveTo (juce::ValueTree& state) const
{
    const juce::ScopedLock locked (lock);
    if (other.empty())
        return;
    state.setProperty (slotProperty, b.load() ? "B" : "A", nullptr);
    juce::ValueTree slot (slotType);
    sound::append (slot, other);
    state.appendChild (slot, nullptr);
}

void AbSlots::takeFrom (juce::ValueTree& state)
{
    const auto slot = state.getChildWithName (slotType);
    // A slot with a value that is not a number is dropped whole, with its letter.
    auto settings = slot.isValid() ? sound::read (slot) : std::nullopt;
    const bool withOther = settings && ! settings->empty();

    const juce::ScopedLock locked (lock);
    other = withOther ? std::move (*settings) : Settings {};
    b = withOther && state.getProperty (slotProperty).toString() == "B";
    state.removeProperty (slotProperty, nullptr);
    // Removes every slot child, not just the one read, so none stays behind in the state.
    for (auto child = state.getChildWithName (slotType); child.isValid(); child = state.getChildWithName (slotType))
        state.removeChild (child, nullptr);
}
