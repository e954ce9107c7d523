#include "platform/termination_requests.h"

#include "platform/termination_requests_internal.h"

#include <QCoreApplication>

#include <atomic>

namespace {

std::atomic<bool> requested { false };
int runsUnderWay = 0;
int exitStatus = 0; // 1 once a run was ended by a request

} // namespace

void noteTerminationRequest()
{
    requested = true;
}

void quitUnlessARunIsGoing()
{
    // Every event loop ends, a message box's too.
    if (runsUnderWay == 0)
        QCoreApplication::exit(exitStatus);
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

void endAfterRun()
{
    exitStatus = 1;
    quitUnlessARunIsGoing();
}
