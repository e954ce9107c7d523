/*
 * Makes the same file system calls in two ways, by a helper process and by the program itself, and
 * checks that nobody can tell them apart by their results. One test asks who answers the calls
 * before and after makeThemHere(). The other runs callsInAFolder() once for each way, in two
 * separate empty folders, and compares the two lists of results. The steps of callsInAFolder()
 * build on each other: names created, linked and renamed early on decide which later calls have to
 * fail.
 */
#include "platform/folder_calls_linux.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

// The process that answers the calls, as the calls themselves see it: the first field of /proc/self/stat.
pid_t callingProcess(FolderCalls& calls)
{
    // /proc/self leads to whichever process opens it, so the open itself has to go through the
    // calls for the answer to mean anything.
    const int fd = calls.openat(AT_FDCWD, "/proc/self/stat", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[64] = {};
    // One byte less than the buffer is asked for, so the text stays zero-terminated; stoi then
    // stops at the space after the first field.
    const ssize_t got = calls.read(fd, text, sizeof text - 1);
    calls.close(fd);
    return got > 0 ? pid_t(std::stoi(text)) : -1;
}

TEST(FolderCalls, AreMadeByAProcessOfTheirOwnUntilTheyAreMadeHere)
{
    FolderCalls calls(true);
    ASSERT_TRUE(calls.inAProcessOfTheirOwn());
    const pid_t process = callingProcess(calls);
    EXPECT_GT(process, 0);
    EXPECT_NE(process, getpid());
    calls.makeThemHere();
    EXPECT_FALSE(calls.inAProcessOfTheirOwn());
    EXPECT_EQ(callingProcess(calls), getpid());
    FolderCalls here;
    EXPECT_EQ(callingProcess(here), getpid());
}

// The same calls made both ways, each result and errno recorded: a process of their own answers as the system does,
// descriptors it opens are the program's, and a read or write larger than one piece is made in pieces.
std::vector<std::string> callsInAFolder(FolderCalls& calls, const QString& path)
{
    std::vector<std::string> record;
    // Descriptor numbers are left out of the record, as they may differ between the two ways
    // without being wrong. errno is looked at only for a negative result, because a successful
    // call need not reset it.
    const auto note = [&](const char* what, long result) {
        record.push_back(std::string(what) + " " + (result < 0 ? "errno " + std::to_string(errno) : "ok"));
    };
    const QByteArray encoded = path.toLocal8Bit();
    const int folder = calls.openat(AT_FDCWD, encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    note("open folder", folder);
    const int file = calls.openat(folder, "a", O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    note("create a", file);
    note("create a again", calls.openat(folder, "a", O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666));
    // 614407 bytes: the odd 7 leave a last piece that is shorter than any round piece size.
    const QByteArray big(600 * 1024 + 7, 'x');
    qsizetype written = 0;
    // A write may take fewer bytes than it is offered, so the loop goes on from where the last one
    // ended.
    while (written < big.size()) {
        const ssize_t put = calls.write(file, big.constData() + written, size_t(big.size() - written));
        if (put <= 0)
            break;
        written += put;
    }
    record.push_back("written " + std::to_string(written));
    note("lock a", calls.flock(file, LOCK_EX | LOCK_NB));
    struct stat held { };
    struct stat named { };
    note("fstat a", calls.fstat(file, &held));
    note("fstatat a", calls.fstatat(folder, "a", &named, AT_SYMLINK_NOFOLLOW));
    // The inode ties the open descriptor to the name "a"; the size shows that all 614407 bytes
    // arrived.
    record.push_back(held.st_ino == named.st_ino && held.st_size == big.size() ? "same file" : "another file");
    struct statfs fileSystem { };
    note("fstatfs", calls.fstatfs(folder, &fileSystem));
    note("close a", calls.close(file));
    note("close a again", calls.close(file));
    note("link a b", calls.linkat(folder, "a", folder, "b", 0));
    note("link a b again", calls.linkat(folder, "a", folder, "b", 0));
    // Both names exist since the link, so this has to fail with EEXIST. The next rename finds "c"
    // free and takes "a" away, which is why removing "a" then fails with ENOENT.
    note("rename a b without replacing", calls.renameat2(folder, "a", folder, "b", RENAME_NOREPLACE));
    note("rename a c", calls.renameat2(folder, "a", folder, "c", RENAME_NOREPLACE));
    note("remove a", calls.unlinkat(folder, "a", 0));
    const int c = calls.openat(folder, "c", O_RDONLY | O_CLOEXEC);
    // Ten bytes more than were written: the loop ends at a read of 0, the end of the file, and not
    // because the buffer is full. Surplus bytes in the file would show as well.
    QByteArray read(big.size() + 10, '\0');
    qsizetype got = 0;
    for (ssize_t piece = 1; piece > 0; got += piece)
        piece = calls.read(c, read.data() + got, size_t(read.size() - got));
    record.push_back(read.left(got) == big ? "read back whole" : "read back " + std::to_string(got));
    note("close c", calls.close(c));
    // 5000 characters are more than Linux takes for a name (255) or a whole path (4096), so the
    // expected record holds ENAMETOOLONG.
    note("open a too long name", calls.openat(folder, std::string(5000, 'n').c_str(), O_RDONLY | O_CLOEXEC));
    note("close folder", calls.close(folder));
    return record;
}

TEST(FolderCalls, AProcessOfTheirOwnAnswersAsTheSystemDoes)
{
    QTemporaryDir here;
    QTemporaryDir there;
    FolderCalls madeHere;
    FolderCalls inAProcess(true);
    ASSERT_TRUE(inAProcess.inAProcessOfTheirOwn());
    const std::vector<std::string> expected = callsInAFolder(madeHere, here.path());
    // A folder of its own is needed here: "b" and "c" are left behind by the first run and would
    // change the answers of the second.
    EXPECT_EQ(callsInAFolder(inAProcess, there.path()), expected);
    EXPECT_EQ(expected.at(2), "create a again errno " + std::to_string(EEXIST)) << "the record shows errors";
}

} // namespace
