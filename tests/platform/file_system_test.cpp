// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_system.h"
#include "support/folder_files.h"
#include "support/qt_printers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#ifdef Q_OS_WIN
#include "platform/system_error_windows.h"
#endif

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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
    // Returning false asks the reader to stop before the first piece. That happens only when
    // stopAfterPieces is 0; the default of -1 never equals a count of pieces, so neither this
    // method nor add() stops the reading then.
    bool start(qint64 size) override
    {
        sizes.push_back(size);
        return stopAfterPieces != 0;
    }
    bool add(QByteArrayView bytes) override
    {
        bytesRead += bytes;
        ++pieces;
        // Called once the piece is stored and counted, so a callback can test pieces == 1 to act
        // on the first piece alone.
        if (onPiece)
            onPiece();
        // With stopAfterPieces at 1, the first piece is kept and the answer is already false, so
        // pieces ends at 1.
        return pieces != stopAfterPieces;
    }
    std::vector<qint64> sizes; // as start() was told it
    QByteArray bytesRead;
    int pieces = 0;
    int stopAfterPieces = -1; // 0: at start()
    std::function<void()> onPiece;
};

// GoogleTest makes a new fixture for each test, so each one starts with an empty folder of its
// own, which QTemporaryDir removes at the end. The calls of a test share one error string.
class LocalFiles : public testing::Test {
protected:
    QTemporaryDir dir;
    LocalFileSystem fs;
    QString error;
};

// The second write offers other bytes than the first, so the contents read afterwards show which
// of the two the file holds.
TEST_F(LocalFiles, WriteNewFileNeverReplacesWhatIsThere)
{
    const QString path = dir.filePath("page.html");
    ASSERT_EQ(fs.writeNewFile(path, "new", error), NewFileResult::Written);
    EXPECT_EQ(fileBytes(path), "new");
    EXPECT_EQ(fs.writeNewFile(path, "other", error), NewFileResult::AlreadyExists);
    EXPECT_EQ(fileBytes(path), "new");

    // A folder takes the name just as a file does, which is AlreadyExists. A missing parent folder
    // is another matter: it gives Failed and a reason in error.
    QDir(dir.path()).mkdir("folder.html");
    EXPECT_EQ(fs.writeNewFile(dir.filePath("folder.html"), "x", error), NewFileResult::AlreadyExists);
    EXPECT_EQ(fs.writeNewFile(dir.filePath("missing/page.html"), "x", error), NewFileResult::Failed);
    EXPECT_FALSE(error.isEmpty());
    // Hidden entries are listed as well, so that a file with a leading dot left by one of the
    // refused or failed writes would show up here.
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
    // The name is already taken by a file, so no folder can be made there.
    EXPECT_FALSE(fs.CreateFolder(dir.filePath("f"), error));
}

TEST_F(LocalFiles, ReadFileHandsOverAFileInPiecesAfterItsSize)
{
    // The numbered lines make every part of the file different, so a piece lost, repeated or out
    // of order would spoil the comparison below.
    QByteArray bytes;
    for (int i = 0; bytes.size() < 3000000; ++i)
        bytes += "keyword " + QByteArray::number(i) + "\r\n";
    writeFile(dir.filePath("list.txt"), bytes);
    RecordingSink sink;
    EXPECT_EQ(fs.readFile(dir.filePath("list.txt"), sink).result, ReadOutcome::Read);
    // One element means that start() was called once, with the size of the whole file.
    EXPECT_EQ(sink.sizes, std::vector<qint64> { bytes.size() });
    EXPECT_EQ(sink.bytesRead, bytes);
    EXPECT_GT(sink.pieces, 1);
}

TEST_F(LocalFiles, ReadFileStopsWhenTheSinkSaysSo)
{
    writeFile(dir.filePath("list.txt"), QByteArray(3000000, 'k'));
    RecordingSink sink;
    // The first piece is taken and refused any successor, so the count must stay at 1 although the
    // file is long enough for more.
    sink.stopAfterPieces = 1;
    EXPECT_EQ(fs.readFile(dir.filePath("list.txt"), sink).result, ReadOutcome::Stopped);
    EXPECT_EQ(sink.pieces, 1);
    RecordingSink atStart;
    // Here start() itself returns false, so add() must not be called at all.
    atStart.stopAfterPieces = 0;
    EXPECT_EQ(fs.readFile(dir.filePath("list.txt"), atStart).result, ReadOutcome::Stopped);
    EXPECT_EQ(atStart.pieces, 0);
}

// A file that grows while it is read, as a log would, cannot keep the reading going for ever: only the bytes it
// held are read, and it is then found changed.
TEST_F(LocalFiles, ReadFileReadsWhatTheFileHeldWhenItWasOpened)
{
    const QByteArray bytes(1500000, 'k');
    const QString path = dir.filePath("list.txt");
    writeFile(path, bytes);
    RecordingSink sink;
    QFile appender(path);
    ASSERT_TRUE(appender.open(QIODevice::Append));
    // The file grows by 1 MiB (1 << 20 bytes) with every piece. Without flush() the bytes could
    // stay in the buffer of QFile, where the reader cannot see them.
    sink.onPiece = [&] { appender.write(QByteArray(1 << 20, 'x')), appender.flush(); };
    EXPECT_EQ(fs.readFile(path, sink).result, ReadOutcome::Changed);
    // Only the 1500000 bytes of 'k' may arrive; a single 'x' would mean that the reading ran on
    // into the appended part.
    EXPECT_EQ(sink.bytesRead, bytes);
}

