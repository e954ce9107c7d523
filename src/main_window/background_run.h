// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "page_generation/generation_run.h"

#include <chrono>
#include <functional>
#include <optional>

class QWidget;

// Runs a piece of work on a thread of its own while the window waits behind a progress dialog, drawn and heard
// whatever the work waits on. Once asked to stop, a work that makes no step for giveUpAfter is given up: the window
// stops listening and goes on, and the thread ends by itself when its folder answers.
class BackgroundRun {
public:
    // A healthy disk or server answers a call in milliseconds, a distant one within a second; a run whose folder
    // answered no call for this long waits on a folder that stopped answering, and giving up then still ends the
    // program within the 3 seconds a logout allows.
    static constexpr std::chrono::milliseconds giveUpAfter { 1500 };
    // How long the disk may go on taking the pages after a request to end the program.
    static constexpr std::chrono::milliseconds diskMomentAtTheEnd { 1000 };

    using Work = std::function<void(RunControl& control)>;

    explicit BackgroundRun(QWidget* window);
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;

    // Does the work, holding the window until it ends or is given up; its outcome, or nothing when the system gave no
    // thread for it.
    std::optional<RunResult> run(Work work);
    // A request to end the program: the work stops after the page in hand, the disk gets a moment, and no dialog
    // is shown any more.
    void stopForTheEnd();
    // Whether the last run found the application quitting (QCoreApplication::exit), when it was stopped as for the
    // end of the program.
    bool applicationQuitting() const { return applicationQuitting_; }

    // Whether a run the window gave up on still goes on.
    static bool anyGoing();

private:
    class Wait;

    QWidget* window_;
    Wait* waiting_ = nullptr; // while run() holds the window
    bool applicationQuitting_ = false;
};
