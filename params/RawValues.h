#pragma once

#include <atomic>

// A parameter's raw value as the audio thread reads it: a float in the parameter's own units, a
// choice's index as a float, a two-item choice on its second item above one half.
namespace qm::params
{
inline float value (const std::atomic<float>* raw) noexcept { return raw->load(); }
inline bool isOn (const std::atomic<float>* raw) noexcept { return raw->load() > 0.5f; }
} // namespace qm::params
