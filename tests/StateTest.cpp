/*
 * Saves, alters and restores the state of a processor. A block is four magic bytes, a
 * little-endian text length, single-line XML and a closing zero byte. The helpers unpack that text
 * and wrap edited text again, so a test can save `source`, change the XML, restore the result into
 * `target` and compare snapshots. A rejected block must leave `target` exactly as it was, while an
 * accepted one brings over the saved values. The random states come from fixed seeds, so a failure
 * can be repeated.
 */
#include "ParameterChecks.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>

namespace
{
using test::allValuesLegal;
using test::snapshot;

void randomise (BassProcessor& p, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    for (auto* param : p.getParameters())
        param->setValueNotifyingHost (unit (random));
    // The drawer flag is not among the parameters, so the loop does not reach it. Even seeds open
    // it and odd ones close it: 1 gives closed, 2 gives open.
    p.eqDrawerOpen() = (seed % 2) == 0;
}

juce::MemoryBlock saved (BassProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Trusts the length stored at byte 4 and checks no bounds, so it may only be given blocks that a
// processor has saved.
juce::String xmlText (const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8,
                                   (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + 4));
}

// The binary wrapping around any text, with the length the text really has unless told otherwise.
juce::MemoryBlock wrapped (const juce::String& text, juce::uint32 storedLength)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.write ("VC2!", 4);
    out.writeInt ((int) storedLength);
    out << text;
    // The closing zero is not part of the stored length: a text of 100 bytes makes a block of 8 +
    // 100 + 1 = 109.
    out.writeByte (0);
    return block;
}

// The length counts UTF-8 bytes, not characters, and leaves out the closing zero.
juce::MemoryBlock wrapped (const juce::String& text)
{
    return wrapped (text, (juce::uint32) text.getNumBytesAsUTF8());
}

void restore (BassProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

// Two processors: `source` holds a random state and `target` another one, so any restore shows.
struct StateFixture : testing::Test
{
    BassProcessor source, target;

    void SetUp() override
    {
        randomise (source, 1);
        randomise (target, 2);
    }
};
} // namespace

TEST (State, HasAllParameters)
{
    BassProcessor p;
    // A parameter added or removed fails here and at the child count in BlockLayout; both numbers
    // have to change together.
    EXPECT_EQ (snapshot (p).values.size(), 147u);
}

TEST_F (StateFixture, RoundTripRestoresEveryParameterAndTheDrawerFlag)
{
    for (bool drawerOpen : { false, true })
    {
        source.eqDrawerOpen() = drawerOpen;
        const auto expected = snapshot (source);
        ASSERT_FALSE (expected == snapshot (target));

        restore (target, saved (source));
        EXPECT_TRUE (snapshot (target) == expected) << "drawer " << drawerOpen;
        // After the restore `target` holds the parameters of `source`. Without new values the
        // second turn could differ in the drawer flag at most, and a restore that did nothing to
        // the parameters would pass.
        randomise (target, 3);
    }
}

TEST_F (StateFixture, BlockLayout)
{
    const auto block = saved (source);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    // Eight header bytes, the zero and at least one byte of text. This has to stop the test, as
    // the reads below rely on it.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    EXPECT_EQ (block.getSize(), 8u + length + 1u);
    EXPECT_EQ (bytes[8 + length], 0);

    const auto text = xmlText (block);
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_FALSE (text.containsChar ('\n'));
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Deepline");
    EXPECT_EQ (xml->getStringAttribute ("eqOpen"), source.eqDrawerOpen() ? "1" : "0");
    EXPECT_EQ (xml->getNumChildElements(), 147);
}

TEST_F (StateFixture, MalformedBlocksChangeNothing)
{
    const auto good = saved (source);
    const auto text = xmlText (good);
    auto wrongMagic = good;
    // Only the fourth magic byte changes; the length and text stay valid, so nothing but the magic
    // can cause the rejection.
    static_cast<char*> (wrongMagic.getData())[3] = '?';
    juce::MemoryBlock eightBytes (good.getData(), 8);
    juce::MemoryBlock plainText (text.toRawUTF8(), text.getNumBytesAsUTF8());
    // The header survives the cut, so the stored length now promises about twice the bytes that
    // are there, and the XML breaks off midway.
    juce::MemoryBlock truncated (good.getData(), good.getSize() / 2);

    // Each case breaks one thing where it can: the foreign root is renamed in both its tags and
    // stays well-formed, and "zero length" carries the complete text behind a length of 0.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "empty", juce::MemoryBlock() },
        { "eight bytes", eightBytes },
        { "wrong magic", wrongMagic },
        { "plain XML text", plainText },
        { "unparsable XML", wrapped ("<?xml version=\"1.0\"?><Deepline eqOpen=\"0\"><PARAM id=") },
        { "not XML", wrapped ("Deepline") },
        { "zero length", wrapped (text, 0) },
        { "foreign root tag", wrapped (text.replace ("<Deepline ", "<Shallowline ").replace ("</Deepline>", "</Shallowline>")) },
        { "stored length beyond the data", truncated },
        { "nested a million deep", wrapped ("<Deepline>" + juce::String::repeatedString ("<a>", 1000000)) },
        { "nested behind closes in attribute values", wrapped ("<Deepline>" + juce::String::repeatedString ("<a b=\"/>\">", 200000)) },
        { "nested behind closes in comments", wrapped ("<Deepline>" + juce::String::repeatedString ("<a><!--/>-->", 200000)) },
        { "entities of a document type", wrapped ("<!DOCTYPE d [<!ENTITY e \"<a>\">]>" + text) },
    };

    // One snapshot serves all cases because none may change `target`. If one does, the cases after
    // it can fail as well, so the first name reported is the one to look at.
    const auto before = snapshot (target);
    for (const auto& [name, block] : cases)
    {
        restore (target, block);
        EXPECT_TRUE (snapshot (target) == before) << name;
    }
    target.setStateInformation (nullptr, 100);
    EXPECT_TRUE (snapshot (target) == before);
}

