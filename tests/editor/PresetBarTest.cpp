/*
 * Drives the preset bar inside the editor the processor creates, with clicks at positions in that
 * editor and with direct calls to the timer and menu handlers in place of a running message loop.
 * Results are read from the bar, the processor and the preset files. Each test starts without a
 * user data folder and with a new editor, and removes both at the end. Menu items are found by
 * their text in a second PresetBrowser over the same presets, so equal presets have to give equal
 * item ids.
 */
#include "widgets/Palette.h"
#include "window/PresetBar.h"
#include "window/ScaledEditor.h"
#include "PanelFixtures.h"
#include "Snapshots.h"
#include "presets/FactoryPresets.h"
#include "presets/UserDataFolder.h"
#include "presets/UserPresets.h"
#include "../AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
// A menu places itself on a display. Headless there is none: the framework gets one of the size
// the host tests' X server has, as it would find it there.
void provideADisplay()
{
    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    // The desktop object is shared by the whole process, so a display added for one test is still
    // there for the next, and a real one is left alone.
    if (! displays.displays.isEmpty())
        return;
    juce::Displays::Display display {};
    display.isMain = true;
    display.totalArea = display.userArea = { 0, 0, 1280, 1200 };
    display.scale = 1.0;
    display.dpi = 96.0;
    displays.displays.add (display);
}

class PresetBarTest : public ::testing::Test
{
protected:
    BassProcessor processor;
    Presets& presets = processor.presets();
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    // Points into the editor's children and owns nothing. open() looks it up for each new editor,
    // and it must not be used once that editor is gone.
    PresetBar* bar = nullptr;

    void SetUp() override
    {
        provideADisplay();
        // Done before the editor is created, so that presets left on disk by a run that broke off
        // are not there when it opens.
        userDataFolder().deleteRecursively();
        processor.eqDrawerOpen().store (false);
        open();
    }

    void TearDown() override
    {
        // A test may end with a menu still open inside the editor, so menus are closed before the
        // editor is destroyed. The folder goes last, when no editor is left to use it.
        juce::PopupMenu::dismissAllActiveMenus();
        editor.reset();
        userDataFolder().deleteRecursively();
    }

    void open()
    {
        editor.reset (processor.createEditor());
        editor->setVisible (true);
        for (auto* child : editor->getChildren())
            if (auto* found = dynamic_cast<PresetBar*> (child))
                bar = found;
        // A failure here only leaves open(), but as SetUp calls it, the test framework then skips
        // the test's body and the null pointer is not used.
        ASSERT_NE (bar, nullptr);
    }

    // Converts through every transform between the component and the editor, so the result is also
    // right when the window is scaled.
    juce::Rectangle<int> inEditor (juce::Component& c) const { return editor->getLocalArea (&c, c.getLocalBounds()); }
    void clickOn (juce::Component& c) { test::click (*editor, inEditor (c).getCentre()); }

    // The item of the bar's menu whose text starts so.
    int menuItem (const juce::String& start)
    {
        // The first item that fits wins, so the start has to be distinct enough. Submenus are not
        // searched. Item ids are never 0 in a menu, which makes 0 usable as the result after a
        // failure.
        PresetBrowser browser (presets);
        const auto menu = browser.menu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text.startsWith (start))
                return it.getItem().itemID;
        ADD_FAILURE() << "no item " << start;
        return 0;
    }

    static int textPixels (const juce::Image& image, juce::Rectangle<int> area)
    {
        int count = 0;
        // Brightness is that of the strongest channel, so a coloured pixel counts as text as
        // readily as a grey one, as long as one channel is above 60 %.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += image.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
        return count;
    }
};
} // namespace

