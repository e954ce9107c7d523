#pragma once

// SIGTERM and SIGHUP, which a logout, a shutdown or a closed terminal send, end the program at once, whatever
// box is open: while no run is going it quits; a run stops at its next page, gives the disk a moment, and the
// program then ends with status 1, its outcome told on standard error rather than in a box that nobody may be
// there to close. A write past a file-size limit fails with an error, as on a full disk, instead of killing
// the program. Windows sends no such signals: a logoff reaches the program as a window message, which Qt
// answers by quitting, and the system ends whatever still runs.
//
// Called once the application object exists; the program's event loop must be running for a request to end
// it, so that even a box shown at the start is closed by one.
void handleTerminationRequests();

// True once the program was asked to end.
bool terminationRequested();

// While one lives, a termination request leaves the program running, for the run to stop at its next page.
class RunUnderWay {
public:
    RunUnderWay();
    ~RunUnderWay();
    RunUnderWay(const RunUnderWay&) = delete;
    RunUnderWay& operator=(const RunUnderWay&) = delete;
};

// Ends the program with status 1 once a run that a termination request ended has told its outcome.
void endAfterRun();
