// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/termination_signals.h"

#include <cstdlib>

// Windows sends no termination signals: a logoff reaches the program as a window message, which Qt answers by
// quitting.
void hearTerminationSignals(std::function<void(int)>) { }

void leaveTerminationSignalsToOtherThreads() { }

void endBySignal(int)
{
    std::_Exit(1);
}