TEST_F (PresetBarTest, FillsTheTopStripLeftOfTheSizeButton)
{
    auto& scaled = dynamic_cast<qm::ScaledEditor&> (*editor);
    const auto sizeButton = scaled.scaleButton().getBounds();
    EXPECT_EQ (sizeButton, juce::Rectangle<int> (editor->getWidth() - 50, 4, 44, 18)) << "where it always was";

    for (auto* part : std::initializer_list<juce::Component*> { &bar->previousButton(), &bar->nameButton(), &bar->nextButton(), &bar->abButton() })
    {
        const auto area = inEditor (*part);
        EXPECT_GE (area.getY(), 0);
        // getBottom() is the first row after the rectangle, so this leaves the strip's last row
        // free for the line.
        EXPECT_LE (area.getBottom(), qm::ScaledEditor::barHeight - 1) << "above the strip's line";
        EXPECT_LT (area.getRight(), sizeButton.getX());
        EXPECT_TRUE (part->isVisible());
    }
    EXPECT_EQ (bar->nameButton().getWidth(), PresetBar::nameWidth);
}

TEST_F (PresetBarTest, ShowsTheCurrentPresetAndMarksAChange)
{
    EXPECT_EQ (bar->nameButton().shownName(), "Default");
    EXPECT_FALSE (bar->nameButton().showsModified());

    processor.setCurrentProgram (4);
    // A change made in the processor reaches the bar at its next tick, which is called by hand
    // here. The same goes for the mark below, which also relies on preset 4 having a threshold
    // other than -40.
    bar->timerCallback();
    EXPECT_EQ (bar->nameButton().shownName(), factoryPresets()[4].name);
    EXPECT_FALSE (bar->nameButton().showsModified());

    test::setValue (processor.parameters(), ids::threshold, -40.0f);
    bar->timerCallback();
    EXPECT_TRUE (bar->nameButton().showsModified());
    test::writeSnapshot (test::snapshot (*editor).getClippedImage ({ 0, 0, editor->getWidth(), 60 }), "preset-bar-modified");
}

TEST_F (PresetBarTest, ArrowsStepThroughTheFactoryAndTheUsersPresetsRound)
{
    const int last = processor.getNumPrograms() - 1;
    clickOn (bar->nextButton());
    EXPECT_EQ (processor.getCurrentProgram(), 1);
    clickOn (bar->previousButton());
    // The first arrow went from 0 to 1, so the first click back returns to 0 and only this second
    // one passes the start of the list.
    clickOn (bar->previousButton());
    EXPECT_EQ (processor.getCurrentProgram(), last) << "round from the first to the last";

    ASSERT_TRUE (presets.saveUser ("Mine"));
    // Goes back to the end of the factory list, so the next click has to cross over into the
    // user's presets. With one of those, the click after it comes round to 0.
    processor.setCurrentProgram (last);
    clickOn (bar->nextButton());
    EXPECT_TRUE (presets.isUserPreset());
    // No tick in between: a click on an arrow updates the name by itself.
    EXPECT_EQ (bar->nameButton().shownName(), "Mine");
    clickOn (bar->nextButton());
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_FALSE (presets.isUserPreset());
}

TEST_F (PresetBarTest, TheAbButtonSwitchesSlots)
{
    clickOn (bar->abButton());
    EXPECT_TRUE (processor.abSlots().onB());
    EXPECT_TRUE (bar->abButton().showsB());
    clickOn (bar->abButton());
    EXPECT_FALSE (processor.abSlots().onB());
    EXPECT_FALSE (bar->abButton().showsB());
}

