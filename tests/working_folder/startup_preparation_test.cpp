// SPDX-License-Identifier: GPL-3.0-or-later
#include "page_generation/keyword_list.h"
#include "platform/file_system.h"
#include "platform/system_folders.h"
#include "support/default_promotion_host.h"
#include "support/folder_files.h"
#include "support/qt_printers.h"
#include "support/system_words.h"
#include "working_folder/startup_preparation.h"

#include <QTemporaryDir>

#include <functional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

namespace {

using namespace systemText;

// Checks that prepareWorkingFolder makes the working folder and its keyword list where they are
// missing, and leaves existing files as they are. It works on real files under a temporary root,
// which holds no ISP folder until a test or the call makes one. An empty result means success;
// otherwise the result is the text explaining what could not be made.
class WorkingFolder : public testing::Test {
protected:
    QTemporaryDir root;
    QString folder = root.filePath("ISP");
    QString list = folder + "/list.txt";
    LocalFileSystem fileSystem;
};

TEST_F(WorkingFolder, AFirstStartMakesTheFolderAndAListHoldingThePromotionUrl)
{
    SKIP_IN_A_BUILD_FOR_ANOTHER_PROMOTION_HOST();
    EXPECT_EQ(prepareWorkingFolder(fileSystem, folder), "");
    // Comparing the whole map also catches a stray file left beside the list.
    EXPECT_EQ(filesIn(folder), (QMap<QString, QByteArray> { { "list.txt", "http://www.kwpages.test\r\n" } }));
}

TEST_F(WorkingFolder, AnExistingListKeepsItsBytes)
{
    // An empty list counts as existing and gets no address. The second one mixes three kinds of
    // line ending and ends without one, so any normalizing on the way would change its bytes.
    for (const QByteArray& bytes : { QByteArray(""), QByteArray("a\nb\r\nc\rno break \xC3\xA9") }) {
        // Unlike mkdir, mkpath also succeeds in the second round, when the folder is already
        // there.
        QDir(root.path()).mkpath("ISP");
        writeFile(list, bytes);
        EXPECT_EQ(prepareWorkingFolder(fileSystem, folder), "");
        EXPECT_EQ(fileBytes(list), bytes);
    }
}

TEST_F(WorkingFolder, AFolderWithoutAListGetsOnlyTheList)
{
    SKIP_IN_A_BUILD_FOR_ANOTHER_PROMOTION_HOST();
    QDir(root.path()).mkdir("ISP");
    writeFile(folder + "/old.html", "old");
    EXPECT_EQ(prepareWorkingFolder(fileSystem, folder), "");
    // QMap keeps its keys sorted, so this order does not depend on the file system.
    EXPECT_EQ(filesIn(folder).keys(), QStringList({ "list.txt", "old.html" }));
    EXPECT_EQ(fileBytes(list), "http://www.kwpages.test\r\n");
}

TEST_F(WorkingFolder, AFolderThatCannotBeMadeIsExplained)
{
    const QString deep = root.filePath("missing/ISP");
    const QString problem = prepareWorkingFolder(fileSystem, deep);
    EXPECT_TRUE(problem.startsWith("The working folder " + nativePath(deep) + " could not be created: the folder "
        + nativePath(root.filePath("missing")) + " does not exist."))
        << problem.toStdString();
    EXPECT_FALSE(QFileInfo::exists(root.filePath("missing"))) << "only the last level is made";

    QDir(root.path()).mkpath("ISP/list.txt");
    EXPECT_TRUE(prepareWorkingFolder(fileSystem, folder)
                    .startsWith("The keyword list " + nativePath(list) + " could not be created"));
}

// A file system that refuses to make any folder, for the reason given.
class RefusingFolders : public LocalFileSystem {
public:
    explicit RefusingFolders(QString reason)
        : reason_(std::move(reason))
    {
    }
    bool CreateFolder(const QString&, QString& systemError) override
    {
        systemError = reason_;
        return false;
    }

private:
    QString reason_;
};

// The system's reason is told in plain words, its own in brackets, with what to do.
TEST_F(WorkingFolder, TheSystemsReasonComesWithWhatToDo)
{
    RefusingFolders readOnly(readOnlyDisk);
    EXPECT_EQ(prepareWorkingFolder(readOnly, folder),
        "The working folder " + nativePath(folder)
            + " could not be created: the disk takes no changes: it is "
              "read-only ("
            + systemWords(EROFS, 19)
            + ").\n\nKeyword Pages cannot start without it. Make it writable (a memory card may have a lock switch "
              "on its side), then start Keyword Pages again.");
    RefusingFolders denied(accessDenied);
    EXPECT_EQ(prepareWorkingFolder(denied, folder),
        "The working folder " + nativePath(folder)
            + " could not be created: you have no permission to write in "
              "the folder that is to hold it ("
            + accessDenied
            + ").\n\nKeyword Pages cannot start without it. Give yourself that permission in the folder's "
              "properties, or ask whoever looks after this computer, then start Keyword Pages again.");
    RefusingFolders unknown("Gremlins");
    EXPECT_EQ(prepareWorkingFolder(unknown, folder),
        "The working folder " + nativePath(folder)
            + " could not be created: Gremlins.\n\nKeyword Pages cannot "
              "start without it.");
}

#ifdef Q_OS_UNIX
// What stands where the list or the folder should be is named, not taken for a folder.
TEST_F(WorkingFolder, WhatIsInTheWayIsNamed)
{
    QDir(root.path()).mkdir("ISP");
    const struct {
        const char* what;
        std::function<bool(const QString&)> make;
    } cases[] = {
        { "a link to nothing", [](const QString& path) { return QFile::link("missing", path); } },
        { "a channel through which programs pass data (a named pipe)",
            [](const QString& path) { return ::mkfifo(QFile::encodeName(path), 0600) == 0; } },
        { "a device", [](const QString& path) { return QFile::link("/dev/null", path); } },
        { "a folder", [](const QString& path) { return QDir().mkdir(path); } },
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.make(list)) << c.what;
        EXPECT_EQ(prepareWorkingFolder(fileSystem, folder),
            "The keyword list " + nativePath(list) + " could not be created: its name is taken by " + c.what
                + ".\n\nKeyword Pages cannot start without it. Move that away or rename it, then start Keyword Pages "
                  "again.");
        QFile::remove(list) || QDir().rmdir(list);
    }
    const QString otherRoot = root.filePath("other");
    QDir().mkdir(otherRoot);
    ::mkfifo(QFile::encodeName(otherRoot + "/ISP"), 0600);
    EXPECT_TRUE(prepareWorkingFolder(fileSystem, otherRoot + "/ISP")
                    .startsWith("The working folder " + nativePath(otherRoot + "/ISP")
                        + " could not be created: its name is taken by a channel through which programs pass data "
                          "(a named pipe).\n\nKeyword Pages cannot start without it. Move that away or rename it, "
                          "then start Keyword Pages again."));
}
#endif

} // namespace
