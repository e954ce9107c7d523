#pragma once

// Between the part of termination handling that every system shares and the part of each system.

// Notes that the program was asked to end; safe in a signal handler.
void noteTerminationRequest();

// Quits the program now, or once the run under way has ended.
void quitUnlessARunIsGoing();