// The menu opens inside the window, under the name, with no modal loop: the click returns at once.
TEST_F (PresetBarTest, TheMenuOpensInsideTheWindowBelowTheName)
{
    ASSERT_TRUE (presets.saveUser ("Mine"));
    processor.setCurrentProgram (2);
    bar->timerCallback();
    const int childrenBefore = editor->getNumChildComponents();

    clickOn (bar->nameButton());

    ASSERT_EQ (editor->getNumChildComponents(), childrenBefore + 1);
    // Children are kept from back to front, so the menu just added is the last one.
    auto* menu = editor->getChildComponent (editor->getNumChildComponents() - 1);
    const auto name = inEditor (bar->nameButton());
    EXPECT_TRUE (menu->isVisible());
    EXPECT_GE (menu->getY(), name.getBottom() - 2);
    EXPECT_NEAR (menu->getX(), name.getX(), 8);
    EXPECT_GT (menu->getHeight(), 20 * processor.getNumPrograms());

    const auto image = test::snapshot (*editor);
    test::writeSnapshot (image, "window-preset-menu");
    // Stepping in from the border leaves only the menu's inside. The ground is then read 12 px
    // from its bottom-right corner, where no item text is expected.
    const auto inside = menu->getBounds().reduced (10);
    EXPECT_TRUE (test::close (image.getPixelAt (inside.getRight() - 2, inside.getBottom() - 2), qm::colour (qm::kPanel), 6))
        << "the menu's ground is the palette's panel colour";
    EXPECT_GT (textPixels (image, inside), 200) << "item names";
}

TEST_F (PresetBarTest, ChoosingAnItemLoadsIt)
{
    ASSERT_TRUE (presets.saveUser ("Mine"));
    bar->openMenu();
    // Passes on the id that a real choice would deliver, so no mouse event has to travel through
    // the open menu.
    bar->afterMenu (menuItem (factoryPresets()[6].name));
    EXPECT_EQ (processor.getCurrentProgram(), 6);
    bar->openMenu();
    bar->afterMenu (menuItem ("Mine"));
    EXPECT_TRUE (presets.isUserPreset());
    EXPECT_EQ (bar->nameButton().shownName(), "Mine");
}

// The text editor posts Return and Escape to itself as messages, which end in the handlers called
// here.
TEST_F (PresetBarTest, SaveAsAsksForTheNameInPlaceOfTheName)
{
    // Changed before saving, so the unmarked name at the end shows that the saved preset has
    // become the point of comparison.
    test::setValue (processor.parameters(), ids::ratio, 7.0f);
    bar->afterMenu (menuItem ("Save as"));
    auto& entry = bar->nameEntry();
    ASSERT_TRUE (entry.isVisible());
    EXPECT_FALSE (bar->nameButton().isVisible());
    EXPECT_EQ (entry.getBounds(), bar->nameButton().getBounds());

    // The slash cannot be part of a file name and is dropped, so both the file and the shown name
    // become "DeepLine".
    entry.setText ("Deep/Line", false);
    test::writeSnapshot (test::snapshot (*editor).getClippedImage ({ 0, 0, editor->getWidth(), 60 }), "preset-bar-naming");
    entry.onReturnKey();

    EXPECT_FALSE (entry.isVisible());
    EXPECT_TRUE (bar->nameButton().isVisible());
    EXPECT_TRUE (userPresets::fileFor ("DeepLine").existsAsFile());
    EXPECT_EQ (bar->nameButton().shownName(), "DeepLine");
    EXPECT_FALSE (bar->nameButton().showsModified());
}

TEST_F (PresetBarTest, EscapeOrAnUnusableNameSavesNothing)
{
    bar->afterMenu (menuItem ("Save as"));
    auto& entry = bar->nameEntry();
    entry.setText ("...", false);
    entry.onReturnKey();
    EXPECT_TRUE (entry.isVisible()) << "still asking";

    entry.onEscapeKey();
    EXPECT_FALSE (entry.isVisible());
    // The folder comes into being only with the first save, so its absence proves that nothing was
    // written.
    EXPECT_FALSE (userPresets::folder().exists());
    EXPECT_EQ (bar->nameButton().shownName(), "Default");
}

