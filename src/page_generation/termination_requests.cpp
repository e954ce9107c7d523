#include "page_generation/termination_requests.h"

#include "platform/termination_signals.h"

#include <QCoreApplication>

#include <atomic>

namespace {

std::atomic<bool> requested { false };
int runsUnderWay = 0;
int exitStatus = 0; // 1 once a run was ended by a request

void quitUnlessARunIsGoing()
{
    // Every event loop ends, a message box's too.
    if (runsUnderWay == 0)
        QCoreApplication::exit(exitStatus);
}

} // namespace

void handleTerminationRequests()
{
    hearTerminationSignals([] {
        requested = true;
        quitUnlessARunIsGoing();
    });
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
}

bool mayWaitForTheDiskAfterARequest(bool requestedBeforeTheWait, std::chrono::milliseconds waited)
{
    // Nobody waits for more after a logout or shutdown.
    constexpr std::chrono::milliseconds momentAfterARequest { 1000 };
    return requestedBeforeTheWait && waited < momentAfterARequest;
}

void endAfterRun()
{
    exitStatus = 1;
    quitUnlessARunIsGoing();
}
