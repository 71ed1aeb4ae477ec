#pragma once

// The main parameters' defaults, in the parameters' own units and a choice's as its item index:
// the parameter layout gives them to the parameters, and the stages' Controls start from them, so
// that a stage set up without the processor behaves as the plug-in does at its defaults. Named as
// in ParamIds.h. Two-item choices read as set at item 1, except the compressor's, whose item 0 is
// "On".
namespace defaults
{
inline constexpr int bypass = 0; // Active
inline constexpr float subFilter = 30.0f;
inline constexpr float lowLock = 40.0f;
inline constexpr float lowGain = 0.0f;
inline constexpr int lowAutoGain = 1; // On
inline constexpr int compressor = 0;  // On
inline constexpr int mode = 0;        // Steady
inline constexpr int style = 1;       // Vox
inline constexpr float threshold = -18.0f;
inline constexpr float ratio = 4.0f;
inline constexpr float attack = 25.0f;
inline constexpr float release = 150.0f;
inline constexpr float mix = 100.0f;
inline constexpr float sideChainHpf = 100.0f;
inline constexpr int learn = 0; // Learn: not listening
inline constexpr float harmonicsMix = 100.0f;
inline constexpr float drive = 0.0f;
inline constexpr float harmonicSplit1 = 250.0f;
inline constexpr float harmonicSplit2 = 700.0f;
inline constexpr float harmonicSplit3 = 2000.0f;
inline constexpr float harmonicZone1 = 0.0f;
inline constexpr float harmonicZone2 = 0.0f;
inline constexpr float harmonicZone3 = 0.0f;
inline constexpr float harmonicZone4 = 0.0f;
inline constexpr float driveLowLimit = 30.0f;
inline constexpr float driveHighLimit = 20000.0f;
inline constexpr int limiter = 1; // On
inline constexpr float ceiling = -1.0f;
inline constexpr float output = 0.0f;
inline constexpr int lowLockBypass = 0;   // Active
inline constexpr int harmonicsBypass = 0; // Active
inline constexpr int driveBypass = 0;     // Active
inline constexpr int sideChainKey = 0;    // Internal
inline constexpr int levelMatch = 0;      // Off
} // namespace defaults
