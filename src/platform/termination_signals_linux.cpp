// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/termination_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Carries termination signals from a handler to the event loop through a non-blocking pipe: the
// handler writes the signal's number as one byte, and a socket notifier reads it and calls
// onRequest. Other threads can block these signals, and endBySignal finally restores the default
// action and raises the signal again.
constexpr int terminationSignals[] = { SIGTERM, SIGHUP, SIGINT };

// The handler may only write to a pipe; the event loop hears the pipe and tells the request.
int wakeUp[2] = { -1, -1 };

void onTerminationSignal(int signal)
{
    // The write may change errno under the code that the signal interrupted.
    const int savedErrno = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t ignored = write(wakeUp[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

void hearTerminationSignals(std::function<void(int signal)> onRequest)
{
    struct sigaction ignore { };
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, nullptr);

    // A second call finds the pipe in place and leaves the first callback standing.
    if (wakeUp[0] >= 0 || pipe2(wakeUp, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(wakeUp[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [onRequest = std::move(onRequest)] {
        char bytes[16];
        ssize_t got = 0;
        int signal = 0;
        // Empties the pipe but keeps only the first signal: bytes 15 and 1 waiting together give
        // one call with 15.
        while ((got = read(wakeUp[0], bytes, sizeof bytes)) > 0)
            if (signal == 0)
                signal = bytes[0];
        if (signal != 0)
            onRequest(signal);
    });
    // The handlers go in last, once the pipe they write to exists.
    struct sigaction action { };
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // a page being written goes on being written
    for (const int signal : terminationSignals) {
        struct sigaction inherited { };
        if (sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler != SIG_IGN)
            sigaction(signal, &action, nullptr);
    }
}

void leaveTerminationSignalsToOtherThreads()
{
    sigset_t termination;
    sigemptyset(&termination);
    for (const int signal : terminationSignals)
        sigaddset(&termination, signal);
    pthread_sigmask(SIG_BLOCK, &termination, nullptr);
}

void endBySignal(int signal)
{
    struct sigaction byDefault { };
    byDefault.sa_handler = SIG_DFL;
    // The default action is set before unblocking, so that a signal already pending ends the
    // process instead of running the handler.
    sigaction(signal, &byDefault, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    // Follows the shell's convention for death by signal: SIGTERM, 15, gives 143.
    std::_Exit(128 + signal); // should the signal not end the process
}
