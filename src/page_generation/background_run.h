#pragma once

#include "page_generation/generation_run.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

// Shared by a run on a thread of its own and the window that waits for it. The run holds it while it works on its
// result and lets go of it while it waits on its folder (opening it, reading the list, writing or naming a page, the
// flush). A window that stops waiting takes the result as it stands; the run, once its folder answers again, stops
// there (by throwing GivenUp) without touching its result, the random source or anything of the window's again.
class RunHold {
public:
    struct GivenUp { };

    // onFinished is told on the run's thread as it finishes, unless the window gave up on it first. notBegun is what
    // a run given up before it began leaves.
    explicit RunHold(std::function<void()> onFinished = {}, RunResult notBegun = {})
        : result_(std::move(notBegun))
        , onFinished_(std::move(onFinished))
    {
    }

    // The run's side. take() and takeBack() throw GivenUp once the window has given up on the run.
    void take(std::function<RunResult()> resultSoFar);
    void letGo();
    void takeBack();
    // Hands the finished result over and lets go for good.
    void finish(RunResult result);

    // The window's side: the result of a finished run, or the result as it stands, marked as given up.
    RunResult giveUp();
    // Once the run has finished, its result.
    RunResult takeResult();

private:
    std::mutex mutex_;
    bool givenUp_ = false;
    bool finished_ = false;
    std::function<RunResult()> resultSoFar_; // set while the run goes on
    RunResult result_; // once finished; before the run begins, what it leaves then
    std::function<void()> onFinished_;
};

// A generation run on a thread of its own, so that the window's thread stays free to draw the progress and hear
// Cancel while a page write or the flush waits on a disk or server that stopped answering. The window is never the one
// that waits for the thread: it may give up on the run and leave the thread to end by itself. Everything the thread
// uses is held by it, but for the file system and the random source, which the program keeps to its end.
class BackgroundRun {
public:
    // How long a run asked to stop (by Cancel or a termination request) may take to come back before it is given up.
    // A healthy disk or server answers a page write or a rename in milliseconds, and the wait for the disk after a
    // termination request is a second (termination_requests.h): a run not back after this waits on a folder that
    // stopped answering, and giving up then still ends the program within the 3 seconds a logout allows.
    static constexpr std::chrono::milliseconds stopsWithin { 1500 };

    // Starts the run; onEnd is told on the run's thread once it has finished, unless the window gave up on it first.
    static std::shared_ptr<BackgroundRun> start(RunInputs inputs, QString folder, FileSystem& fileSystem,
        RandomSource& random, std::shared_ptr<RunProgress> progress, std::function<void()> onEnd);

    RunResult result() { return hold_.takeResult(); } // once onEnd was told
    RunResult giveUp() { return hold_.giveUp(); }

    // Whether a run the window gave up on still goes on.
    static bool anyGoing();
    // Ends the process with status at once if a run given up on still goes on, so that the run never finds what it
    // uses destroyed under it; returns otherwise. For the end of main().
    static void exitNowIfAnyGoing(int status);

private:
    BackgroundRun(std::function<void()> onEnd, RunResult notBegun)
        : hold_(std::move(onEnd), std::move(notBegun))
    {
    }

    RunHold hold_;
};
