#pragma once

#include <vector>

// What a host should see of Deepline, written out independently of the plug-in's code: the
// parameter count and a sample of parameters across the whole list (main controls, choices,
// skewed ranges, the first and last equaliser fields) with their position, name and default.
struct ExpectedParameter
{
    int index;
    const char* name;
    float start, end, skew, plainDefault; // a choice: 0 to items - 1, skew 1, the default item

    float normalisedDefault (bool skewed) const;
};

// A plain value as a host carries it: VST3 the plug-in's own (skewed) normalised value; an LV2 host
// sees the plain range and normalises it linearly.
float hostNormalised (float plain, float start, float end, float skew, bool skewed);

constexpr int expectedParameterCount = 147;
// The VST3 and LV2 wrappers add a host bypass parameter of their own, also named "Bypass"; for a
// plug-in with programs the VST3 wrapper adds a program parameter, named "Program", too.
constexpr int wrapperParameterCount (bool isVst3) { return isVst3 ? 2 : 1; }
constexpr const char* wrapperProgramParameterName = "Program";

// Deepline's factory presets, which hosts list as programs: at least this many, each named
// differently.
constexpr int minimumProgramCount = 12;

std::vector<ExpectedParameter> expectedParameters();