struct ChangeCase {
    const char* name;
    std::function<void(const QString& path)> change; // made to the file once its first piece is read
};

void PrintTo(const ChangeCase& c, std::ostream* os)
{
    *os << c.name;
}

// LocalFiles already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ReadFileFindsAChange : public LocalFiles, public testing::WithParamInterface<ChangeCase> { };

// A list that an editor saves in place or a user cuts while it is read holds neither what it held nor what it
// holds now; every such change is told, whether it shortens the file, lengthens it or keeps its size.
TEST_P(ReadFileFindsAChange, MadeWhileItIsRead)
{
    const QString path = dir.filePath("list.txt");
    writeFile(path, QByteArray(3000000, 'k'));
    // Written long ago, so that a change now gives it another time of last write on any file system.
    QFile file(path);
    // setFileTime() needs an open file, and ReadWrite opens it without emptying it.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC), QFile::FileModificationTime));
    file.close();
    RecordingSink sink;
    sink.onPiece = [&] {
        // The change waits for the first piece, so the reader already holds old bytes when it is
        // made. Later pieces leave the file alone.
        if (sink.pieces == 1)
            GetParam().change(path);
    };
    EXPECT_EQ(fs.readFile(path, sink).result, ReadOutcome::Changed);
    // A file cut short may give fewer bytes, but even the lengthened one gives no more than it
    // held at the start.
    EXPECT_LE(sink.bytesRead.size(), 3000000);
}

// ReadWrite keeps the contents up to the new size. A failure ends the whole run through qFatal(),
// because without the change the test would prove nothing.
void resize(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.resize(size))
        qFatal("cannot resize %s", qPrintable(path));
}

// Replaces bytes in the middle without emptying the file first. Writing the 5 bytes of "other" at
// 2000000 ends at 2000005, well inside the 3000000, so the size stays the same.
void overwrite(const QString& path, qint64 at, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(at) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The first two cases shorten the file and the third adds a single byte. The last three end at
// 3000000 bytes again, so comparing sizes cannot reveal them; two of these touch only 5 bytes.
INSTANTIATE_TEST_SUITE_P(Changes, ReadFileFindsAChange,
    testing::Values(ChangeCase { "CutBeforeTheBytesRead", [](const QString& path) { resize(path, 1000); } },
        ChangeCase { "CutAfterTheBytesRead", [](const QString& path) { resize(path, 2500000); } },
        ChangeCase { "Lengthened", [](const QString& path) { resize(path, 3000001); } },
        ChangeCase { "WrittenInPlaceAtItsSize", [](const QString& path) { overwrite(path, 2000000, "other"); } },
        ChangeCase { "WrittenInPlaceWhereItWasRead", [](const QString& path) { overwrite(path, 10, "other"); } },
        ChangeCase { "SavedInPlace", [](const QString& path) { writeFile(path, QByteArray(3000000, 'z')); } }),
    [](const testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

TEST_F(LocalFiles, AFileReplacedWhileItIsReadIsReadAsItWas)
{
    const QString path = dir.filePath("list.txt");
    const QByteArray bytes(3000000, 'k');
    writeFile(path, bytes);
    RecordingSink sink;
    sink.onPiece = [&] {
        if (sink.pieces == 1) {
            writeFile(dir.filePath("new.txt"), "other");
            // QFile::rename() does not replace an existing file, so the old one is removed first.
            // On Unix the removed file lives on for whoever has it open, and the reader goes on
            // with its old bytes.
            QFile::remove(path);
            QFile::rename(dir.filePath("new.txt"), path);
        }
    };
    EXPECT_EQ(fs.readFile(path, sink).result, ReadOutcome::Read) << "an editor that saves by renaming";
    EXPECT_EQ(sink.bytesRead, bytes);
}

// The list is read in the folder held open: a folder put in its place meanwhile is not read.
TEST_F(LocalFiles, AFolderHeldOpenReadsItsOwnFileWhateverItsPathLeadsTo)
{
    QDir(dir.path()).mkdir("ISP");
    writeFile(dir.filePath("ISP/list.txt"), "own\r\n");
    const std::unique_ptr<OpenFolder> folder = fs.openFolder(dir.filePath("ISP"), error);
    ASSERT_TRUE(folder) << error.toStdString();
    RecordingSink sink;
    EXPECT_EQ(folder->readFile("list.txt", sink).result, ReadOutcome::Read) << error.toStdString();
    EXPECT_EQ(sink.bytesRead, "own\r\n");
    RecordingSink missing;
    EXPECT_EQ(folder->readFile("missing.txt", missing).result, ReadOutcome::Missing);
    if (!QDir(dir.path()).rename("ISP", "moved"))
        return; // Windows: nobody can rename the folder while it is held
    // A second folder now stands at the old path with a file of the same name, so only the
    // contents tell which was read: "own" from the moved folder, "other" from the new one.
    QDir(dir.path()).mkdir("ISP");
    writeFile(dir.filePath("ISP/list.txt"), "other\r\n");
    RecordingSink afterMove;
    EXPECT_EQ(folder->readFile("list.txt", afterMove).result, ReadOutcome::Read);
    EXPECT_EQ(afterMove.bytesRead, "own\r\n");
#ifdef Q_OS_UNIX
    // The pipe is made under "moved", since that is where the folder held open now is.
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath("moved/pipe")).constData(), 0600), 0);
    RecordingSink pipe;
    // If opening the pipe waits for a writer, SIGALRM ends the process after 20 seconds; alarm(0)
    // calls it off once the answer is there.
    alarm(20);
    const ReadOutcome read = folder->readFile("pipe", pipe);
    alarm(0);
    EXPECT_EQ(read.result, ReadOutcome::NotAFile);
    EXPECT_EQ(read.found, PathKind::Pipe);
#endif
}

