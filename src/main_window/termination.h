// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

class Form1;

// A request to end the program (SIGTERM, SIGHUP, SIGINT: a logout, a shutdown, a closed terminal, Ctrl+C), from the
// signal to the end of the process. The request ends the program at once, whatever box is open: before the window
// exists the event loop quits; once it exists the window ends what it is doing (Form1::endOnRequest: a run stops
// after the page in hand and its outcome goes to standard error) and quits. After that orderly end the process ends
// by the same signal, with its default action, as careful Unix programs do after their clean-up, so that a shell or
// a session manager sees what ended it. Without a request, closing the window ends the program with status 0, and
// a start that fails with status 1. Windows has no such signals: a logoff reaches the program as a window message,
// which Qt answers by quitting.
class Termination {
public:
    // Hears the requests from now on, on the event loop's thread; once, after the application object exists.
    Termination();
    Termination(const Termination&) = delete;
    Termination& operator=(const Termination&) = delete;

    // The window that a request is handed to, once it exists; nothing when it goes.
    void setWindow(Form1* window) { window_ = window; }

    // For the end of main(), once the event loop has returned with status: ends the process as the rule says, or
    // returns the status to end it with. A run the window gave up on may still wait in the kernel on a folder that
    // stopped answering, which keeps the process until the folder answers: the window goes first, and the process
    // ends at once, so that the run never finds what it uses destroyed under it.
    int end(std::unique_ptr<Form1> window, int status);

private:
    // Keeps the first request's signal for the end, and hands the request on.
    void endOnRequest(int signal);

    Form1* window_ = nullptr;
    int signal_ = 0; // the first request's
};
