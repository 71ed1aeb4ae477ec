/*
 * Checks the wrapper that puts a 26 px bar with a size button above an editor and scales that
 * editor by a percentage kept in a text file. A test first prepares the file, then opens a wrapper
 * around a plain Inner editor, because the factor is read on opening; after that it clicks the
 * button or resizes the inner editor. All tests share one file path, so its whole folder is
 * removed before and after each of them.
 */
#include "window/ScaledEditor.h"
#include "processor/BassProcessor.h"
#include "Mouse.h"

#include <gtest/gtest.h>

namespace
{
// Stands in for the plug-in's window: an editor of a given size that can grow like the drawer.
struct Inner : juce::AudioProcessorEditor
{
    // The size is set during construction, so the wrapper finds it when it takes the editor over.
    Inner (juce::AudioProcessor& p, int width, int height) : juce::AudioProcessorEditor (p) { setSize (width, height); }
};

class ScaledEditorTest : public ::testing::Test
{
protected:
    BassProcessor processor;

    void SetUp() override { qm::uiScaleFile().getParentDirectory().deleteRecursively(); }
    void TearDown() override { qm::uiScaleFile().getParentDirectory().deleteRecursively(); }

    static void store (const juce::String& text)
    {
        // SetUp has removed the folder, and the file cannot be written without it.
        qm::uiScaleFile().getParentDirectory().createDirectory();
        qm::uiScaleFile().replaceWithText (text);
    }

    std::unique_ptr<qm::ScaledEditor> open (int width = 884, int height = 670)
    {
        auto editor = std::make_unique<qm::ScaledEditor> (processor, std::make_unique<Inner> (processor, width, height));
        editor->setVisible (true); // clicks only reach visible components
        return editor;
    }

    // Relies on the wrapper adding the inner editor before its other children.
    static juce::Component& innerOf (qm::ScaledEditor& e) { return *e.getChildComponent (0); }
};

struct FileCase
{
    const char* name;
    const char* text; // nullptr: no file
    float factor;
    int width, height; // of the wrapper around an 884 x 670 editor
};

// Only the inner editor is scaled; the bar adds a fixed 26 px. At 85 % the width is 751.4, rounded
// to 751, and the height 569.5, rounded to the even 570, plus 26 makes 596. Blanks, a line break
// or a percent sign around a known number do no harm, while any other text falls back to 100 %.
const FileCase fileCases[] = {
    { "Missing", nullptr, 1.0f, 884, 696 },
    { "Hundred", "100", 1.0f, 884, 696 },
    { "EightyFiveWithLineBreak", "85\n", 0.85f, 751, 596 },
    { "EightyFiveWithPercentSign", "85%", 0.85f, 751, 596 },
    { "SeventyFiveWithBlanks", "  75 ", 0.75f, 663, 528 }, // 502.5 rounds to the even 502
    { "FractionIsNotAPercentage", "0.85", 1.0f, 884, 696 },
    { "OtherPercentage", "50", 1.0f, 884, 696 },
    { "Garbage", "large please", 1.0f, 884, 696 },
};

class ScaleFile : public ScaledEditorTest, public ::testing::WithParamInterface<FileCase>
{
};
} // namespace

TEST_P (ScaleFile, GivesTheFactorAndTheWrapperSize)
{
    const auto& c = GetParam();
    if (c.text != nullptr)
        store (c.text);

    const auto editor = open();
    EXPECT_FLOAT_EQ (editor->factor(), c.factor);
    EXPECT_EQ (editor->getWidth(), c.width);
    EXPECT_EQ (editor->getHeight(), c.height);
    EXPECT_EQ (editor->scaleButton().getButtonText(), juce::String (juce::roundToInt (c.factor * 100.0f)) + "%");
}

