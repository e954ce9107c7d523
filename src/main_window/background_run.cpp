// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/background_run.h"

#include "main_window/progress_dialog.h"
#include "platform/termination_signals.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

std::atomic<int> runsGoing { 0 };

constexpr std::chrono::milliseconds refreshEvery { 50 };

} // namespace

// One piece of work under way, and the window's wait for it.
class BackgroundRun::Going {
public:
    Going(QWidget* window, std::shared_ptr<RunControl> control, QThread* thread)
        : control_(std::move(control))
        , dialog_(window, *control_, [this] { loop_.quit(); })
    {
        QObject::connect(thread, &QThread::finished, &loop_, [this] {
            ended_ = true;
            loop_.quit();
        });
        QObject::connect(&refresh_, &QTimer::timeout, &loop_, [this] { look(); });
        refresh_.start(refreshEvery);
    }

    // Until the work ends or is given up. Before the modal dialog is up, the window's input waits for the end, as it
    // would behind a busy thread: the work holds the window either way.
    RunResult wait()
    {
        while (!ended_ && !givenUp_)
            loop_.exec(dialog_.shown() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        refresh_.stop();
        return ended_ ? control_->takeResult() : control_->giveUp();
    }

    void stopForTheEnd()
    {
        askedToStop();
        dialog_.hideForGood();
        control_->stopWriting();
        if (control_->stage() == RunControl::Stage::Saving)
            control_->stopWaiting();
        else
            QTimer::singleShot(diskMomentAtTheEnd, &loop_, [control = control_] { control->stopWaiting(); });
    }

private:
    void look()
    {
        dialog_.refresh();
        if (dialog_.takeCancel())
            askedToStop();
        if (const quint64 steps = control_->steps(); steps != steps_) {
            steps_ = steps;
            if (sinceAnswer_.isValid())
                sinceAnswer_.restart();
        }
        if (sinceAnswer_.isValid() && sinceAnswer_.elapsed() >= stopsWithin.count()) {
            givenUp_ = true;
            loop_.quit();
        }
    }

    // From a request to stop on, a work that makes no step for a while has stopped answering.
    void askedToStop() { sinceAnswer_.start(); }

    std::shared_ptr<RunControl> control_;
    QEventLoop loop_;
    ProgressDialog dialog_;
    QTimer refresh_;
    quint64 steps_ = 0;
    QElapsedTimer sinceAnswer_; // valid once asked to stop
    bool ended_ = false;
    bool givenUp_ = false;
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
    QThread* thread = QThread::create([control, work = std::move(work)] {
        leaveTerminationSignalsToOtherThreads();
        work(*control);
        --runsGoing;
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    Going going(window_, control, thread);
    thread->start();
    if (!thread->isRunning() && !thread->isFinished()) { // no thread to be had: nothing was done
        --runsGoing;
        delete thread;
        return std::nullopt;
    }
    going_ = &going;
    RunResult result = going.wait();
    going_ = nullptr;
    return result;
}

void BackgroundRun::stopForTheEnd()
{
    if (going_)
        going_->stopForTheEnd();
}

bool BackgroundRun::anyGoing()
{
    return runsGoing > 0;
}

void BackgroundRun::exitNowIfAnyGoing(int status)
{
    if (!anyGoing())
        return;
    std::fflush(nullptr);
    std::_Exit(status);
}
