#include "platform/file_system.h"
#include "support/folder_files.h"
#include "support/qt_printers.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace {

using Naming = LocalFileSystem::Naming;

// A process id that no system hands out, for files left by a process that has ended.
constexpr qint64 endedProcess = 2147483644;

class LocalFiles : public testing::Test {
protected:
    QTemporaryDir dir;
    LocalFileSystem fs;
    QString error;
};

TEST_F(LocalFiles, WriteNewFileNeverReplacesWhatIsThere)
{
    const QString path = dir.filePath("page.html");
    ASSERT_EQ(fs.writeNewFile(path, "new", error), FileSystem::NewFileResult::Written);
    EXPECT_EQ(fileBytes(path), "new");
    EXPECT_EQ(fs.writeNewFile(path, "other", error), FileSystem::NewFileResult::AlreadyExists);
    EXPECT_EQ(fileBytes(path), "new");

    QDir(dir.path()).mkdir("folder.html");
    EXPECT_EQ(fs.writeNewFile(dir.filePath("folder.html"), "x", error), FileSystem::NewFileResult::AlreadyExists);
    EXPECT_EQ(fs.writeNewFile(dir.filePath("missing/page.html"), "x", error), FileSystem::NewFileResult::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({ "folder.html", "page.html" }));
}

TEST_F(LocalFiles, FolderAndFileTestsTellFilesFromFolders)
{
    writeFile(dir.filePath("f"), "");
    EXPECT_TRUE(fs.FileExists(dir.filePath("f")));
    EXPECT_FALSE(fs.FileExists(dir.path()));
    EXPECT_TRUE(fs.FolderExists(dir.path()));
    EXPECT_FALSE(fs.FolderExists(dir.filePath("f")));
    EXPECT_TRUE(fs.CreateFolder(dir.filePath("new"), error));
    EXPECT_TRUE(fs.FolderExists(dir.filePath("new")));
    EXPECT_FALSE(fs.CreateFolder(dir.filePath("a/b"), error)) << "only the last level is made";
    EXPECT_FALSE(fs.CreateFolder(dir.filePath("f"), error));
}

TEST_F(LocalFiles, OnlyAFolderCanBeOpenedForWriting)
{
    writeFile(dir.filePath("f"), "");
    EXPECT_FALSE(fs.openFolder(dir.filePath("f"), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(fs.openFolder(dir.filePath("missing"), error));
    EXPECT_TRUE(fs.openFolder(dir.path(), error)) << error.toStdString();
}

// Every way of writing a file before it is named, each as the system uses it when the better ones are missing.
class NamingWay : public LocalFiles, public testing::WithParamInterface<Naming> {
protected:
    LocalFileSystem way { GetParam() };

    QStringList entries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
};

TEST_P(NamingWay, APageIsSeenOnlyWholeAndUnderAFreeName)
{
    const std::unique_ptr<OpenFolder> folder = way.openFolder(dir.path(), error);
    ASSERT_TRUE(folder) << error.toStdString();
    writeFile(dir.filePath("taken.html"), "old");
    QDir(dir.path()).mkdir("folder.html");
    {
        const std::unique_ptr<PendingFile> page = folder->write("page bytes", error);
        ASSERT_TRUE(page) << error.toStdString();
        for (const QString& name : entries())
            EXPECT_FALSE(name.endsWith(".html") && name != "taken.html" && name != "folder.html") << name.toStdString();

        EXPECT_EQ(page->name("taken.html", error), NewFileResult::AlreadyExists);
        EXPECT_EQ(page->name("folder.html", error), NewFileResult::AlreadyExists);
        EXPECT_EQ(page->name("free.html", error), NewFileResult::Written) << error.toStdString();
    }
    {
        const std::unique_ptr<PendingFile> unnamed = folder->write("never named", error);
        ASSERT_TRUE(unnamed);
        EXPECT_EQ(unnamed->name("free.html", error), NewFileResult::AlreadyExists);
    }
    EXPECT_EQ(fileBytes(dir.filePath("taken.html")), "old");
    EXPECT_EQ(fileBytes(dir.filePath("free.html")), "page bytes");
    EXPECT_EQ(entries(), QStringList({ "folder.html", "free.html", "taken.html" })) << "no temporary file stays";
}

TEST_P(NamingWay, AFileNamedThroughTheOpenFolderGoesWhereTheFolderWent)
{
    QDir(dir.path()).mkdir("ISP");
    const std::unique_ptr<OpenFolder> folder = way.openFolder(dir.filePath("ISP"), error);
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->stillAtItsPath());
    const bool moved = QDir(dir.path()).rename("ISP", "moved");
#ifdef Q_OS_WIN
    EXPECT_FALSE(moved) << "the folder held open cannot be renamed";
    EXPECT_TRUE(folder->stillAtItsPath());
#else
    ASSERT_TRUE(moved);
    QDir(dir.path()).mkdir("ISP");
    EXPECT_FALSE(folder->stillAtItsPath());
    const std::unique_ptr<PendingFile> page = folder->write("bytes", error);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->name("page.html", error), NewFileResult::Written);
    EXPECT_EQ(fileBytes(dir.filePath("moved/page.html")), "bytes");
    EXPECT_TRUE(QDir(dir.filePath("ISP")).isEmpty());
#endif
    EXPECT_TRUE(folder->flush(error)) << error.toStdString();
}

