/*
 * Shows the plug-in's editor in a real window and runs the message loop until a timer sees the
 * expected size or gives up, then prints PASS or FAIL and returns the same result. It has to be
 * called on the message thread, outside a running dispatch loop. The editor outlives the window
 * that shows it, so the teardown order matters.
 */
#include "EditorCheck.h"
#include "XErrors.h"

#include <iostream>

namespace
{
constexpr int settleMs = 5000;
constexpr int stepMs = 50;

juce::String sizeText (const juce::Component& c) { return juce::String (c.getWidth()) + " x " + juce::String (c.getHeight()); }

// Runs the message loop until the editor has the expected size or settleMs have passed. The
// plug-in's view may reach its final size only once its window is on the screen.
class SizeWatch : private juce::Timer
{
public:
    SizeWatch (const juce::Component& e, int width, int height) : editor (e), expectedWidth (width), expectedHeight (height) {}

    bool waitForSize()
    {
        startTimer (stepMs);
        // Blocks until timerCallback stops the loop, at the first tick at the earliest. Both
        // success and timeout end it, hence the second look at the size.
        juce::MessageManager::getInstance()->runDispatchLoop();
        return reached();
    }

private:
    bool reached() const { return editor.getWidth() == expectedWidth && editor.getHeight() == expectedHeight; }

    void timerCallback() override
    {
        // Counts ticks, not clock time: 5000 / 50 allows 100 of them, and late ticks stretch the
        // wait.
        waited += stepMs;
        if (! reached() && waited < settleMs)
            return;
        stopTimer();
        juce::MessageManager::getInstance()->stopDispatchLoop();
    }

    const juce::Component& editor;
    const int expectedWidth, expectedHeight;
    int waited = 0;
};
} // namespace

bool checkEditor (juce::AudioPluginInstance& instance, int expectedWidth, int expectedHeight)
{
    ignoreXErrors();

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
    if (editor == nullptr)
    {
        std::cout << "FAIL editor: the plug-in made none" << std::endl;
        return false;
    }

    bool ok = false;
    {
        juce::DocumentWindow window ("Deepline", juce::Colours::black, 0);
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);

        ok = SizeWatch (*editor, expectedWidth, expectedHeight).waitForSize();
        std::cout << (ok ? "PASS" : "FAIL") << " editor: " << sizeText (*editor) << " on screen (expected "
                  << expectedWidth << " x " << expectedHeight << ")" << std::endl;
        // The window only borrows the editor, so it lets go here and is destroyed at the end of
        // this scope, before the editor is deleted.
        window.clearContentComponent();
    }
    editor.reset();
    return ok;
}