TEST_F (PresetBarTest, DeleteAsksFirst)
{
    ASSERT_TRUE (presets.saveUser ("Doomed"));
    // Looked up once, while the saved preset is current. The id stays usable below because the
    // list does not change until the deletion at the end.
    const int deleteItem = menuItem ("Delete");
    const int childrenBefore = editor->getNumChildComponents();

    bar->afterMenu (deleteItem);
    EXPECT_EQ (editor->getNumChildComponents(), childrenBefore + 1) << "the question, as a menu";
    EXPECT_TRUE (userPresets::fileFor ("Doomed").existsAsFile()) << "only asked so far";

    PresetBrowser browser (presets);
    // Called for its effect only: the id given to choose() next is one of this menu's items.
    browser.menu();
    ASSERT_EQ (browser.choose (deleteItem), PresetBrowser::Next::confirmDelete);
    int confirmItem = 0, keepItem = 0;
    const auto question = browser.deleteConfirmation();
    // The item that reads exactly "Delete" is the yes; the last of the others is taken as the no.
    for (juce::PopupMenu::MenuItemIterator it (question); it.next();)
        (it.getItem().text == "Delete" ? confirmItem : keepItem) = it.getItem().itemID;

    browser.confirm (keepItem);
    EXPECT_TRUE (userPresets::fileFor ("Doomed").existsAsFile());
    // The first question has been answered with no, so it has to be asked again before it can be
    // confirmed.
    browser.choose (deleteItem);
    browser.confirm (confirmItem);
    EXPECT_FALSE (userPresets::fileFor ("Doomed").exists());
}

TEST_F (PresetBarTest, TheMenuListsEveryPresetWithTheCurrentOneTicked)
{
    ASSERT_TRUE (presets.saveUser ("Mine"));
    processor.setCurrentProgram (3);
    PresetBrowser browser (presets);

    juce::StringArray items, ticked;
    const auto menu = browser.menu();
    // Skips separators and disabled entries, leaving what can be chosen: the presets and also the
    // commands.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID != 0 && it.getItem().isEnabled)
        {
            items.add (it.getItem().text);
            if (it.getItem().isTicked)
                ticked.add (it.getItem().text);
        }

    for (const auto& preset : factoryPresets())
        EXPECT_TRUE (items.contains (preset.name)) << preset.name;
    EXPECT_TRUE (items.contains ("Mine"));
    // Comparing whole arrays also proves that nothing else is ticked.
    EXPECT_EQ (ticked, juce::StringArray (factoryPresets()[3].name));
    EXPECT_FALSE (items.contains (juce::String::fromUTF8 ("Delete \xe2\x80\x9c") + factoryPresets()[3].name, true))
        << "a factory preset is not deleted";
}

TEST_F (PresetBarTest, ATickAllocatesNothingOnceItHasRun)
{
    processor.setCurrentProgram (2);
    // The first tick after a preset change takes over the new name and may allocate, so it runs
    // before counting starts.
    bar->timerCallback();
    long allocations = 0;
    for (int i = 0; i < 10; ++i)
    {
        // Set outside the counted scope, since changing a parameter may allocate by itself. The
        // values alternate so that each tick has a change to show: -30 differs from the preset and
        // -20 is its own value.
        test::setValue (processor.parameters(), ids::threshold, i % 2 == 0 ? -30.0f : -20.0f);
        {
            const ScopedAllocationCount counting;
            bar->timerCallback();
            allocations += counting.count();
        }
        EXPECT_EQ (bar->nameButton().showsModified(), i % 2 == 0) << "the tick saw the change";
    }
    EXPECT_EQ (allocations, 0);

    const ScopedAllocationCount guard;
    const auto text = juce::String ("Deep") + "line";
    EXPECT_GT (guard.count(), 0) << "the counter hears this program's allocations";
}

TEST_F (PresetBarTest, Renders)
{
    processor.setCurrentProgram (2);
    test::setValue (processor.parameters(), ids::drive, 30.0f);
    processor.abSlots().swap();
    // Comes after the preset, the drive change and the slot swap, so the bar in the picture shows
    // all three. The test has no expectation of its own.
    bar->timerCallback();
    test::writeSnapshot (test::snapshot (*editor), "window-preset-bar");
}
