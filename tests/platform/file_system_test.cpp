#include "platform/file_system.h"
#include "support/folder_files.h"
#include "support/qt_printers.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

using Naming = LocalFileSystem::Naming;

// A process id that no system hands out, for files left by a process that has ended.
constexpr qint64 endedProcess = 2147483644;
// Keeps what a file system reads, and may stop the reading or change the file meanwhile.
class RecordingSink : public ChunkSink {
public:
    bool start(qint64 size) override
    {
        sizes.push_back(size);
        return stopAfterPieces != 0;
    }
    bool add(QByteArrayView bytes) override
    {
        bytesRead += bytes;
        ++pieces;
        if (onPiece)
            onPiece();
        return pieces != stopAfterPieces;
    }
    std::vector<qint64> sizes; // as start() was told it
    QByteArray bytesRead;
    int pieces = 0;
    int stopAfterPieces = -1; // 0: at start()
    std::function<void()> onPiece;
};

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

TEST_F(LocalFiles, ReadFileHandsOverAFileInPiecesAfterItsSize)
{
    QByteArray bytes;
    for (int i = 0; bytes.size() < 3000000; ++i)
        bytes += "keyword " + QByteArray::number(i) + "\r\n";
    writeFile(dir.filePath("list.txt"), bytes);
    RecordingSink sink;
    EXPECT_EQ(fs.readFile(dir.filePath("list.txt"), sink, error), FileSystem::ReadResult::Read);
    EXPECT_EQ(sink.sizes, std::vector<qint64> { bytes.size() });
    EXPECT_EQ(sink.bytesRead, bytes);
    EXPECT_GT(sink.pieces, 1);
}

TEST_F(LocalFiles, ReadFileStopsWhenTheSinkSaysSo)
{
    writeFile(dir.filePath("list.txt"), QByteArray(3000000, 'k'));
    RecordingSink sink;
    sink.stopAfterPieces = 1;
    EXPECT_EQ(fs.readFile(dir.filePath("list.txt"), sink, error), FileSystem::ReadResult::Stopped);
    EXPECT_EQ(sink.pieces, 1);
    RecordingSink atStart;
    atStart.stopAfterPieces = 0;
    EXPECT_EQ(fs.readFile(dir.filePath("list.txt"), atStart, error), FileSystem::ReadResult::Stopped);
    EXPECT_EQ(atStart.pieces, 0);
}

// A file that grows while it is read, as a log would, cannot keep the reading going for ever.
TEST_F(LocalFiles, ReadFileReadsWhatTheFileHeldWhenItWasOpened)
{
    const QByteArray bytes(1500000, 'k');
    const QString path = dir.filePath("list.txt");
    writeFile(path, bytes);
    RecordingSink sink;
    QFile appender(path);
    ASSERT_TRUE(appender.open(QIODevice::Append));
    sink.onPiece = [&] { appender.write(QByteArray(1 << 20, 'x')), appender.flush(); };
    EXPECT_EQ(fs.readFile(path, sink, error), FileSystem::ReadResult::Read);
    EXPECT_EQ(sink.bytesRead, bytes);
}

TEST_F(LocalFiles, ReadFileFailsForNothingAndSaysWhy)
{
    RecordingSink sink;
    EXPECT_EQ(fs.readFile(dir.filePath("missing.txt"), sink, error), FileSystem::ReadResult::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(sink.sizes.empty());
}

struct NotAFileCase {
    const char* name;
    std::function<bool(const QString& path)> make; // puts something other than a file at path
    const char* what;
};

void PrintTo(const NotAFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReadFileRefuses : public LocalFiles, public testing::WithParamInterface<NotAFileCase> { };

// Refused at once, without a byte read: a named pipe without a writer would otherwise hold the reading for
// ever, and a device would give bytes for ever.
TEST_P(ReadFileRefuses, AnythingButAFileAndSaysWhatItIs)
{
    const QString path = dir.filePath("list.txt");
    ASSERT_TRUE(GetParam().make(path));
    RecordingSink sink;
#ifdef Q_OS_UNIX
    alarm(20); // a reading that waits on the pipe ends the test instead of hanging it
#endif
    const FileSystem::ReadResult result = fs.readFile(path, sink, error);
#ifdef Q_OS_UNIX
    alarm(0);
#endif
    EXPECT_EQ(result, FileSystem::ReadResult::NotAFile);
    EXPECT_EQ(error, GetParam().what);
    EXPECT_TRUE(sink.sizes.empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReadFileRefuses,
    testing::Values(NotAFileCase { "Folder", [](const QString& path) { return QDir().mkdir(path); }, "a folder" }
#ifdef Q_OS_UNIX
        ,
        NotAFileCase { "NamedPipe",
            [](const QString& path) { return mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
            "a named pipe" },
        NotAFileCase { "LinkToZeros", [](const QString& path) { return QFile::link("/dev/zero", path); }, "a device" },
        NotAFileCase {
            "LinkToRandomBytes", [](const QString& path) { return QFile::link("/dev/urandom", path); }, "a device" },
        NotAFileCase { "LinkToAFolder", [](const QString& path) { return QFile::link("/", path); }, "a folder" },
        NotAFileCase { "Socket",
            [](const QString& path) {
                const int s = socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un address {};
                address.sun_family = AF_UNIX;
                const QByteArray name = QFile::encodeName(path);
                if (s < 0 || size_t(name.size()) >= sizeof address.sun_path)
                    return false;
                std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
                const bool bound = bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
                close(s);
                return bound;
            },
            "a socket" }
#endif
        ),
    [](const testing::TestParamInfo<NotAFileCase>& info) { return info.param.name; });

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
    EXPECT_TRUE(folder->flush()->wait(std::chrono::minutes(1), error));
    EXPECT_EQ(error, QString());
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
