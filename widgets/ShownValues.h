#pragma once

#include <cstring>
#include <vector>

namespace qm
{
// The values a widget's picture was last painted from. Each timer tick collects what the picture
// would now be drawn from and repaints only when that differs, so a widget at rest paints nothing
// and every change still shows. Values are compared bit for bit, so a NaN that stays a NaN is no
// change. The values' storage grows in the first ticks only, or never when it is given room for
// them all up front.
class ShownValues
{
public:
    explicit ShownValues (size_t room = 0) { values.reserve (room); }

    // Starts collecting a tick's values.
    void begin() noexcept
    {
        count = 0;
        changed = false;
    }

    void add (float value)
    {
        if (count < values.size())
        {
            changed = changed || std::memcmp (&values[count], &value, sizeof value) != 0;
            values[count] = value;
        }
        else
        {
            values.push_back (value);
            changed = true;
        }
        ++count;
    }

    void add (bool value) { add (value ? 1.0f : 0.0f); }
    void add (int value) { add ((float) value); }

    template <typename Values>
    void addAll (const Values& all)
    {
        for (const auto value : all)
            add (value);
    }

    // True when this tick's values differ from the last tick's: the picture needs painting.
    bool end()
    {
        if (count != values.size())
        {
            values.resize (count);
            changed = true;
        }
        return changed;
    }

private:
    std::vector<float> values;
    size_t count = 0;
    bool changed = false;
};
} // namespace qm
