// SPDX-License-Identifier: GPL-3.0-or-later
// The flush of a folder's disk on Linux, which goes on in a thread of its own while pages are written.
#include "platform/file_system.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

qsizetype threadsOfThisProcess()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// Polls until the condition holds; false after 30 seconds.
bool eventually(const std::function<bool()>& condition)
{
    for (int look = 0; look < 3000; ++look) {
        if (condition())
            return true;
        QThread::msleep(10);
    }
    return false;
}

class FolderFlush : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = fileSystem.openFolder(dir.path(), error);
        ASSERT_TRUE(folder) << error.toStdString();
    }

    QTemporaryDir dir;
    LocalFileSystem fileSystem;
    QString error;
    std::unique_ptr<OpenFolder> folder;
};

TEST_F(FolderFlush, AFolderFlushedWhileWrittenAndAtTheEndTellsTheDiskTookEverythingAndLeavesNoThread)
{
    const qsizetype before = threadsOfThisProcess();
    {
        const std::unique_ptr<PendingFile> page = folder->write("bytes", error);
        ASSERT_TRUE(page);
        EXPECT_EQ(threadsOfThisProcess(), before + 1)
            << "from the first page on, the disk is flushed in the background";
        ASSERT_EQ(page->name(QStringLiteral("page.html"), error), NewFileResult::Written);
    }
    EXPECT_TRUE(eventually([&] { return folder->flush(std::chrono::milliseconds(10), error); }));
    EXPECT_EQ(error, QString());
    folder.reset();
    EXPECT_TRUE(eventually([&] { return threadsOfThisProcess() == before; }));
}

// A run that is cancelled or runs out of memory before its first page is named lets the folder go unflushed.
TEST_F(FolderFlush, AFolderLetGoWithoutALastFlushEndsItsFlushing)
{
    const qsizetype before = threadsOfThisProcess();
    EXPECT_TRUE(folder->write("never named", error));
    EXPECT_EQ(threadsOfThisProcess(), before + 1);
    folder.reset();
    EXPECT_TRUE(eventually([&] { return threadsOfThisProcess() == before; }));
}

TEST_F(FolderFlush, AFolderFlushedOnlyAtTheEndTellsTheDiskTookEverything)
{
    EXPECT_TRUE(eventually([&] { return folder->flush(std::chrono::milliseconds(10), error); }));
    EXPECT_EQ(error, QString());
}

} // namespace
