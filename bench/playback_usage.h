#pragma once

#include <cstdint>

namespace bench {

// What the whole process has cost so far, every thread included (getrusage(RUSAGE_SELF)).
struct Usage {
    double userS = 0;             // s
    double systemS = 0;           // s
    std::int64_t wakeups = 0;     // voluntary context switches: waits that ended
    std::int64_t preemptions = 0; // involuntary context switches

    static Usage now();
    Usage operator-(const Usage& earlier) const;
    double cpuS() const { return userS + systemS; } // s
};

} // namespace bench
