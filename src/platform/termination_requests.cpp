#include "platform/termination_requests.h"

#include "platform/termination_requests_internal.h"

#include <QCoreApplication>

#include <atomic>

namespace {

std::atomic<bool> requested { false };
int runsUnderWay = 0;

} // namespace

void noteTerminationRequest()
{
    requested = true;
}

void quitUnlessARunIsGoing()
{
    if (runsUnderWay == 0)
        QCoreApplication::quit();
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
