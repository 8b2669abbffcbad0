#pragma once

// Include once, in the test's own source, in tests that run threads of their own.
//
// QtTest's watchdog thread starts and ends on QMutex, which ThreadSanitizer cannot see into
// (Qt is not instrumented), so it reports a race on the watchdog's wait condition at exit now
// and then. FluidSynth loads a SoundFont's samples on OpenMP threads, whose barriers (libgomp,
// not instrumented either) it cannot see. Only those places are silenced; the engine's own code
// is not.
extern "C" const char* __tsan_default_suppressions() {
    return "race:QWaitCondition::~QWaitCondition\n"
           "race:QTest::qRun\n"
           "race:libgomp.so\n";
}
