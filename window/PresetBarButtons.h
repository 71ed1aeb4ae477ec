#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The preset bar's buttons, drawn as the size button beside them is (the framework's look with the
// palette's panel colour), with what each shows painted on top. Each repaints only when what it
// shows changes.

// An arrow to the previous or the next preset.
class StepButton : public juce::Button
{
public:
    explicit StepButton (bool forward);
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    const bool forward;
};

// The current preset's name with a dot once the settings differ from it, and the menu's arrow.
class PresetNameButton : public juce::Button
{
public:
    PresetNameButton();
    void show (const juce::String& name, bool modified);
    const juce::String& shownName() const noexcept { return shown; }
    bool showsModified() const noexcept { return modifiedMark; }
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    juce::String shown;
    bool modifiedMark = false;
};

// The two slots, A and B, with the one in use lit.
class AbButton : public juce::Button
{
public:
    AbButton();
    void show (bool slotB);
    bool showsB() const noexcept { return onB; }
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    bool onB = false;
};