// Nothing at the path is missing; a file there that cannot be opened fails with the system's reason.
TEST_F(LocalFiles, ReadFileTellsAMissingFileFromOneThatCannotBeOpened)
{
    RecordingSink sink;
    EXPECT_EQ(fs.readFile(dir.filePath("missing.txt"), sink).result, ReadOutcome::Missing);
    EXPECT_EQ(fs.readFile(dir.filePath("missing/list.txt"), sink).result, ReadOutcome::Missing);
    EXPECT_TRUE(sink.sizes.empty());
#ifdef Q_OS_UNIX
    ASSERT_TRUE(QFile::link("loop", dir.filePath("loop")));
    const ReadOutcome loop = fs.readFile(dir.filePath("loop"), sink);
    EXPECT_EQ(loop.result, ReadOutcome::Failed);
    EXPECT_EQ(loop.systemError, qt_error_string(ELOOP));
    ASSERT_TRUE(QFile::link("nothing", dir.filePath("dangling")));
    EXPECT_EQ(fs.readFile(dir.filePath("dangling"), sink).result, ReadOutcome::Missing);
#endif
}

#ifdef Q_OS_WIN
// A list that another program holds without sharing cannot be read, and the system's reason is worded as every
// other reason of the system's: without a full stop, as it stands inside a sentence of the program's.
TEST_F(LocalFiles, AFileHeldWithoutSharingFailsWithTheSystemsReasonAsOtherReasonsAreWorded)
{
    const QString path = dir.filePath("list.txt");
    writeFile(path, "hedge\r\n");
    const HANDLE held = CreateFileW(
        path.toStdWString().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    RecordingSink sink;
    const ReadOutcome byPath = fs.readFile(path, sink);
    const std::unique_ptr<OpenFolder> folder = fs.openFolder(dir.path(), error);
    ASSERT_TRUE(folder);
    const ReadOutcome inFolder = folder->readFile("list.txt", sink);
    CloseHandle(held);
    for (const ReadOutcome& read : { byPath, inFolder }) {
        EXPECT_EQ(read.result, ReadOutcome::Failed);
        EXPECT_EQ(read.systemError, systemError(ERROR_SHARING_VIOLATION));
        EXPECT_FALSE(read.systemError.isEmpty() || read.systemError.endsWith(u'.')) << read.systemError.toStdString();
    }
    EXPECT_TRUE(sink.sizes.empty());
}
#endif

// The test asserts the result of make, so a special file that cannot be created fails the case
// instead of letting it pass on an empty path.
struct NotAFileCase {
    const char* name;
    std::function<bool(const QString& path)> make; // puts something other than a file at path
    PathKind what;
};

void PrintTo(const NotAFileCase& c, std::ostream* os)
{
    *os << c.name;
}

#ifdef Q_OS_UNIX
// A Unix socket bound at path, as a running server leaves it.
bool makeSocket(const QString& path)
{
    const int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // sun_path is a short array of fixed size. A name that fills it completely is refused too, so
    // that a zero byte from the initialization above always follows the copied name.
    if (s < 0 || size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const bool bound = bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // Closing a bound socket does not remove its name, so the socket file stays at path for the
    // test.
    close(s);
    return bound;
}
#endif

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
    const ReadOutcome read = fs.readFile(path, sink);
#ifdef Q_OS_UNIX
    alarm(0);
#endif
    EXPECT_EQ(read.result, ReadOutcome::NotAFile);
    EXPECT_EQ(read.found, GetParam().what);
    // Not even start() was called, so the kind of the file is settled before any size is told.
    EXPECT_TRUE(sink.sizes.empty());
}

// Links are judged by what they lead to: /dev/zero and /dev/urandom are told as Device and / as
// Folder. Outside Unix, only the plain folder is tried.
INSTANTIATE_TEST_SUITE_P(Kinds, ReadFileRefuses,
    testing::Values(NotAFileCase { "Folder", [](const QString& path) { return QDir().mkdir(path); }, PathKind::Folder }
#ifdef Q_OS_UNIX
        ,
        NotAFileCase { "NamedPipe",
            [](const QString& path) { return mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
            PathKind::Pipe },
        NotAFileCase {
            "LinkToZeros", [](const QString& path) { return QFile::link("/dev/zero", path); }, PathKind::Device },
        NotAFileCase { "LinkToRandomBytes", [](const QString& path) { return QFile::link("/dev/urandom", path); },
            PathKind::Device },
        NotAFileCase { "LinkToAFolder", [](const QString& path) { return QFile::link("/", path); }, PathKind::Folder },
        NotAFileCase { "Socket", makeSocket, PathKind::Socket }
#endif
        ),
    [](const testing::TestParamInfo<NotAFileCase>& info) { return info.param.name; });

// A null pointer is the sign of failure, both for a file at the path and for nothing there.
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
    // GoogleTest sets the parameter before it makes the fixture, so GetParam() can be used in this
    // initializer. The tests of this fixture write through way and not through fs.
    LocalFileSystem way { GetParam() };

    QStringList entries() const { return entriesIn(dir.path()); }
};

TEST_P(NamingWay, APageIsSeenOnlyWholeAndUnderAFreeName)
{
    const std::unique_ptr<OpenFolder> folder = way.openFolder(dir.path(), error);
    ASSERT_TRUE(folder) << error.toStdString();
    writeFile(dir.filePath("taken.html"), "old");
    QDir(dir.path()).mkdir("folder.html");
    {
        // The inner block destroys the pending file before the folder is listed at the end, so
        // that listing shows what remains once nothing is being written.
        const std::unique_ptr<PendingFile> page = folder->write("page bytes", error);
        ASSERT_TRUE(page) << error.toStdString();
        // While the page waits for its name, no .html name may appear beside the two that were
        // there before.
        for (const QString& name : entries())
            EXPECT_FALSE(name.endsWith(".html") && name != "taken.html" && name != "folder.html") << name.toStdString();

        // A refused name does not use the page up: the same pending file is offered two taken
        // names and then a free one, and its bytes are found under the third.
        EXPECT_EQ(page->name("taken.html", error), NewFileResult::AlreadyExists);
        EXPECT_EQ(page->name("folder.html", error), NewFileResult::AlreadyExists);
        EXPECT_EQ(page->name("free.html", error), NewFileResult::Written) << error.toStdString();
    }
    {
        // This one gets no name before it is destroyed, so it must vanish without touching the
        // free.html written above.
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
    // With a new folder at the old path, the path exists again but leads elsewhere.
    // stillAtItsPath() must therefore tell one folder from another, not merely find that something
    // is there.
    QDir(dir.path()).mkdir("ISP");
    EXPECT_FALSE(folder->stillAtItsPath());
    const std::unique_ptr<PendingFile> page = folder->write("bytes", error);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->name("page.html", error), NewFileResult::Written);
    EXPECT_EQ(fileBytes(dir.filePath("moved/page.html")), "bytes");
    // The new folder at the old path must stay empty: the page went with the folder that was
    // opened.
    EXPECT_TRUE(QDir(dir.filePath("ISP")).isEmpty());
#endif
    EXPECT_TRUE(folder->flush(std::chrono::minutes(1), error));
    EXPECT_EQ(error, QString());
}

TEST_P(NamingWay, OnlyTheLastWayWritesFilesInPlace)
{
    const std::unique_ptr<OpenFolder> folder = way.openFolder(dir.path(), error);
    ASSERT_TRUE(folder);
    {
        const std::unique_ptr<PendingFile> unnamed = folder->write("never named", error);
    }
    EXPECT_FALSE(folder->wroteFilesInPlace()) << "nothing was named yet";
    std::unique_ptr<PendingFile> page = folder->write("bytes", error);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->name("page.html", error), NewFileResult::Written) << error.toStdString();
    EXPECT_EQ(folder->wroteFilesInPlace(), GetParam() == Naming::InPlace);
    page.reset(); // a temporary name goes as the page is let go
    EXPECT_EQ(entries(), QStringList { "page.html" });
}

