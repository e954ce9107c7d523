#pragma once

#include <chrono>

// What a request to end the program does. SIGTERM and SIGHUP, which a logout, a shutdown or a closed terminal send,
// end the program at once, whatever box is open: while no run is going it quits; a run stops after the page in hand,
// gives the disk a moment, and the program then ends with status 1, its outcome told on standard error rather than in
// a box that nobody may be there to close. A run whose folder stopped answering is not waited for
// (BackgroundRun::stopsWithin). The platform only hears the signals (platform/termination_signals.h).
//
// Called once the application object exists; the program's event loop must be running for a request to end it,
// so that even a box shown at the start is closed by one.
void handleTerminationRequests();

// True once the program was asked to end; on any thread.
bool terminationRequested();

// While one lives, a termination request leaves the program running, for the run to stop first.
class RunUnderWay {
public:
    RunUnderWay();
    ~RunUnderWay();
    RunUnderWay(const RunUnderWay&) = delete;
    RunUnderWay& operator=(const RunUnderWay&) = delete;
};

// Whether a run that a termination request ended may still wait for the disk to take its pages, waiting already
// for this long: a moment if the request stopped the run before the wait began, not at all if it came during it.
bool mayWaitForTheDiskAfterARequest(bool requestedBeforeTheWait, std::chrono::milliseconds waited);

// Ends the program with status 1 once a run that a termination request ended has told its outcome.
void endAfterRun();
