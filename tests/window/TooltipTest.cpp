#include "RealWindow.h"
#include "XErrors.h"
#include "window/ScaledEditor.h"
#include "processor/BassProcessor.h"

#include <gtest/gtest.h>

// A tip shows inside the window when the mouse rests on a control: here the window-size button.
TEST (Tooltips, ShowAfterTheMouseRestsOnTheScaleButton)
{
    ignoreXErrors();
    BassProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto& scaled = dynamic_cast<qm::ScaledEditor&> (*editor);
    juce::DocumentWindow window ("Deepline", juce::Colours::black, 0);
    window.setUsingNativeTitleBar (true);
    window.setContentNonOwned (editor.get(), true);
    window.setVisible (true);
    ASSERT_TRUE (test::parkPointerOff (window));

    juce::TooltipWindow* tooltips = nullptr;
    for (auto* child : scaled.getChildren())
        if (auto* found = dynamic_cast<juce::TooltipWindow*> (child))
            tooltips = found;
    ASSERT_NE (tooltips, nullptr) << "the window has a tooltip window of its own";

    auto& button = scaled.scaleButton();
    bool shownBeforeHover = true;
    juce::Image shot;
    test::Steps ({ { 1000, [&]
                     {
                         shownBeforeHover = tooltips->isVisible();
                         // The pointer moves over the button, and the window hears of it as it does from
                         // the window system.
                         const auto over = button.getScreenBounds().getCentre().toFloat();
                         juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (over);
                         auto* peer = window.getPeer();
                         peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal (over), {},
                                                 0.0f, 0.0f, juce::Time::currentTimeMillis());
                     } },
                   { 2000, [&] { shot = scaled.createComponentSnapshot (scaled.getLocalBounds()); } } })
        .run();

    EXPECT_FALSE (shownBeforeHover);
    EXPECT_TRUE (tooltips->isVisible()) << "a tip shows once the mouse rests on the button";
    // The tip shown is the button's: a tip window is as wide as its text.
    EXPECT_EQ (tooltips->getTipFor (button), "Window size");
    const auto expected = tooltips->getLookAndFeel().getTooltipBounds ("Window size", {}, { 0, 0, 10000, 10000 });
    EXPECT_EQ (tooltips->getWidth(), expected.getWidth());
    EXPECT_TRUE (scaled.getLocalBounds().contains (tooltips->getBoundsInParent())) << tooltips->getBoundsInParent().toString();

    juce::File (DEEPLINE_SNAPSHOT_DIR).getChildFile ("tooltip-window-size.png").deleteFile();
    juce::FileOutputStream out (juce::File (DEEPLINE_SNAPSHOT_DIR).getChildFile ("tooltip-window-size.png"));
    juce::PNGImageFormat().writeImageToStream (shot, out);
    window.clearContentComponent();
}
