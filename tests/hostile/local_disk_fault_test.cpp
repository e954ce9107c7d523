// SPDX-License-Identifier: GPL-3.0-or-later
// Faults of the real disk that the test process can cause for itself, without touching the machine: a file
// size limit makes a write stop part-way as a full disk does, and links lie in the working folder.

#include "page_generation/closing_message.h"
#include "page_generation/generation_run.h"
#include "platform/file_system.h"
#include "support/fakes.h"
#include "support/folder_double.h"
#include "support/folder_files.h"
#include "support/pages.h"
#include "support/qt_printers.h"
#include "support/run_results.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

#ifdef Q_OS_LINUX

// While it lives, no file of this process can grow beyond the limit: a write past it fails with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limited { bytes, old_.rlim_max };
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_ {};
    void (*oldHandler_)(int) = nullptr;
};

TEST(LocalDiskFaults, AWriteThatStopsPartWayLeavesNoFile)
{
    QTemporaryDir dir;
    LocalFileSystem fileSystem;
    QString error;
    NewFileResult result;
    {
        const FileSizeLimit limit(1000);
        result = fileSystem.writeNewFile(dir.filePath("page.html"), QByteArray(5000, 'x'), error);
    }
    EXPECT_EQ(result, NewFileResult::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("page.html")));
}

TEST(LocalDiskFaults, ARunOnAFullDiskSkipsThePagesThatDoNotFitAndLeavesNoPartOfThem)
{
    QTemporaryDir root;
    const QString folder = root.filePath("ISP");
    QDir().mkdir(folder);
    const QByteArray longKeyword(200, 'k');
    writeFile(folder + "/list.txt", "short\r\n" + longKeyword + "\r\nsmall\r\n");
    LocalFileSystem fileSystem;
    ScriptedRandom random { { 0.5f } };
    RunInputs inputs;
    inputs.page.title = "Tools";

    const qsizetype shortPage = PageTemplate(inputs.page, PageForm::Plain).fileBytes("short").size();
    RunResult result;
    {
        const FileSizeLimit limit(rlim_t(shortPage + 10));
        result = runGeneration(inputs, folder, fileSystem, random);
    }

    ASSERT_EQ(result.outcomes.size(), 3);
    EXPECT_TRUE(result.outcomes.written(0));
    EXPECT_TRUE(skipReason(result, 1).startsWith("could not be written: ")) << skipReason(result, 1).toStdString();
    EXPECT_TRUE(result.outcomes.written(2));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
        QStringList({ "list.txt", "short.html", "small.html" }));
}

// A link to nothing takes its name: the page goes under a numbered name, and nothing is created where the
// link points.
TEST(LocalDiskFaults, ALinkToNothingTakesItsNameAndIsNeverFollowed)
{
    QTemporaryDir root;
    const QString folder = root.filePath("ISP");
    QDir().mkdir(folder);
    ASSERT_TRUE(QFile::link("../target.html", folder + "/link.html"));
    FolderDouble fileSystem;
    QString error;
    EXPECT_EQ(fileSystem.writeNewFile(folder + "/link.html", "page", error), NewFileResult::AlreadyExists)
        << error.toStdString();

    writeFile(folder + "/list.txt", "link\r\n");
    ScriptedRandom random { { 0.5f } };
    RunInputs inputs;
    const RunResult result = runGeneration(inputs, folder, fileSystem, random);
    EXPECT_EQ(fileSystem.pageName(result, 0), "link5000.html");
    EXPECT_TRUE(result.outcomes.written(0)) << skipReason(result, 0).toStdString();
    EXPECT_FALSE(QFileInfo::exists(root.filePath("target.html")));
}

#endif

} // namespace
