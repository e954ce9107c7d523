#pragma once

// SIGTERM and SIGHUP, which a logout, a shutdown or a closed terminal send, end the program as the user would:
// while no run is going it quits at once; a run ends as Cancel ends it, with its closing message, and then the
// program quits. A write past a file-size limit fails with an error, as on a full disk, instead of killing the
// program. Windows sends no such signals: a logoff reaches the program as a window message, which Qt answers
// by quitting, and the system ends whatever still runs.
//
// Called once the application object exists.
void handleTerminationRequests();

// True once the program was asked to end.
bool terminationRequested();

// While one lives, a termination request waits for the run to end; the program quits when it goes.
class RunUnderWay {
public:
    RunUnderWay();
    ~RunUnderWay();
    RunUnderWay(const RunUnderWay&) = delete;
    RunUnderWay& operator=(const RunUnderWay&) = delete;
};
