/*
 * Carries out a generation run on a detached thread and settles, through one mutex, whether the
 * run or the window has the say over its result. The run's side locks and unlocks that mutex
 * across separate calls, so each letGo() must follow a take() or takeBack() on the same thread.
 * The window ends the matter with giveUp(), after which the run's next attempt to lock throws
 * GivenUp. A count of running threads tells the end of the program whether one is still at work.
 */
#include "page_generation/background_run.h"

#include "platform/termination_signals.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

std::atomic<int> runsGoing { 0 };

} // namespace

void RunHold::take(std::function<RunResult()> resultSoFar)
{
    mutex_.lock();
    if (givenUp_) {
        mutex_.unlock();
        throw GivenUp {};
    }
    resultSoFar_ = std::move(resultSoFar);
}

void RunHold::letGo()
{
    mutex_.unlock();
}

void RunHold::takeBack()
{
    mutex_.lock();
    if (givenUp_) {
        mutex_.unlock();
        throw GivenUp {};
    }
}

void RunHold::finish(RunResult result)
{
    result_ = std::move(result);
    resultSoFar_ = nullptr;
    finished_ = true;
    // Called with the mutex still locked: a callback that asked for the result on this thread
    // would deadlock.
    if (onFinished_)
        onFinished_();
    mutex_.unlock();
}

RunResult RunHold::giveUp()
{
    const std::lock_guard lock(mutex_);
    if (finished_)
        return std::move(result_);
    givenUp_ = true;
    // Before the first take() there is no resultSoFar_, and the notBegun result is handed out.
    RunResult result = resultSoFar_ ? resultSoFar_() : std::move(result_);
    result.folderStoppedAnswering = true;
    return result;
}

RunResult RunHold::takeResult()
{
    const std::lock_guard lock(mutex_);
    return std::move(result_);
}

std::shared_ptr<BackgroundRun> BackgroundRun::start(RunInputs inputs, QString folder, FileSystem& fileSystem,
    RandomSource& random, std::shared_ptr<RunProgress> progress, std::function<void()> onEnd)
{
    RunResult notBegun;
    notBegun.title = titleOfPages(inputs.page.title);
    notBegun.list.status = ListStatus::Cancelled; // nothing of the list was read
    std::shared_ptr<BackgroundRun> run(new BackgroundRun(std::move(onEnd), std::move(notBegun)));
    // Counted before the thread exists, so that anyGoing() cannot miss a run just started.
    ++runsGoing;
    // Detached: a thread that waits on a folder which stopped answering is never joined; it holds the run, its
    // inputs and its progress until it ends, and counts as going until it has let go of them.
    std::thread([run, inputs = std::move(inputs), folder = std::move(folder), &fileSystem, &random,
                    progress = std::move(progress)]() mutable {
        leaveTerminationSignalsToOtherThreads();
        {
            const std::shared_ptr<BackgroundRun> held = std::move(run);
            const std::shared_ptr<RunProgress> told = std::move(progress);
            const RunInputs used = std::move(inputs);
            runGeneration(used, folder, fileSystem, random, told.get(), held->hold_);
        }
        --runsGoing;
    }).detach();
    return run;
}

bool BackgroundRun::anyGoing()
{
    return runsGoing > 0;
}

void BackgroundRun::exitNowIfAnyGoing(int status)
{
    if (!anyGoing())
        return;
    // _Exit runs no destructors or exit handlers, and need not flush the C streams, so they are
    // flushed first.
    std::fflush(nullptr);
    std::_Exit(status);
}