INSTANTIATE_TEST_SUITE_P (Cases, ScaleFile, ::testing::ValuesIn (fileCases),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (ScaledEditorTest, InnerEditorIsScaledBelowTheBar)
{
    store ("85");
    auto editor = open();
    // The point is scaled first and then moved down by the unscaled bar: 100 becomes 85 across and
    // 85 + 26 = 111 down.
    const auto at = editor->getLocalPoint (&innerOf (*editor), juce::Point<float> (100.0f, 100.0f));
    EXPECT_FLOAT_EQ (at.x, 85.0f);
    EXPECT_FLOAT_EQ (at.y, 85.0f + qm::ScaledEditor::barHeight);
    EXPECT_EQ (editor->scaleButton().getBounds(), juce::Rectangle<int> (editor->getWidth() - 50, 4, 44, 18));
}

TEST_F (ScaledEditorTest, ThreeClicksReturnToFullSizeAndLeaveItInTheFile)
{
    auto editor = open();
    const char* expected[] = { "85", "75", "100" };
    // The button goes from 100 to 85 to 75 and round again. The file is read after each click, so
    // each step has to be written at once and as a bare number.
    for (const auto* percent : expected)
    {
        test::click (*editor, editor->scaleButton().getBounds().getCentre());
        EXPECT_EQ (qm::uiScaleFile().loadFileAsString(), percent);
    }
    EXPECT_FLOAT_EQ (editor->factor(), 1.0f);
    EXPECT_EQ (editor->getBounds().getWidth(), 884);

    EXPECT_FLOAT_EQ (open()->factor(), 1.0f) << "a new editor reads what the last click left";
}

TEST_F (ScaledEditorTest, AnUnwritableFolderStillChangesTheOpenEditor)
{
    // A file where the folder should be: neither the folder nor the size file can be made.
    const auto folder = qm::uiScaleFile().getParentDirectory();
    // The folder above has to exist, or the file that blocks the way could not be made either.
    folder.getParentDirectory().createDirectory();
    folder.replaceWithText ("in the way");

    auto editor = open();
    test::click (*editor, editor->scaleButton().getBounds().getCentre());

    // The new factor applies to the open editor even though it could not be stored.
    EXPECT_FLOAT_EQ (editor->factor(), 0.85f);
    EXPECT_EQ (editor->getHeight(), 596);
    EXPECT_FALSE (qm::uiScaleFile().exists());
    folder.deleteFile();
}

// The drawer opening makes the inner editor 324 px taller: the wrapper grows by that times the
// factor, at most a pixel away because each height is rounded on its own.
TEST_F (ScaledEditorTest, FollowsTheInnerEditorsSize)
{
    for (const auto* percent : { "100", "85", "75" })
    {
        store (percent);
        auto editor = open();
        const float factor = editor->factor();
        const int closedHeight = editor->getHeight();

        // At 75 % the inner height goes from 502.5 to 745.5, rounded to 502 and 746: the wrapper
        // grows by 244 where 243 is exact.
        innerOf (*editor).setSize (884, 670 + 324);

        EXPECT_NEAR (editor->getHeight() - closedHeight, 324.0f * factor, 1.0f) << percent;
        auto& inner = innerOf (*editor);
        // Measured in floats, so this sees the transform itself, which follows the factor without
        // the rounding of the wrapper's size.
        const auto shown = editor->getLocalArea (&inner, inner.getLocalBounds().toFloat());
        EXPECT_FLOAT_EQ (shown.getY(), 26.0f) << percent;
        EXPECT_NEAR (shown.getWidth(), 884.0f * factor, 1.0e-3f) << percent;
        EXPECT_NEAR (shown.getHeight(), 994.0f * factor, 1.0e-3f) << percent;
    }
}

TEST_F (ScaledEditorTest, UsesTheApplicationDataFolderOfTheTestsOwnHome)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    EXPECT_TRUE (qm::uiScaleFile().isAChildOf (home)) << qm::uiScaleFile().getFullPathName();
    // The fixture deletes the size file's folder with all its contents, so the home directory must
    // be one made for the tests.
    EXPECT_TRUE (home.getFullPathName().contains ("deepline-test-")) << "tests never touch the user's real file";
    EXPECT_EQ (qm::uiScaleFile().getFileName(), "window-size.txt");
    EXPECT_EQ (qm::uiScaleFile().getParentDirectory().getFileName(), "Quillmoor");
}