TEST_F (StateFixture, AcceptedVariants)
{
    const auto text = xmlText (saved (source));
    const auto expected = snapshot (source);
    // A replace that finds nothing returns the text unchanged without complaint, and the
    // single-quote case below would then test nothing.
    ASSERT_TRUE (text.contains ("<PARAM id=\"thr\""));

    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
    };
    // The replacements in the last case build on each other: the threshold element first gains an
    // instruction and single quotes, then the comment goes in front of every PARAM, that one
    // included. The overlong length is accepted here because the text is complete, unlike the
    // truncated block above.
    const Case cases[] = {
        { "capital root tag", wrapped (text.replace ("<Deepline ", "<DEEPLINE ").replace ("</Deepline>", "</DEEPLINE>")) },
        { "stored length beyond complete text", wrapped (text, (juce::uint32) text.getNumBytesAsUTF8() + 1000) },
        { "comments, instructions and single quotes",
          wrapped ("<!-- saved by hand -->" + text.replace ("<PARAM id=\"thr\"", "<?note?><PARAM id='thr'")
                                                  .replace ("<PARAM ", "<!-- p --><PARAM ")) },
    };
    for (const auto& c : cases)
    {
        // Seed 4 opens the drawer, which is closed in `source`, so every case has to restore the
        // flag as well as the values.
        randomise (target, 4);
        restore (target, c.block);
        EXPECT_TRUE (snapshot (target) == expected) << c.name;
    }
}

TEST_F (StateFixture, MissingDrawerFlagOpensTheDrawer)
{
    source.eqDrawerOpen() = false;
    const auto text = xmlText (saved (source));
    ASSERT_TRUE (text.contains ("eqOpen=\"0\""));
    // Closed on both sides, so an open drawer afterwards can only come from the missing attribute.
    target.eqDrawerOpen() = false;

    restore (target, wrapped (text.replace ("eqOpen=\"0\"", "")));
    EXPECT_TRUE (target.eqDrawerOpen().load());
    EXPECT_EQ (test::getParam (target, ids::threshold), test::getParam (source, ids::threshold));
}

// A parameter missing from the block keeps its value; one whose value is not a number is
// treated as missing rather than handed to the audio thread.
TEST_F (StateFixture, MissingOrNonNumericValuesKeepTheCurrentValue)
{
    const auto xml = juce::parseXML (xmlText (saved (source)));
    ASSERT_NE (xml, nullptr);
    auto* thr = xml->getChildByAttribute ("id", ids::threshold);
    auto* ratio = xml->getChildByAttribute ("id", ids::ratio);
    ASSERT_TRUE (thr != nullptr && ratio != nullptr);
    thr->setAttribute ("value", "nan");
    // Passing true deletes the element, so `ratio` must not be used after this line.
    xml->removeChildElement (ratio, true);

    const float thrBefore = test::getParam (target, ids::threshold);
    const float ratioBefore = test::getParam (target, ids::ratio);
    restore (target, wrapped (xml->toString (juce::XmlElement::TextFormat().singleLine())));

    EXPECT_EQ (test::getParam (target, ids::threshold), thrBefore);
    EXPECT_EQ (test::getParam (target, ids::ratio), ratioBefore);
    // Shows that the block was accepted; had it been rejected as a whole, the two checks above
    // would pass too.
    EXPECT_EQ (test::getParam (target, ids::attack), test::getParam (source, ids::attack));
}

