#pragma once

#include "ParameterChecks.h"

#include <cstddef>
#include <cstdint>

// The entry points libFuzzer calls: each target defines the second, FuzzSupport.cpp the first.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

// What the fuzz targets share: one framework initialisation and one private TMPDIR per run (the
// processors map their shared files there), one processor that every input of the run is given
// to, and the checks that make libFuzzer keep an input that breaks them.
namespace fuzz
{
BassProcessor& processor();

// Ends the run with a report, so that libFuzzer saves the input, unless the condition holds.
void require (bool holds, const char* what, const juce::String& detail = {});

// A state may be refused, leaving everything as it was, or restored, leaving every parameter a
// value it could have been set to; anything else is a fault.
void requireUnchangedOrLegal (BassProcessor& p, const test::Snapshot& before);
} // namespace fuzz