// Every call the folder gets answered to counts, so that a slow server's folder, answering each, is told from one
// that stopped answering: writing and naming a page takes more than one.
TEST_P(NamingWay, CountsTheCallsItIsAnsweredTo)
{
    const std::unique_ptr<OpenFolder> folder = way.openFolder(dir.path(), error);
    ASSERT_TRUE(folder);
    std::atomic<quint64> answered { 0 };
    folder->countAnswersIn(answered);
    const std::unique_ptr<PendingFile> page = folder->write("bytes", error);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->name("page.html", error), NewFileResult::Written) << error.toStdString();
    EXPECT_GE(answered, 3u) << "a file made, its bytes written and the file named";
}

// The start-up of another copy of the program, here or elsewhere, while a page waits for its name.
TEST_P(NamingWay, TheCleanUpOfAnotherCopyLeavesAPageBeingWrittenAlone)
{
    const std::unique_ptr<OpenFolder> folder = way.openFolder(dir.path(), error);
    const std::unique_ptr<PendingFile> page = folder->write("page bytes", error);
    ASSERT_TRUE(page);
    // Whether a file shows here depends on the way of naming, so the listing is compared with
    // itself later and not with a fixed list.
    const QStringList whileWritten = entries();
    // A separate LocalFileSystem plays the other copy and cleans the folder while the page is
    // still pending; the page must then take its name as if nothing had happened.
    LocalFileSystem().removeAbandonedFiles(dir.path());
    EXPECT_EQ(entries(), whileWritten);
    ASSERT_EQ(page->name("page.html", error), NewFileResult::Written) << error.toStdString();
    EXPECT_EQ(fileBytes(dir.filePath("page.html")), "page bytes");
}

// The ways that write a page under a temporary name first.
using TemporaryNaming = NamingWay;

