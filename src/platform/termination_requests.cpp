#include "platform/termination_requests.h"

#include <QCoreApplication>

#include <atomic>

#ifndef Q_OS_WIN
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

std::atomic<bool> requested { false };
int runsUnderWay = 0;

void quitUnlessARunIsGoing()
{
    if (runsUnderWay == 0)
        QCoreApplication::quit();
}

#ifndef Q_OS_WIN
// The handler may only set the flag and write to a pipe; the event loop hears the pipe and does the rest.
int wakeUp[2] = { -1, -1 };

void onTerminationSignal(int)
{
    const int savedErrno = errno;
    requested = true;
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = write(wakeUp[1], &byte, 1);
    errno = savedErrno;
}
#endif

} // namespace

void handleTerminationRequests()
{
#ifndef Q_OS_WIN
    struct sigaction ignore { };
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, nullptr);

    if (wakeUp[0] >= 0 || pipe2(wakeUp, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(wakeUp[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char bytes[16];
        while (read(wakeUp[0], bytes, sizeof bytes) > 0) { }
        quitUnlessARunIsGoing();
    });
    struct sigaction action { };
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // a page being written goes on being written
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
#endif
}

bool terminationRequested()
{
    return requested.load(std::memory_order_relaxed);
}

RunUnderWay::RunUnderWay()
{
    ++runsUnderWay;
}

RunUnderWay::~RunUnderWay()
{
    --runsUnderWay;
    if (terminationRequested())
        quitUnlessARunIsGoing();
}
