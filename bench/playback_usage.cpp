/*
 * Samples the process's CPU times and context-switch counts with getrusage; subtracting an earlier
 * sample from a later one gives the cost of the interval between them.
 */
#include "playback_usage.h"

#include <sys/resource.h>

namespace bench {

namespace {

double seconds(const timeval& time) {
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}

} // namespace

Usage Usage::now() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {seconds(usage.ru_utime), seconds(usage.ru_stime), usage.ru_nvcsw, usage.ru_nivcsw};
}

Usage Usage::operator-(const Usage& earlier) const {
    return {userS - earlier.userS, systemS - earlier.systemS, wakeups - earlier.wakeups,
            preemptions - earlier.preemptions};
}

} // namespace bench