TEST_P(TemporaryNaming, APageWhoseTemporaryFileAnotherProgramRemovesIsWrittenAgain)
{
    const std::unique_ptr<OpenFolder> folder = way.openFolder(dir.path(), error);
    std::unique_ptr<PendingFile> page = folder->write("page bytes", error);
    ASSERT_TRUE(page);
    const QStringList temporary = entries();
    ASSERT_EQ(temporary.size(), 1);
    EXPECT_TRUE(isTemporaryFileName(temporary.front())) << temporary.front().toStdString();
    const bool removed = QFile::remove(dir.filePath(temporary.front()));
#ifdef Q_OS_WIN
    EXPECT_FALSE(removed) << "nobody else can open the file while it is written";
#else
    EXPECT_TRUE(removed);
#endif
    EXPECT_EQ(page->name("page.html", error), NewFileResult::Written) << error.toStdString();
    EXPECT_EQ(fileBytes(dir.filePath("page.html")), "page bytes");
    page.reset();
    EXPECT_EQ(entries(), QStringList { "page.html" });
}

#ifdef Q_OS_LINUX
// Another copy of the same process number (in a PID namespace of its own) may make a file under a temporary name
// that another program took away: the page's own bytes are named, never that file.
TEST_P(TemporaryNaming, AFileMadeUnderItsTemporaryNameSinceIsNeverNamedAsThePage)
{
    const std::unique_ptr<OpenFolder> folder = way.openFolder(dir.path(), error);
    ASSERT_TRUE(folder);
    std::unique_ptr<PendingFile> page = folder->write("page bytes", error);
    const QString temporary = entries().value(0);
    ASSERT_TRUE(page && isTemporaryFileName(temporary)) << temporary.toStdString();
    // Taken away, and the name given to another copy's file.
    ASSERT_TRUE(QFile::remove(dir.filePath(temporary)));
    writeFile(dir.filePath(temporary), "another copy's");

    EXPECT_EQ(page->name("page.html", error), NewFileResult::Written) << error.toStdString();
    page.reset();
    EXPECT_EQ(fileBytes(dir.filePath("page.html")), "page bytes");
    EXPECT_EQ(fileBytes(dir.filePath(temporary)), "another copy's");
    EXPECT_EQ(entries(), QStringList({ temporary, "page.html" }));
}

struct PageCallsCase {
    Naming way;
    quint64 calls;
    const char* which;
};

void PrintTo(const PageCallsCase& c, std::ostream* os)
{
    *os << c.which;
}

class CallsOfAPage : public LocalFiles, public testing::WithParamInterface<PageCallsCase> { };

// On a folder at a distance each call is a round trip: once its way is settled, a page costs the calls that
// its way needs and no more.
TEST_P(CallsOfAPage, AreThoseItsWayNeeds)
{
    LocalFileSystem way { GetParam().way };
    const std::unique_ptr<OpenFolder> folder = way.openFolder(dir.path(), error);
    ASSERT_TRUE(folder);
    std::atomic<quint64> answered { 0 };
    folder->countAnswersIn(answered);
    const auto writePage = [&](const QString& name) {
        const std::unique_ptr<PendingFile> page = folder->write("bytes", error);
        ASSERT_TRUE(page) << error.toStdString();
        ASSERT_EQ(page->name(name, error), NewFileResult::Written) << error.toStdString();
    };
    writePage("first.html"); // the way settles on how to link
    const quint64 settled = answered;
    constexpr int pages = 3;
    for (int i = 0; i < pages; ++i)
        writePage(QStringLiteral("page%1.html").arg(i));
    EXPECT_EQ(answered - settled, pages * GetParam().calls) << GetParam().which;
    EXPECT_EQ(entriesIn(dir.path()).size(), pages + 1) << "no temporary file stays";
}

INSTANTIATE_TEST_SUITE_P(Linux, CallsOfAPage,
    testing::Values(
        PageCallsCase { Naming::UnnamedFile, 4, "UnnamedFile: made without a name, written, linked, closed" },
        PageCallsCase { Naming::TemporaryName, 7,
            "TemporaryName: made, locked, written, its writing confirmed by closing a copy, linked, its temporary name "
            "removed, closed" },
        PageCallsCase { Naming::InPlace, 3, "InPlace: made under its name, written, closed" }),
    [](const testing::TestParamInfo<PageCallsCase>& info) {
        return std::string(info.param.which).substr(0, std::string(info.param.which).find(':'));
    });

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
        // The umask belongs to the whole process, so it is put back right after the write, before
        // an assertion can leave the test.
        const mode_t old = umask(mask);
        // Base 8 writes the mask in octal, so 022 gives page22.html and each mask has a file of
        // its own.
        const QString name = QStringLiteral("page%1.html").arg(mask, 0, 8);
        const auto result = way.writeNewFile(dir.filePath(name), "x", error);
        umask(old);
        ASSERT_EQ(result, NewFileResult::Written) << error.toStdString();
        struct stat status { };
        ASSERT_EQ(stat(QFile::encodeName(dir.filePath(name)).constData(), &status), 0);
        // Mask 022 leaves 0644, 077 leaves 0600 and 002 leaves 0664. A mode fixed in advance could
        // match only one of them.
        EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask) << name.toStdString();
    }
}

