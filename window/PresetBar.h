#pragma once

#include "widgets/Look.h"
#include "widgets/PacedTimer.h"
#include "window/PresetBarButtons.h"
#include "window/PresetBrowser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class BassProcessor;

// The presets in the window's top strip: arrows to the previous and the next preset, the current
// preset's name (with a dot once the settings differ from it), which opens the menu of presets,
// and the A/B switch. Menus open inside the window without a modal loop; "Save as…" asks for the
// name in place of the preset's name. What the bar shows it reads on its ticks.
class PresetBar : public juce::Component,
                  public qm::Paced
{
public:
    explicit PresetBar (BassProcessor& processor);
    ~PresetBar() override;

    void resized() override;

    // Reads what the bar shows: the preset's name, whether the settings differ from it, the slot.
    void timerCallback() override;

    // What a click on the name does, and what choosing an item of that menu does.
    void openMenu();
    void afterMenu (int itemId);

    StepButton& previousButton() noexcept { return previous; }
    StepButton& nextButton() noexcept { return next; }
    PresetNameButton& nameButton() noexcept { return name; }
    AbButton& abButton() noexcept { return ab; }
    juce::TextEditor& nameEntry() noexcept { return entry; }

    static constexpr int stepWidth = 20;
    static constexpr int nameWidth = 220;
    static constexpr int abWidth = 44;

private:
    Presets& presets;
    AbSlots& slots;
    PresetBrowser browser { presets };
    // The palette's colours for the menus.
    qm::Look menuLook;
    StepButton previous { false };
    StepButton next { true };
    PresetNameButton name;
    AbButton ab;
    juce::TextEditor entry;
    bool menuOpen = false;

    void showMenu (juce::PopupMenu menu, std::function<void (int)> then);
    void askForName();
    void endNaming (bool save);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
