/*
 * Pins down which texts `stateXml::isSafe` lets through to the XML parser. Each row of a table
 * holds a text and the expected answer and runs as a test of its own; a separate test covers text
 * behind a zero byte. Nesting is accepted up to 64 levels and refused at 65, and markup hidden in
 * quotes, comments or CDATA must not upset that count.
 */
#include "presets/StateXml.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string repeated (const std::string& s, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += s;
    return out;
}

// Has to stay above `textCases`, whose rows copy it while the globals of this file are initialised
// from top to bottom.
const std::string root = "<Deepline eqOpen=\"1\"><PARAM id=\"thr\" value=\"-18.0\"/></Deepline>";
constexpr int deep = 200000;

// A text, or the start of one that goes on with a unit repeated `deep` times. The deep texts run to
// megabytes: they are built by the test that reads them, not for every run of the test program.
struct TextCase
{
    // Becomes part of the test's name, so it must be unique and made of letters and digits only.
    const char* name;
    std::string head;
    bool safe;
    // Left empty, the head is the whole text. Otherwise the repeated units follow it and are never
    // closed.
    std::string deepUnit {};

    std::string text() const { return head + repeated (deepUnit, deepUnit.empty() ? 0 : deep); }
};

// Nesting the parser would recurse into, hidden from a reading that does not follow quotes,
// comments, CDATA sections, processing instructions and character encodings.
const TextCase textCases[] = {
    { "SavedState", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + root, true },
    { "CommentsAndInstructionsAnywhere", "<!-- a --><?pi x?><Deepline <!--c--> a=\"1\"><?x?><!--<a>--><b/></Deepline>", true },
    { "CdataAndReferences", "<Deepline a='&amp;&LT;&#60;&#x3c;\"'><![CDATA[<a><a><a>]]>&quot;text&gt;</Deepline>", true },
    { "MultiByteText", "<Deepline name=\"B\xc3\xa4ss \xe2\x82\xac \xf0\x9f\x8e\xb8\"/>", true },
    { "TextAfterTheRootIsNeverRead", root, true, "<a>" },
    { "SixtyFourLevels", repeated ("<a>", 64) + repeated ("</a>", 64), true },
    { "SixtyFiveLevels", repeated ("<a>", 65) + repeated ("</a>", 65), false },
    { "Deep", "<Deepline>", false, "<a>" },
    { "CloseInsideAttributeValues", "<Deepline>", false, "<a b=\"/>\">" },
    { "CloseInsideSingleQuotes", "<Deepline>", false, "<a b='</a>'>" },
    { "CloseInsideComments", "<Deepline>", false, "<a><!--/>-->" },
    { "CloseInsideCdata", "<Deepline>", false, "<a><![CDATA[</a>]]>" },
    { "CloseInsideInstructions", "<Deepline>", false, "<a><?x </a> ?>" },
    { "InstructionBeforeText", "<Deepline><a><?x?>text</a></Deepline>", false },
    { "InstructionBeforeCommentAndReference", "<Deepline>text<?x?> <!--c--> &amp;</Deepline>", false },
    { "DocumentTypeDeclaration", "<!DOCTYPE d [<!ENTITY e \"<a>\">]><Deepline>&e;</Deepline>", false },
    { "UnknownEntitySkipsToTheNextSemicolon", "<Deepline><a b=\"&x\"></a>;\"></Deepline>", false },
    { "NumericReferenceWithoutSemicolon", "<Deepline a=\"&#60\"/>", false },
    { "OverlongQuote", "<Deepline a=\"\xc0\xa2/>\"/>", false },
    { "StrayContinuationByte", "<Deepline a=\"\xa2\"/>", false },
    { "TruncatedSequence", "<Deepline a=\"\xe2\x82\"/>", false },
    { "Surrogate", "<Deepline a=\"\xed\xa0\x80\"/>", false },
    { "AttributeWithoutQuotes", "<Deepline a=1/>", false },
    { "SpaceBeforeTagName", "< Deepline/>", false },
    { "UnclosedRoot", "<Deepline><PARAM/>", false },
    { "UnterminatedComment", "<Deepline><!-- </Deepline>", false },
    { "NoElement", "Deepline", false },
    { "Empty", "", false },
};

class StateText : public ::testing::TestWithParam<TextCase>
{
};
} // namespace

TEST_P (StateText, IsHandedToTheParserOnlyWhenPlainAndShallow)
{
    const auto& c = GetParam();
    // Kept in a variable because each call of text() builds a new string, and the pointer and size
    // below must belong to the same one.
    const auto text = c.text();
    EXPECT_EQ (stateXml::isSafe (text.data(), text.size()), c.safe);
}

// Names each test after its row; without this function they would only be numbered.
INSTANTIATE_TEST_SUITE_P (Cases, StateText, ::testing::ValuesIn (textCases),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (StateText, EndsAtTheFirstZeroByteAsTheParserDoes)
{
    // The zero is added as a string of length 1, since a literal would end at it. The nesting
    // behind it would be refused if it were read, as the "Deep" row shows.
    const std::string text = root + std::string (1, '\0') + repeated ("<a>", deep);
    EXPECT_TRUE (stateXml::isSafe (text.data(), text.size()));

    // The closing tag lies behind the zero, so the root counts as unclosed although the size
    // passed in covers it.
    const std::string cut = "<Deepline>" + std::string (1, '\0') + "</Deepline>";
    EXPECT_FALSE (stateXml::isSafe (cut.data(), cut.size()));
}
