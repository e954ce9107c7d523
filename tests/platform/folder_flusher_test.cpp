// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_system.h"
#include "platform/folder_flusher_linux.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace {

// The processes this one has started and not yet reaped, from every thread's list.
std::vector<pid_t> childProcesses()
{
    // The kernel lists a child under the thread that started it, so reading the main thread's list
    // alone could miss a process started from another thread.
    std::vector<pid_t> children;
    for (const QString& thread : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile list(QStringLiteral("/proc/self/task/%1/children").arg(thread));
        if (list.open(QIODevice::ReadOnly))
            for (const QByteArray& process : list.readAll().simplified().split(' '))
                if (!process.isEmpty())
                    children.push_back(process.toInt());
    }
    return children;
}

// Polls until the condition holds; false after 30 seconds.
bool eventually(const std::function<bool()>& condition)
{
    // 3000 looks with 10 ms between them. A condition that itself waits up to 10 ms can stretch
    // this to about a minute.
    for (int look = 0; look < 3000; ++look) {
        if (condition())
            return true;
        QThread::msleep(10);
    }
    return false;
}

// Ended and reaped: a process that has ended but is not yet reaped can still be signalled.
bool reaped(pid_t process)
{
    // Signal 0 is not delivered, it only asks whether the process exists. ESRCH is checked because
    // a refusal for lack of permission would mean that the process is still there.
    return kill(process, 0) != 0 && errno == ESRCH;
}

// Gives each test a temporary folder and an open descriptor of it, and finds the process a flusher
// starts by comparing the children before and after. Take the list of children before the flusher
// can start its process, or the new one counts as old.
class Flusher : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder, 0);
    }
    // Runs even if SetUp() failed; folder is then -1 and close() merely returns an error. The
    // descriptor is closed before dir is destroyed and removes the folder.
    void TearDown() override { close(folder); }

    // The process a flusher made, found among the children that were not there before.
    static pid_t newChild(const std::vector<pid_t>& before)
    {
        // Returns the first new child only, so a test should have just one flusher started since
        // it took the list.
        for (const pid_t child : childProcesses())
            if (std::find(before.begin(), before.end(), child) == before.end())
                return child;
        return -1;
    }

    QTemporaryDir dir;
    int folder = -1;
};

TEST_F(Flusher, ItsProcessHoldsNoneOfTheProgramsOtherDescriptors)
{
    // Without close-on-exec, as a descriptor the program's standard output is on.
    int probe[2];
    // The pipe has to exist before the flusher starts, or its process could not inherit the ends
    // in the first place.
    ASSERT_EQ(pipe(probe), 0);
    FolderFlusher flusher(folder);
    ASSERT_TRUE(flusher.started());
    // With this copy closed, only one inherited by the flusher's process could keep the writing
    // end open. If there is none, poll() reports the hang-up at once and the read gives 0, the end
    // of the data; otherwise poll() runs into its 30 seconds and returns 0.
    close(probe[1]);
    pollfd end { probe[0], POLLIN, 0 };
    EXPECT_EQ(poll(&end, 1, 30000), 1) << "the flusher still holds the pipe's writing end";
    char byte = 0;
    EXPECT_EQ(read(probe[0], &byte, 1), 0);
    close(probe[0]);
}

// The ways a flusher can go: destroyed without finish(), destroyed after finish() and a wait()
// that succeeded, or destroyed after finish() with nobody waiting.
enum class Ending { Stopped, LastFlushAwaited, LastFlushLeftToItself };

class FlusherEnding : public Flusher, public testing::WithParamInterface<Ending> { };

