/*
 * Checks that the processor's two sound slots swap without loss, survive a save and restore, and
 * leave parameters outside the sound alone. The fixture ends its set-up on slot B with sound b
 * live and sound a kept in slot A, so the first swap in a fixture test goes to A. Sounds are
 * compared by exact value through soundOf.
 */
#include "PresetFixtures.h"

#include <gtest/gtest.h>

namespace
{
// Slot A at one random setting, then B made from it and changed to another.
struct AbFixture : ::testing::Test
{
    BassProcessor processor;
    // Bound to a member of processor, so it has to be declared after it.
    AbSlots& slots = processor.abSlots();
    Settings a, b;

    void SetUp() override
    {
        test::randomiseSound (processor, 11);
        a = test::soundOf (processor);
        // The swap has to stand between the two random settings: it puts a away in the slot being
        // left, so seed 12 changes only B.
        slots.swap();
        test::randomiseSound (processor, 12);
        b = test::soundOf (processor);
        // Equal sounds would let the swap tests pass without showing anything; a fatal failure
        // here keeps the test body from running.
        ASSERT_FALSE (a == b);
    }
};
} // namespace

TEST (AbSlotsStart, TheFirstSwitchFindsACopyOfThePresent)
{
    BassProcessor processor;
    test::randomiseSound (processor, 10);
    const auto before = test::snapshot (processor);
    EXPECT_FALSE (processor.abSlots().onB());

    processor.abSlots().swap();

    EXPECT_TRUE (processor.abSlots().onB());
    EXPECT_TRUE (test::snapshot (processor) == before);
}

TEST_F (AbFixture, SwitchingRestoresEachSlotExactly)
{
    for (int round = 0; round < 3; ++round)
    {
        slots.swap();
        EXPECT_FALSE (slots.onB());
        EXPECT_TRUE (test::soundOf (processor) == a) << round;
        slots.swap();
        EXPECT_TRUE (slots.onB());
        EXPECT_TRUE (test::soundOf (processor) == b) << round;
    }
}

TEST_F (AbFixture, OtherParametersStayAsTheyAre)
{
    // Changed only now, on B, so a slot that recorded them would bring back what they held when A
    // was left.
    for (const char* id : { ids::bypass, ids::sideChainKey, ids::levelMatch })
        test::setParam (processor, id, 1.0f);
    slots.swap();
    for (const char* id : { ids::bypass, ids::sideChainKey, ids::levelMatch })
        EXPECT_EQ (test::getParam (processor, id), 1.0f) << id;
}

TEST_F (AbFixture, TheOtherSlotIsKeptInTheSavedState)
{
    BassProcessor other;
    test::restore (other, test::saved (processor));
    EXPECT_TRUE (other.abSlots().onB());
    EXPECT_TRUE (test::soundOf (other) == b);

    other.abSlots().swap();
    EXPECT_FALSE (other.abSlots().onB());
    EXPECT_TRUE (test::soundOf (other) == a);
}

// A slot's compressor values are its own, not those of its mode's preset.
TEST_F (AbFixture, ASlotKeepsItsCompressorAfterTheModeTimer)
{
    const auto modeOfA = std::find_if (a.begin(), a.end(), [] (const Setting& s) { return s.id == ids::mode; })->value;
    // Steps to the next of four modes and wraps, so mode 3 becomes 0 and the result differs from
    // A's mode.
    test::setParam (processor, ids::mode, std::fmod (modeOfA + 1.0f, 4.0f));
    processor.applyModePreset(); // the timer has seen B's mode, another than A's
    slots.swap();
    // Had the swap not marked A's mode as seen, this call would write that mode's preset over a's
    // compressor values.
    processor.applyModePreset();
    EXPECT_TRUE (test::soundOf (processor) == a);
}

TEST_F (AbFixture, AStateWithABrokenSlotDropsTheSlotWhole)
{
    const auto block = test::saved (processor);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    auto* slot = xml->getChildByName ("SLOT");
    ASSERT_NE (slot, nullptr);
    // SLOT holds the sound not in use, here a. One bad value in it has to discard the whole slot,
    // while b, stored in the parameters, still loads.
    slot->getChildByAttribute ("id", ids::ratio)->setAttribute ("value", "nan");
    juce::MemoryBlock broken;
    juce::AudioProcessor::copyXmlToBinary (*xml, broken);

    BassProcessor other;
    test::restore (other, broken);
    EXPECT_TRUE (test::soundOf (other) == b) << "the parameters load as ever";
    EXPECT_FALSE (other.abSlots().onB());
    other.abSlots().swap();
    EXPECT_TRUE (test::soundOf (other) == b) << "no other slot: the first switch copies the present";
}
