#pragma once

#include <sys/types.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace cpu
{
// The CPU time a process has used, all its threads together, in seconds: this process's for pid 0.
// The time is the process's own, so other processes loading the machine do not add to it (though
// they may slow what it does); -1 when the process cannot be read.
inline double processSeconds (pid_t pid = 0)
{
    clockid_t clock = CLOCK_PROCESS_CPUTIME_ID;
    if (pid != 0 && clock_getcpuclockid (pid, &clock) != 0)
        return -1.0;
    timespec t {};
    if (clock_gettime (clock, &t) != 0)
        return -1.0;
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

inline double wallSeconds()
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The share of one core a process spends between start() and share(), in percent.
class Share
{
public:
    explicit Share (pid_t process = 0) : pid (process) {}

    void start()
    {
        cpuAtStart = processSeconds (pid);
        wallAtStart = wallSeconds();
    }

    double share() const
    {
        const double wall = wallSeconds() - wallAtStart;
        return wall > 0.0 ? 100.0 * (processSeconds (pid) - cpuAtStart) / wall : 0.0;
    }

private:
    pid_t pid;
    double cpuAtStart = 0.0;
    double wallAtStart = 0.0;
};

inline double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}
} // namespace cpu
