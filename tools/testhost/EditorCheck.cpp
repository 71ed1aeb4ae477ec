#include "EditorCheck.h"
#include "XErrors.h"

#include <iostream>

namespace
{
constexpr int settleMs = 5000;
constexpr int stepMs = 50;

juce::String sizeText (const juce::Component& c) { return juce::String (c.getWidth()) + " x " + juce::String (c.getHeight()); }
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

        // The plug-in's view may reach its final size only once its window is on the screen.
        for (int waited = 0; waited < settleMs && ! ok; waited += stepMs)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (stepMs);
            ok = editor->getWidth() == expectedWidth && editor->getHeight() == expectedHeight;
        }
        std::cout << (ok ? "PASS" : "FAIL") << " editor: " << sizeText (*editor) << " on screen (expected "
                  << expectedWidth << " x " << expectedHeight << ")" << std::endl;
        window.clearContentComponent();
    }
    editor.reset();
    return ok;
}
