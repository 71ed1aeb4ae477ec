#pragma once

#include "widgets/Editor.h"

#include <memory>

class BassProcessor;

// This plug-in's knob panel: its layout description, the compressor's gain reduction on the
// meter, the learn button's live status, the harmonics and drive accents, the "AUTO" toggle of
// Low Gain, the "EXT" toggle of SC HPF, which keys the compressor from the sidechain, and the
// "MATCH" toggle of Output, which switches Level Match, with the trim it applies beside it.
juce::StringArray bassPanelLayout();
std::unique_ptr<qm::Editor> makeBassPanel (BassProcessor& processor);