// SIGXFSZ is ignored during the write, because its default action would end the process at the
// limit instead of letting the write fail with an error.
TEST_P(NamingWay, AWriteThatStopsPartWayLeavesNothing)
{
    // A file size limit makes the write fail part way, as a full disk does.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered, which a process may raise again up to the hard one. Of the
    // 100000 bytes, no more than 100 fit.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto result = way.writeNewFile(dir.filePath("big.html"), QByteArray(100000, 'x'), error);
    // The limit and the handler are restored before the checks, so that neither affects the output
    // of this test or the tests after it.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result, NewFileResult::Failed);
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
    case Naming::InPlace:
        return "InPlace";
    }
    return "";
}

#ifdef Q_OS_LINUX
INSTANTIATE_TEST_SUITE_P(
    Linux, NamingWay, testing::Values(Naming::UnnamedFile, Naming::TemporaryName, Naming::InPlace), namingName);
INSTANTIATE_TEST_SUITE_P(Linux, TemporaryNaming, testing::Values(Naming::TemporaryName), namingName);
#else
INSTANTIATE_TEST_SUITE_P(Windows, NamingWay, testing::Values(Naming::TemporaryName), namingName);
INSTANTIATE_TEST_SUITE_P(Windows, TemporaryNaming, testing::Values(Naming::TemporaryName), namingName);
#endif

// A file held as the copy of the program that writes it holds it: locked on Linux, open on Windows.
class HeldFile {
public:
    explicit HeldFile(const QString& path)
        : file_(path)
    {
        if (!file_.open(QIODevice::ReadWrite))
            qFatal("cannot open %s", qPrintable(path));
#ifdef Q_OS_UNIX
        // LOCK_NB makes a lock held by someone else fail at once instead of waiting. A flock()
        // lock belongs to the open file and not to the process, so even a second opening within
        // this process runs into it.
        if (flock(file_.handle(), LOCK_EX | LOCK_NB) != 0)
            qFatal("cannot lock %s", qPrintable(path));
#endif
    }

private:
    // Destroying the object closes the file, which also gives up the lock.
    QFile file_;
};

// A copy of the program in another PID namespace or on another machine has a process number that means nothing
// here: only whether a copy holds the file decides.
TEST_F(LocalFiles, OnlyTemporaryFilesThatNoCopyHoldsAreRemoved)
{
    const qint64 runningProcess = QCoreApplication::applicationPid();
    // The four names cross the process number with the holding: a running and an ended process,
    // each with one file held and one let go. The held ones must stay and the others go, whatever
    // the number says.
    const QString leftByARunningProcess = temporaryFileName(runningProcess, 1);
    const QString leftByAnEndedProcess = temporaryFileName(endedProcess, 3);
    const QString heldByThisProcess = temporaryFileName(runningProcess, 2);
    const QString heldElsewhere = temporaryFileName(endedProcess, 4);
    // Has the prefix and the numbers of a temporary name but ends in .html, so it must be kept
    // although nobody holds it.
    const QString notOurs = ".kwpages-" + QString::number(endedProcess) + "-1.html";
    const QStringList kept { heldByThisProcess, heldElsewhere, ".kwpages-notes.tmp", notOurs, "page.html" };
    for (const QString& name : kept + QStringList { leftByARunningProcess, leftByAnEndedProcess })
        writeFile(dir.filePath(name), "x");
    EXPECT_FALSE(leftByAnEndedProcess.endsWith(".html"));
    {
        // Both files are held only within this block, so the second clean-up below finds the same
        // two files let go.
        const HeldFile here(dir.filePath(heldByThisProcess));
        const HeldFile elsewhere(dir.filePath(heldElsewhere));

        fs.removeAbandonedFiles(dir.path());

        // Sorted because entryList() returns the names in order, while kept lists them by their
        // purpose.
        QStringList expected = kept;
        expected.sort();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), expected);
    }
    fs.removeAbandonedFiles(dir.path());
    // The two files that were held are gone now; the three whose names are not temporary ones
    // stay.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
        QStringList({ notOurs, ".kwpages-notes.tmp", "page.html" }))
        << "let go, they are abandoned";
}

struct TemporaryNameCase {
    const char* name;
    bool ours;
};

// The quotes make stray spaces visible, as in ".kwpages- 12-1.tmp".
void PrintTo(const TemporaryNameCase& c, std::ostream* os)
{
    *os << '"' << c.name << '"';
}

class TemporaryNames : public LocalFiles, public testing::WithParamInterface<TemporaryNameCase> { };

// Names are read exactly: a file that merely looks like a temporary one is someone else's.
TEST_P(TemporaryNames, AreRemovedOnlyWhenTheProgramCouldHaveMadeThem)
{
    const QString name = QString::fromUtf8(GetParam().name);
    // The name test and the clean-up must agree: a name that counts as ours is removed from the
    // folder, and one that does not is still there afterwards.
    EXPECT_EQ(isTemporaryFileName(name), GetParam().ours);
    writeFile(dir.filePath(name), "x");
    fs.removeAbandonedFiles(dir.path());
    EXPECT_EQ(QFileInfo::exists(dir.filePath(name)), !GetParam().ours);
}

