#pragma once

// Include once, in the test's own source, in tests that run threads of their own.
//
// QtTest's watchdog thread starts and ends on QMutex, which ThreadSanitizer cannot see into
// (Qt is not instrumented), so it reports a race on the watchdog's wait condition at exit now
// and then. Only those two places in Qt are silenced; the engine's own code is not.
extern "C" const char* __tsan_default_suppressions() {
    return "race:QWaitCondition::~QWaitCondition\n"
           "race:QTest::qRun\n";
}