// The sidechain key belongs to the session at hand: a state that does not mention it, as every
// state saved before the key existed, loads with the internal key whatever the key was. So does
// Level Match: a state saved before it loads unmatched, as it sounded then.
TEST_F (StateFixture, KeyIsInternalUnlessTheStateChoosesIt)
{
    struct Case
    {
        const char* name;
        // Empty means that the element is taken out of the XML before the restore.
        std::optional<float> savedKey;
        float expectedKey;
    };
    const Case cases[] = { { "saved external", 1.0f, 1.0f }, { "saved internal", 0.0f, 0.0f }, { "saved before the key", {}, 0.0f } };
    for (const char* id : { ids::sideChainKey, ids::levelMatch })
        for (const auto& c : cases)
        {
            // An element about to be removed is saved as 1, so if the removal failed, the expected
            // 0 would not appear.
            test::setParam (source, id, c.savedKey.value_or (1.0f));
            const auto xml = juce::parseXML (xmlText (saved (source)));
            ASSERT_NE (xml, nullptr);
            if (! c.savedKey.has_value())
                xml->removeChildElement (xml->getChildByAttribute ("id", id), true);

            // Starts at 1 so that an expected 0 has to come from the restore. Other missing
            // parameters keep their value; these two must not.
            test::setParam (target, id, 1.0f);
            restore (target, wrapped (xml->toString (juce::XmlElement::TextFormat().singleLine())));
            EXPECT_EQ (test::getParam (target, id), c.expectedKey) << id << ": " << c.name;
            EXPECT_EQ (test::getParam (target, ids::threshold), test::getParam (source, ids::threshold)) << id << ": " << c.name;
        }
}

// Random bytes and mutations of real blocks: nothing may crash, and the processor ends either
// unchanged or with a legal value in every parameter.
TEST_F (StateFixture, RandomAndMutatedBlocksAreSafe)
{
    std::mt19937 random (2024);
    const auto good = saved (source);
    const auto text = xmlText (good);
    // Texts that are no number, are infinite or leave the range of a float: 1e39 exceeds its
    // largest value of about 3.4e38, -1e400 exceeds even a double, and 1e-45 lies at the very
    // bottom of the denormals.
    const char* const oddValues[] = { "nan", "-nan", "inf", "-inf", "1e39", "-1e400", "", "x", "0x10", "1e-45" };

    auto mutated = [&] (int kind) -> juce::MemoryBlock
    {
        // Gives 0 to n - 1. The count must not be 0, since n - 1 would wrap round.
        auto pick = [&random] (size_t n) { return (size_t) std::uniform_int_distribution<size_t> (0, n - 1) (random); };
        switch (kind)
        {
            case 0:
            {
                juce::MemoryBlock block (pick (64) + 1);
                for (size_t i = 0; i < block.getSize(); ++i)
                    block[i] = (char) pick (256);
                // About half of the blocks that are long enough get the right magic, so that
                // random bytes also reach the checks behind it.
                if (pick (2) == 0 && block.getSize() >= 4)
                    block.copyFrom ("VC2!", 0, 4);
                return block;
            }
            case 1:
            {
                auto block = good;
                for (size_t flips = pick (8) + 1; flips > 0; --flips)
                    block[pick (block.getSize())] = (char) pick (256);
                return block;
            }
            case 2:
                return juce::MemoryBlock (good.getData(), pick (good.getSize()) + 1);
            case 3:
            {
                auto block = good;
                // Covers the full 32-bit range, including values that turn negative when read as a
                // signed int.
                const juce::uint32 length = (juce::uint32) std::uniform_int_distribution<juce::uint32>() (random);
                block.copyFrom (&length, 4, 4);
                return block;
            }
            default:
            {
                // Searches onwards from a random place, so a start behind the last value finds
                // nothing and the good block is used as it is. The 7 below is the length of the
                // search text: value="0.5" becomes value="nan" with both quotes kept.
                const auto from = text.indexOf ((int) pick ((size_t) text.length()), "value=\"");
                if (from < 0)
                    return good;
                const auto end = text.indexOfChar (from + 7, '"');
                return wrapped (text.substring (0, from + 7) + oddValues[pick (std::size (oddValues))] + text.substring (end));
            }
        }
    };

    for (int round = 0; round < 3000; ++round)
    {
        if (round % 100 == 0)
            randomise (target, (unsigned) round + 10);
        // Taken anew each round, because an accepted mutation may rightly change `target`.
        const auto before = snapshot (target);
        const auto block = mutated (round % 5);
        EXPECT_NO_THROW (restore (target, block));
        const auto after = snapshot (target);
        ASSERT_TRUE (after == before || allValuesLegal (target)) << "round " << round;
    }
}

// The restored mode is adopted without its preset, so the restored compressor settings stay.
TEST_F (StateFixture, RestoredModeKeepsRestoredCompressorSettings)
{
    test::setParam (source, ids::mode, 1.0f);
    test::setParam (source, ids::ratio, 7.0f);
    const auto block = saved (source);

    test::setParam (target, ids::mode, 0.0f);
    target.applyModePreset();
    test::setParam (target, ids::mode, 2.0f);
    target.applyModePreset();
    // Proves that a mode change does load its preset here. Otherwise the ratio of 7 below could
    // survive simply because applyModePreset did nothing.
    ASSERT_EQ (test::getParam (target, ids::ratio), 3.0f);

    restore (target, block);
    // The mode has gone from 2 to 1 through the restore; this call would overwrite the ratio if
    // that counted as a change made by the user.
    target.applyModePreset();
    EXPECT_EQ (test::getParam (target, ids::mode), 1.0f);
    EXPECT_EQ (test::getParam (target, ids::ratio), 7.0f);
}