// The largest accepted numbers are 4294967295 for the process and 2147483647 for the attempt; one
// more in either is refused, as are zero, leading zeros, signs and spaces. The cases are numbered
// and not named, since dots and dashes are not allowed in test names.
INSTANTIATE_TEST_SUITE_P(Table, TemporaryNames,
    testing::Values(TemporaryNameCase { ".kwpages-1234-5.tmp", true }, TemporaryNameCase { ".kwpages-1-1.tmp", true },
        TemporaryNameCase { ".kwpages-4294967295-2147483647.tmp", true },
        TemporaryNameCase { ".kwpages-4294967296-1.tmp", false }, // past a 32-bit process id
        TemporaryNameCase { ".kwpages-18446744073709551617-1.tmp", false }, // past 64 bits, 1 once cut down
        TemporaryNameCase { ".kwpages-99999999999999999999999-1.tmp", false },
        TemporaryNameCase { ".kwpages-12-2147483648.tmp", false }, // past the attempts' int
        TemporaryNameCase { ".kwpages-0-1.tmp", false }, TemporaryNameCase { ".kwpages-12-0.tmp", false },
        TemporaryNameCase { ".kwpages-012-1.tmp", false }, TemporaryNameCase { ".kwpages-12-01.tmp", false },
        TemporaryNameCase { ".kwpages--12-1.tmp", false }, TemporaryNameCase { ".kwpages-+12-1.tmp", false },
        TemporaryNameCase { ".kwpages- 12-1.tmp", false }, TemporaryNameCase { ".kwpages-12-1 .tmp", false },
        TemporaryNameCase { ".kwpages-12-1-1.tmp", false }, TemporaryNameCase { ".kwpages-12.tmp", false },
        TemporaryNameCase { ".kwpages--.tmp", false }, TemporaryNameCase { ".kwpages-.tmp", false },
        TemporaryNameCase { ".kwpages-12-1.tmp.html", false }, TemporaryNameCase { ".kwpages-12-1.TMP", false },
        TemporaryNameCase { ".KWPAGES-12-1.tmp", false }, TemporaryNameCase { "kwpages-12-1.tmp", false },
        TemporaryNameCase { ".kwpages-0x1F-1.tmp", false }, TemporaryNameCase { ".kwpages-notes.tmp", false },
        TemporaryNameCase { ".kwpages-\xd9\xa1\xd9\xa2-1.tmp", false }, // Arabic-Indic digits
        TemporaryNameCase { ".kwpages-\xef\xbc\x91-1.tmp", false })); // a full-width digit

// Making and recognising names must agree up to their limits, or the clean-up would pass over
// files that the program made itself. Three processes with three attempts each give 9 names.
TEST(TemporaryFileName, IsReadBackAsOneOfOurs)
{
    for (const qint64 process : { qint64(1), QCoreApplication::applicationPid(), qint64(4294967295) })
        for (const int attempt : { 1, 77, std::numeric_limits<int>::max() })
            EXPECT_TRUE(isTemporaryFileName(temporaryFileName(process, attempt))) << process << ' ' << attempt;
}

#ifdef Q_OS_UNIX
// A result of false from make skips the case and does not fail it, as not every system lets the
// test create each kind.
struct SpecialFileCase {
    const char* name;
    std::function<bool(const QString& path)> make; // puts something other than a regular file at path
};

