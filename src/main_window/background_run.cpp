// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/background_run.h"

#include "main_window/progress_dialog.h"
#include "platform/termination_signals.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {

std::atomic<int> runsGoing { 0 };

constexpr std::chrono::milliseconds refreshEvery { 50 };

} // namespace

// One piece of work under way, and the window's wait for it.
class BackgroundRun::Wait {
public:
    Wait(QWidget* window, std::shared_ptr<RunControl> control, QThread* thread)
        : control_(std::move(control))
        , thread_(thread)
        , dialog_(window, *control_, [this] { wake(); })
    {
        QObject::connect(thread, &QThread::finished, &loop_, [this] {
            ended_ = true;
            wake();
        });
        QObject::connect(&refresh_, &QTimer::timeout, &loop_, [this] { refresh(); });
        refresh_.start(refreshEvery);
    }

    // Until the work ends or is given up. Before the modal dialog is up, the window's input waits for the end, as it
    // would behind a busy thread: the work holds the window either way.
    RunResult wait()
    {
        while (!ended_ && !givenUp_) {
            woken_ = false;
            loop_.exec(dialog_.shown() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
            // Only this wait wakes the loop, but for QCoreApplication::exit(), which ends every event loop of the
            // thread from then on, at once: nothing would ever wake the wait again.
            if (!woken_) {
                applicationQuitting_ = true;
                waitWithoutEvents();
            }
        }
        refresh_.stop();
        // Giving up is to stop listening: the run's later news are never taken.
        if (!ended_)
            control_->stopListening();
        result_.add(control_->takeNews());
        if (!ended_)
            result_.endWithoutTheRun();
        return std::move(result_);
    }

    // Whether the application was quitting before the work ended, so that nobody may be there to read a box.
    bool applicationQuitting() const { return applicationQuitting_; }

    void stopForTheEnd()
    {
        askedToStop();
        dialog_.hideForGood();
        control_->stopWriting();
        endAsked_.start();
        stopWaitingOnceTheDiskHadItsMoment();
    }

private:
    void wake()
    {
        woken_ = true;
        loop_.quit();
    }

    void refresh()
    {
        result_.add(control_->takeNews());
        dialog_.refresh();
        if (dialog_.takeCancel())
            askedToStop();
        stopWaitingOnceTheDiskHadItsMoment();
        if (stoppedAnswering()) {
            givenUp_ = true;
            wake();
        }
    }

    // The work is stopped as for the end of the program and waited for on the thread itself, with the same rules.
    void waitWithoutEvents()
    {
        if (!endAsked_.isValid())
            stopForTheEnd();
        while (!thread_->wait(QDeadlineTimer(refreshEvery))) {
            stopWaitingOnceTheDiskHadItsMoment();
            if (stoppedAnswering()) {
                givenUp_ = true;
                return;
            }
        }
        ended_ = true;
    }

    void stopWaitingOnceTheDiskHadItsMoment()
    {
        if (endAsked_.isValid()
            && (control_->stage() == RunControl::Stage::Saving || endAsked_.elapsed() >= diskMomentAtTheEnd.count()))
            control_->stopWaiting();
    }

    // From the first request to stop on, a work that makes no step for a while has stopped answering.
    bool stoppedAnswering()
    {
        if (const quint64 steps = control_->steps(); steps != steps_) {
            steps_ = steps;
            if (sinceAnswer_.isValid())
                sinceAnswer_.restart();
        }
        return sinceAnswer_.isValid() && sinceAnswer_.elapsed() >= giveUpAfter.count();
    }

    // Later requests do not move the clock: pressing Cancel again does not put the give-up off.
    void askedToStop()
    {
        if (!sinceAnswer_.isValid())
            sinceAnswer_.start();
    }

    std::shared_ptr<RunControl> control_;
    RunResult result_; // what the run told so far
    QThread* thread_; // deleted later, through this thread's events, once it has finished
    QEventLoop loop_;
    ProgressDialog dialog_;
    QTimer refresh_;
    quint64 steps_ = 0;
    QElapsedTimer sinceAnswer_; // valid once asked to stop
    QElapsedTimer endAsked_; // valid once the program is to end
    bool woken_ = false;
    bool ended_ = false;
    bool givenUp_ = false;
    bool applicationQuitting_ = false;
};

BackgroundRun::BackgroundRun(QWidget* window)
    : window_(window)
{
}

std::optional<RunResult> BackgroundRun::run(Work work)
{
    // The thread holds the control and the work, as the window may leave it to end by itself.
    auto control = std::make_shared<RunControl>();
    ++runsGoing;
    QThread* thread = QThread::create([control, work = std::move(work)]() mutable {
        leaveTerminationSignalsToOtherThreads();
        {
            // What the work holds goes here, before the run counts as ended, so that nothing of it is destroyed
            // once the program may be ending.
            const Work held = std::move(work);
            const std::shared_ptr<RunControl> heldControl = std::move(control);
            held(*heldControl);
        }
        --runsGoing;
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    Wait waiting(window_, control, thread);
    thread->start();
    if (!thread->isRunning() && !thread->isFinished()) { // no thread to be had: nothing was done
        --runsGoing;
        delete thread;
        return std::nullopt;
    }
    waiting_ = &waiting;
    RunResult result = waiting.wait();
    applicationQuitting_ = waiting.applicationQuitting();
    waiting_ = nullptr;
    return result;
}

void BackgroundRun::stopForTheEnd()
{
    if (waiting_)
        waiting_->stopForTheEnd();
}

bool BackgroundRun::anyGoing()
{
    return runsGoing > 0;
}
