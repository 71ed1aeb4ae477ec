/*
 * Ties the arrows, the name button and the A/B switch to the presets and the slots. Arrow and A/B
 * clicks act on PresetBrowser or the slots, then call timerCallback(), which reads the result back
 * into the buttons. Menus and naming finish later, in callbacks: openMenu() leads through
 * showMenu() to afterMenu(), which may open a second menu or put the text entry in the name's
 * place until endNaming().
 */
#include "window/PresetBar.h"

#include "widgets/Fonts.h"
#include "widgets/Palette.h"
#include "processor/BassProcessor.h"
#include "presets/UserPresets.h"

#include <tuple>

namespace
{
constexpr int refreshMs = 100;
constexpr int menuItemHeight = 20;

void colourEntry (juce::TextEditor& entry)
{
    entry.setColour (juce::TextEditor::backgroundColourId, qm::colour (qm::kPanel));
    entry.setColour (juce::TextEditor::textColourId, qm::colour (qm::kCream));
    entry.setColour (juce::TextEditor::outlineColourId, qm::colour (qm::kCyan, 0x80));
    entry.setColour (juce::TextEditor::focusedOutlineColourId, qm::colour (qm::kCyan));
    entry.setColour (juce::TextEditor::highlightColourId, qm::colour (qm::kCyan, 0x4c));
    entry.setColour (juce::CaretComponent::caretColourId, qm::colour (qm::kCyan));
}
} // namespace

PresetBar::PresetBar (BassProcessor& processor) : presets (processor.presets()), slots (processor.abSlots())
{
    menuLook.setColour (juce::PopupMenu::headerTextColourId, qm::colour (qm::kCyan));

    previous.setConnectedEdges (juce::Button::ConnectedOnRight);
    name.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    next.setConnectedEdges (juce::Button::ConnectedOnLeft);
    // The tick is run by hand after a click, so the new name shows at once instead of at the next
    // tick.
    previous.onClick = [this] { browser.step (-1); timerCallback(); };
    next.onClick = [this] { browser.step (1); timerCallback(); };
    name.onClick = [this] { openMenu(); };
    ab.onClick = [this] { slots.swap(); timerCallback(); };
    for (auto* button : std::initializer_list<juce::Component*> { &previous, &name, &next, &ab })
        addAndMakeVisible (button);

    colourEntry (entry);
    entry.setFont (qm::font (12.0f));
    entry.setIndents (7, 2);
    entry.setInputRestrictions (userPresets::maxNameLength);
    entry.setTextToShowWhenEmpty ("Name of the preset", qm::colour (qm::kCream, 0x66));
    entry.onReturnKey = [this] { endNaming (true); };
    entry.onEscapeKey = [this] { endNaming (false); };
    entry.onFocusLost = [this] { endNaming (false); };
    addChildComponent (entry);

    timerCallback();
    startPaced (refreshMs);
}

PresetBar::~PresetBar()
{
    // An open menu draws with this bar's look.
    if (menuOpen)
        juce::PopupMenu::dismissAllActiveMenus();
}

void PresetBar::resized()
{
    const int h = getHeight();
    // The arrows, the gap and the switch take 92 pixels and the name gets the rest, up to its full
    // 220: a bar 300 wide gives it 208, one under 92 gives it 0 rather than a negative width.
    const int nameW = juce::jlimit (0, nameWidth, getWidth() - 2 * stepWidth - 8 - abWidth);
    previous.setBounds (0, 0, stepWidth, h);
    name.setBounds (previous.getRight(), 0, nameW, h);
    next.setBounds (name.getRight(), 0, stepWidth, h);
    ab.setBounds (next.getRight() + 8, 0, abWidth, h);
    entry.setBounds (name.getBounds());
}

void PresetBar::timerCallback()
{
    // make_tuple copies the name, which matters because shownName() refers to the very string that
    // show() overwrites: a reference would equal itself and hide a change of name.
    const auto shownBefore = std::make_tuple (name.shownName(), name.showsModified(), ab.showsB());
    name.show (presets.currentName(), presets.modified());
    ab.show (slots.onB());
    paced (std::make_tuple (name.shownName(), name.showsModified(), ab.showsB()) != shownBefore);
}

void PresetBar::openMenu()
{
    showMenu (browser.menu(), [this] (int itemId) { afterMenu (itemId); });
}

// Inside the window, below the name: a menu of its own window could open behind the host's. The
// menu places itself on a display; with none (no connection to one) there is no menu.
void PresetBar::showMenu (juce::PopupMenu menu, std::function<void (int)> then)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return;
    menu.setLookAndFeel (&menuLook);
    menuOpen = true;
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (&name)
                             .withParentComponent (getTopLevelComponent())
                             .withMinimumWidth (name.getWidth())
                             .withStandardItemHeight (menuItemHeight);
    // The answer comes after this method has returned, when the bar may be gone; `then` holds a
    // plain pointer to it, so the SafePointer is checked first.
    menu.showMenuAsync (options, [bar = juce::Component::SafePointer<PresetBar> (this), then] (int itemId)
    {
        if (bar == nullptr)
            return;
        // Cleared before `then` runs, because `then` may open the delete question, which sets the
        // flag again; in the other order the destructor would miss that menu.
        bar->menuOpen = false;
        then (itemId);
    });
}

void PresetBar::afterMenu (int itemId)
{
    switch (browser.choose (itemId))
    {
        case PresetBrowser::Next::askForName:    askForName(); break;
        // The answer goes straight to the browser, so the bar shows its outcome on a later tick.
        case PresetBrowser::Next::confirmDelete: showMenu (browser.deleteConfirmation(), [this] (int answer) { browser.confirm (answer); }); break;
        case PresetBrowser::Next::nothing:       break;
    }
    timerCallback();
}

void PresetBar::askForName()
{
    entry.setText (presets.isUserPreset() ? presets.currentName() : juce::String(), false);
    name.setVisible (false);
    entry.setVisible (true);
    entry.selectAll();
    // Focus comes last, since a component that is not showing can't take it.
    entry.grabKeyboardFocus();
}

// A name with nothing usable in it keeps the entry open; Escape or a click elsewhere closes it.
void PresetBar::endNaming (bool save)
{
    // Hiding the entry takes its focus away, which calls back here through onFocusLost; by then it
    // is invisible, so that second call ends at once.
    if (! entry.isVisible() || (save && ! browser.save (entry.getText())))
        return;
    entry.setVisible (false);
    name.setVisible (true);
    timerCallback();
}