void PrintTo(const SpecialFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class CleanUpKeeps : public LocalFiles, public testing::WithParamInterface<SpecialFileCase> { };

// Only a regular file can be a page written part-way; the clean-up follows no link.
TEST_P(CleanUpKeeps, WhatIsNoRegularFile)
{
    // LinkToAFile leads here, so these bytes show whether the clean-up reached through the link.
    writeFile(dir.filePath("target"), "kept");
    // The name is a valid temporary one and nobody holds the file, so nothing but its kind can
    // keep it from being removed.
    const QString path = dir.filePath(temporaryFileName(endedProcess, 1));
    if (!GetParam().make(path))
        GTEST_SKIP() << "cannot make " << GetParam().name << " here (a device node needs root)";
    fs.removeAbandonedFiles(dir.path());
    struct stat status { };
    // lstat() looks at the link itself. stat() would follow it and fail on the dangling link even
    // when that is still in place.
    EXPECT_EQ(lstat(QFile::encodeName(path).constData(), &status), 0) << GetParam().name << " removed";
    EXPECT_EQ(fileBytes(dir.filePath("target")), "kept");
}

INSTANTIATE_TEST_SUITE_P(Kinds, CleanUpKeeps,
    testing::Values(SpecialFileCase { "NamedPipe",
                        [](const QString& path) { return mkfifo(QFile::encodeName(path).constData(), 0600) == 0; } },
        SpecialFileCase { "Socket", makeSocket },
        SpecialFileCase { "Device",
            [](const QString& path) {
                return mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
            } },
        SpecialFileCase { "LinkToAFile",
            [](const QString& path) { return QFile::link(QFileInfo(path).dir().filePath("target"), path); } },
        SpecialFileCase { "DanglingLink", [](const QString& path) { return QFile::link("missing", path); } },
        SpecialFileCase { "Folder", [](const QString& path) { return QDir().mkdir(path); } }),
    [](const testing::TestParamInfo<SpecialFileCase>& info) { return info.param.name; });
#endif

#ifdef Q_OS_LINUX
// Pages written at the same time under temporary names, each lane's in a folder of its own inside the working one.
class Lanes : public LocalFiles {
protected:
    LocalFileSystem way { Naming::TemporaryName };

    QString laneFolder(int lane) const { return dir.filePath(temporaryFolderName) + u'/' + QString::number(lane); }
};

TEST_F(Lanes, KeepTheirTemporaryFilesApartAndLeaveNothingOnceLetGo)
{
    std::unique_ptr<OpenFolder> folder = way.openFolder(dir.path(), error);
    ASSERT_TRUE(folder);
    std::unique_ptr<PendingFile> first = folder->write("first", error, 1);
    std::unique_ptr<PendingFile> second = folder->write("second", error, 2);
    ASSERT_TRUE(first && second) << error.toStdString();
    EXPECT_EQ(entriesIn(dir.path()), QStringList { temporaryFolderName });
    for (const int lane : { 1, 2 }) {
        const QStringList waiting = entriesIn(laneFolder(lane));
        ASSERT_EQ(waiting.size(), 1) << lane;
        EXPECT_TRUE(isTemporaryFileName(waiting.front())) << waiting.front().toStdString();
    }
    // Another copy's start-up meanwhile.
    LocalFileSystem().removeAbandonedFiles(dir.path());
    EXPECT_EQ(entriesIn(laneFolder(1)).size() + entriesIn(laneFolder(2)).size(), 2);

    EXPECT_EQ(second->name("second.html", error), NewFileResult::Written) << error.toStdString();
    EXPECT_EQ(first->name("second.html", error), NewFileResult::AlreadyExists);
    EXPECT_EQ(first->name("first.html", error), NewFileResult::Written) << error.toStdString();
    first.reset();
    second.reset();
    EXPECT_TRUE(entriesIn(laneFolder(1)).isEmpty());
    folder.reset();
    EXPECT_EQ(entriesIn(dir.path()), QStringList({ "first.html", "second.html" }));
    EXPECT_EQ(fileBytes(dir.filePath("first.html")), "first");
    EXPECT_EQ(fileBytes(dir.filePath("second.html")), "second");
}

// Another copy's clean-up removes the lanes' folders it finds empty, between two pages of a lane.
TEST_F(Lanes, AreMadeAgainWhenAnotherCopyRemovedThem)
{
    const std::unique_ptr<OpenFolder> folder = way.openFolder(dir.path(), error);
    ASSERT_TRUE(folder);
    const auto writePage = [&](const QString& name) {
        const std::unique_ptr<PendingFile> page = folder->write(name.toUtf8(), error, 1);
        ASSERT_TRUE(page) << error.toStdString();
        EXPECT_EQ(entriesIn(laneFolder(1)).size(), 1) << "waiting in its lane";
        EXPECT_EQ(page->name(name, error), NewFileResult::Written) << error.toStdString();
    };
    writePage("first.html");
    LocalFileSystem().removeAbandonedFiles(dir.path());
    ASSERT_FALSE(QFileInfo::exists(dir.filePath(temporaryFolderName)));
    writePage("second.html");
    EXPECT_EQ(fileBytes(dir.filePath("second.html")), "second.html");
}

// Whatever else has the name, the lanes' pages wait in the working folder itself, and touch nothing of it.
TEST_F(Lanes, WaitInTheWorkingFolderWhereTheirsCannotBeHad)
{
    QTemporaryDir elsewhere;
    for (const auto& [what, make] : std::initializer_list<std::pair<const char*, std::function<void(const QString&)>>> {
             { "a file", [](const QString& path) { writeFile(path, "someone's"); } },
             { "a link to a folder", [&](const QString& path) { QFile::link(elsewhere.path(), path); } } }) {
        QTemporaryDir working;
        make(QDir(working.path()).filePath(temporaryFolderName));
        std::unique_ptr<OpenFolder> folder = way.openFolder(working.path(), error);
        ASSERT_TRUE(folder);
        std::unique_ptr<PendingFile> page = folder->write("bytes", error, 1);
        ASSERT_TRUE(page) << what;
        EXPECT_EQ(page->name("page.html", error), NewFileResult::Written) << what;
        page.reset();
        folder.reset();
        EXPECT_EQ(entriesIn(working.path()), QStringList({ temporaryFolderName, "page.html" })) << what;
        EXPECT_TRUE(entriesIn(elsewhere.path()).isEmpty()) << what;
        EXPECT_EQ(fileBytes(QDir(working.path()).filePath("page.html")), "bytes") << what;
    }
}

// What a killed run left in the lanes goes at the next start, as in the working folder, and the folders with it once
// they are empty; anything else in them stays.
TEST_F(Lanes, WhatAKilledRunLeftInThemIsCleanedUp)
{
    QDir(dir.path()).mkpath(laneFolder(1));
    QDir(dir.path()).mkpath(laneFolder(2));
    QDir(dir.path()).mkpath(laneFolder(3));
    writeFile(laneFolder(1) + u'/' + temporaryFileName(endedProcess, 1), "part of a page");
    writeFile(laneFolder(3) + u'/' + "notes.txt", "someone's");
    const QString held = laneFolder(3) + u'/' + temporaryFileName(endedProcess, 2);
    writeFile(held, "being written");
    {
        const HeldFile elsewhere(held);
        fs.removeAbandonedFiles(dir.path());
        EXPECT_EQ(entriesIn(dir.filePath(temporaryFolderName)), QStringList { "3" });
        EXPECT_EQ(entriesIn(laneFolder(3)), QStringList({ temporaryFileName(endedProcess, 2), "notes.txt" }));
    }
    QFile::remove(laneFolder(3) + u'/' + "notes.txt");
    fs.removeAbandonedFiles(dir.path());
    EXPECT_TRUE(entriesIn(dir.path()).isEmpty());
}
#endif

} // namespace
