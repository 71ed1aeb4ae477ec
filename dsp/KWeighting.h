#pragma once

#include "dsp/Biquad.h"
#include "dsp/FreeEq.h"

// The frequency weighting under which ITU-R BS.1770 measures loudness: a high shelf of about
// +4 dB above 2 kHz, for the head's effect on what reaches the ear, then a high pass near 38 Hz,
// so that the lowest octave counts for little. The standard tabulates both sections at 48 kHz;
// they are designed here for any rate from the analogue sections behind that table, through the
// bilinear transform prewarped at each section's own frequency, so that at 48 kHz they are the
// table's.
namespace qm::kWeighting
{
FreeEq::Coefficients shelfDesign (double sampleRate);
FreeEq::Coefficients highPassDesign (double sampleRate);

// The same as single-precision sections.
void sections (Biquad& shelf, Biquad& highPass, double sampleRate);
} // namespace qm::kWeighting
