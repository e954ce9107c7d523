// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/termination.h"

#include "main_window/background_run.h"
#include "main_window/form1.h"
#include "platform/termination_signals.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

Termination::Termination()
{
    hearTerminationSignals([this](int signal) { endOnRequest(signal); });
}

void Termination::endOnRequest(int signal)
{
    if (signal_ == 0)
        signal_ = signal;
    if (window_)
        window_->endOnRequest();
    else
        QCoreApplication::exit(); // every event loop ends, a message box's too
}

int Termination::end(std::unique_ptr<Form1> window, int status)
{
    window_ = nullptr;
    const bool runGoing = BackgroundRun::anyGoing();
    if (runGoing) {
        window.reset();
        QCoreApplication::processEvents(); // the window is taken off the screen now
    }
    std::fflush(nullptr);
    if (signal_ != 0)
        endBySignal(signal_);
    if (runGoing)
        std::_Exit(status);
    return status;
}