TEST_P(FlusherEnding, ItsProcessEndsAndIsReaped)
{
    const std::vector<pid_t> before = childProcesses();
    // Kept outside the block, as it is needed after the flusher is destroyed.
    pid_t process = -1;
    {
        FolderFlusher flusher(folder);
        ASSERT_TRUE(flusher.started());
        process = newChild(before);
        ASSERT_GT(process, 0);
        // Looked at repeatedly, so the name need not be set yet when the constructor returns. The
        // kernel keeps 15 characters of a name and adds the line break when it is read; these 13
        // fit.
        EXPECT_TRUE(eventually([&] {
            QFile name(QStringLiteral("/proc/%1/comm").arg(process));
            return name.open(QIODevice::ReadOnly) && name.readAll() == "kwpages-flush\n";
        })) << "a flusher is told from the program in a list of processes";
        if (GetParam() != Ending::Stopped)
            flusher.finish();
        if (GetParam() == Ending::LastFlushAwaited) {
            // A value other than the expected 0, so a wait() that returns true without setting the
            // code is noticed.
            int code = -2;
            // wait() is given 10 ms at a time and asked again until it returns true, so a slow
            // disk does not fail the test.
            EXPECT_TRUE(eventually([&] { return flusher.wait(std::chrono::milliseconds(10), code); }));
            EXPECT_EQ(code, 0) << "the disk reported no fault";
        }
    }
    // The flusher has been destroyed at the end of the block. In two of the three ways the test
    // never called wait(), so reaping the process cannot depend on the caller.
    EXPECT_TRUE(eventually([&] { return reaped(process); })) << "process " << process << " is left";
}

INSTANTIATE_TEST_SUITE_P(Ways, FlusherEnding,
    testing::Values(Ending::Stopped, Ending::LastFlushAwaited, Ending::LastFlushLeftToItself),
    [](const testing::TestParamInfo<Ending>& info) {
        switch (info.param) {
        case Ending::Stopped:
            return "Stopped";
        case Ending::LastFlushAwaited:
            return "LastFlushAwaited";
        case Ending::LastFlushLeftToItself:
            return "LastFlushLeftToItself";
        }
        // Reached only by a value outside the enumeration; the lambda needs a return on that path
        // too.
        return "";
    });

TEST_F(Flusher, AFolderFlushedWhileWrittenAndAtTheEndTellsTheDiskTookEverything)
{
    LocalFileSystem fileSystem;
    QString error;
    std::unique_ptr<OpenFolder> open = fileSystem.openFolder(dir.path(), error);
    ASSERT_TRUE(open) << error.toStdString();
    const std::vector<pid_t> before = childProcesses();
    EXPECT_EQ(newChild(before), -1) << "nothing is flushed before the first page";
    const std::unique_ptr<PendingFile> page = open->write("bytes", error);
    ASSERT_TRUE(page);
    const pid_t process = newChild(before);
    ASSERT_GT(process, 0) << "from the first page on, the flushing in the background has a process";
    ASSERT_EQ(page->name(QStringLiteral("page.html"), error), NewFileResult::Written);
    // flush() can be called again after its 10 ms run out. The process is compared afterwards to
    // show that the repeated calls did not start another one.
    EXPECT_TRUE(eventually([&] { return open->flush(std::chrono::milliseconds(10), error); }));
    EXPECT_EQ(newChild(before), process) << "the last flush is the same process's";
    EXPECT_EQ(error, QString());
    // Let go here and not at the end of the test, so that the end of its process can still be
    // checked.
    open.reset();
    EXPECT_TRUE(eventually([&] { return reaped(process); }));
}

// A run that is cancelled or runs out of memory before its first page is named lets the folder go unflushed.
TEST_F(Flusher, AFolderLetGoWithoutALastFlushEndsItsFlushing)
{
    LocalFileSystem fileSystem;
    QString error;
    std::unique_ptr<OpenFolder> open = fileSystem.openFolder(dir.path(), error);
    ASSERT_TRUE(open) << error.toStdString();
    const std::vector<pid_t> before = childProcesses();
    // The pending file returned is a temporary, destroyed at the end of this statement without
    // name() having been called. The process has to outlast it: it is looked for only afterwards.
    EXPECT_TRUE(open->write("never named", error));
    const pid_t process = newChild(before);
    ASSERT_GT(process, 0);
    open.reset();
    EXPECT_TRUE(eventually([&] { return reaped(process); })) << "process " << process << " is left";
}

// No page is written through this folder, so flush() is the first call made on it and has to work
// without any earlier flushing.
TEST_F(Flusher, AFolderFlushedOnlyAtTheEndTellsTheDiskTookEverything)
{
    LocalFileSystem fileSystem;
    QString error;
    const std::unique_ptr<OpenFolder> open = fileSystem.openFolder(dir.path(), error);
    ASSERT_TRUE(open) << error.toStdString();
    EXPECT_TRUE(eventually([&] { return open->flush(std::chrono::milliseconds(10), error); }));
    EXPECT_EQ(error, QString());
}

} // namespace