#ifdef Q_OS_LINUX
TEST_P(NamingWay, ALinkPlantedUnderThePageNameTakesItAndIsNeverFollowed)
{
    ASSERT_TRUE(QFile::link("target", dir.filePath("dangling.html")));
    writeFile(dir.filePath("kept"), "keep");
    ASSERT_TRUE(QFile::link("kept", dir.filePath("link.html")));
    const std::unique_ptr<OpenFolder> folder = way.openFolder(dir.path(), error);
    const std::unique_ptr<PendingFile> page = folder->write("x", error);
    EXPECT_EQ(page->name("dangling.html", error), NewFileResult::AlreadyExists);
    EXPECT_EQ(page->name("link.html", error), NewFileResult::AlreadyExists);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("target")));
    EXPECT_EQ(fileBytes(dir.filePath("kept")), "keep");
}

TEST_P(NamingWay, APageGetsTheModeThatTheUmaskLeaves)
{
    for (const mode_t mask : { mode_t(022), mode_t(077), mode_t(002) }) {
        const mode_t old = umask(mask);
        const QString name = QStringLiteral("page%1.html").arg(mask, 0, 8);
        const auto result = way.writeNewFile(dir.filePath(name), "x", error);
        umask(old);
        ASSERT_EQ(result, NewFileResult::Written) << error.toStdString();
        struct stat status { };
        ASSERT_EQ(stat(QFile::encodeName(dir.filePath(name)).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask) << name.toStdString();
    }
}

TEST_P(NamingWay, AWriteThatStopsPartWayLeavesNothing)
{
    // A file size limit makes the write fail part way, as a full disk does.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto result = way.writeNewFile(dir.filePath("big.html"), QByteArray(100000, 'x'), error);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result, FileSystem::NewFileResult::Failed);
    EXPECT_EQ(error, "File too large");
    EXPECT_EQ(entries(), QStringList());
}

#endif

std::string namingName(const testing::TestParamInfo<Naming>& info)
{
    switch (info.param) {
    case Naming::UnnamedFile:
        return "UnnamedFile";
    case Naming::TemporaryName:
        return "TemporaryName";
    case Naming::TemporaryNameLinked:
        return "TemporaryNameLinked";
    }
    return "";
}

#ifdef Q_OS_LINUX
INSTANTIATE_TEST_SUITE_P(Linux, NamingWay,
    testing::Values(Naming::UnnamedFile, Naming::TemporaryName, Naming::TemporaryNameLinked), namingName);
#else
INSTANTIATE_TEST_SUITE_P(Windows, NamingWay, testing::Values(Naming::TemporaryName), namingName);
#endif

TEST_F(LocalFiles, OnlyFilesThatEndedProcessesLeftUnnamedAreRemoved)
{
    const QString abandoned = temporaryFileName(endedProcess, 3);
    const QString running = temporaryFileName(QCoreApplication::applicationPid(), 1);
    const QStringList kept { running, ".kwpages-notes.tmp", ".kwpages-" + QString::number(endedProcess) + "-1.html",
        "page.html" };
    for (const QString& name : kept + QStringList { abandoned })
        writeFile(dir.filePath(name), "x");
    EXPECT_FALSE(abandoned.endsWith(".html"));

    fs.removeAbandonedFiles(dir.path());

    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), expected);
}

} // namespace
