#include "platform/file_system.h"
#include "support/folder_files.h"
#include "support/qt_printers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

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

#ifdef Q_OS_LINUX
TEST_F(LocalFiles, WriteNewFileDoesNotFollowALinkPlantedUnderThePageName)
{
    const QString target = dir.filePath("target");
    writeFile(target, "keep");
    ASSERT_TRUE(QFile::link(target, dir.filePath("page.html")));
    EXPECT_NE(fs.writeNewFile(dir.filePath("page.html"), "x", error), FileSystem::NewFileResult::Written);
    EXPECT_EQ(fileBytes(target), "keep");
}

TEST_F(LocalFiles, APageThatCannotBeWrittenWhollyIsRemoved)
{
    // A file size limit makes the write fail part way, as a full disk does.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto result = fs.writeNewFile(dir.filePath("big.html"), QByteArray(100000, 'x'), error);
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_EQ(result, FileSystem::NewFileResult::Failed);
    EXPECT_FALSE(QFile::exists(dir.filePath("big.html")));
    EXPECT_FALSE(error.isEmpty());
}
#endif

} // namespace
