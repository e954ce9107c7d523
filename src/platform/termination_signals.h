// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// Turns SIGTERM, SIGHUP and SIGINT, which a logout, a shutdown, a closed terminal and Ctrl+C send, into a call of
// onRequest with the signal on the thread of the event loop, which must be running to hear them. A signal that the
// program was started with ignored (as nohup ignores SIGHUP) stays ignored. A write past a file-size limit fails with
// an error, as on a full disk, instead of killing the program. Windows sends no such signals: a logoff reaches the
// program as a window message, which Qt answers by quitting, and the system ends whatever still runs.
//
// Called once, after the application object exists.
void hearTerminationSignals(std::function<void(int signal)> onRequest);

// Keeps those signals off the calling thread, so that the event loop's thread hears them even while this one waits
// in the kernel on a folder that stopped answering.
void leaveTerminationSignalsToOtherThreads();

// Ends the process by the signal, with the signal's default action. Never returns.
[[noreturn]] void endBySignal(int signal);
