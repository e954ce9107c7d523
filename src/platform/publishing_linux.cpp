// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/publishing_linux.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <future>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

bool writeAll(int fd, QByteArrayView bytes, const AnsweredCalls& answered)
{
    while (!bytes.isEmpty()) {
        const ssize_t written = write(fd, bytes.data(), size_t(bytes.size()));
        answered();
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        bytes = bytes.sliced(written);
    }
    return true;
}

// A folder in another, never through a link, waiting on nothing.
int openFolderIn(int in, const char* name)
{
    return openat(in, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

// Removes the lanes' folders in the working folder that are empty, then the folder that holds them once it is.
void removeEmptyLaneFolders(int working, const AnsweredCalls& answered)
{
    const int temporary = openFolderIn(working, temporaryFolderName);
    answered();
    if (temporary < 0)
        return;
    for (int lane = 1; lane <= OpenFolder::lanes; ++lane) {
        unlinkat(temporary, QByteArray::number(lane).constData(), AT_REMOVEDIR);
        answered();
    }
    close(temporary);
    unlinkat(working, temporaryFolderName, AT_REMOVEDIR);
    answered();
}

} // namespace

// One page until it is named: its bytes are kept, to be written again in another way should the folder refuse the
// one in use, or should another program take its temporary file away.
class Page final : public PendingFile {
public:
    Page(PagePublisher& naming, PagePublisher::Pending pending, const QByteArray& bytes)
        : naming_(naming)
        , pending_(std::move(pending))
        , bytes_(bytes) // shared with the caller's, not copied
    {
    }
    ~Page() override { naming_.discard(pending_); }

    NewFileResult name(const QString& fileName, QString& error) override
    {
        const QByteArray target = QFile::encodeName(fileName);
        bool writtenAgain = false;
        for (;;) {
            const int code = naming_.nameOnce(pending_, bytes_, target);
            if (code == 0)
                return NewFileResult::Written;
            if (code == EEXIST)
                return NewFileResult::AlreadyExists;
            // A server at a distance may answer a failure for a call that did its work (its reply was lost), or a
            // bare refusal for a name another computer made a moment before: the name itself tells which.
            switch (naming_.whatIsNamed(naming_.folder_, target, pending_)) {
            case PagePublisher::Named::ThisPage:
                pending_.named = true;
                return NewFileResult::Written;
            case PagePublisher::Named::AnotherFile:
                return NewFileResult::AlreadyExists;
            case PagePublisher::Named::Nothing:
                break;
            }
            const bool takenAway = code == ENOENT && !pending_.temporaryName.isEmpty() && !writtenAgain;
            const PagePublisher::Naming way = pending_.way;
            if (!takenAway && !naming_.refusedAsNotSupported(code, way)) {
                error = systemError(code);
                return NewFileResult::Failed;
            }
            naming_.discard(pending_);
            if (takenAway)
                writtenAgain = true;
            else
                naming_.fallBack(way);
            // Written again on the naming thread, which owns no lane.
            if (int failed = 0; !naming_.prepare(bytes_, pending_, 0, failed)) {
                error = systemError(failed);
                return NewFileResult::Failed;
            }
        }
    }

private:
    PagePublisher& naming_;
    PagePublisher::Pending pending_;
    QByteArray bytes_;
};

PagePublisher::PagePublisher(int folder, bool onFuse, Naming best, const AnsweredCalls& answered)
    : folder_(folder)
    , onFuse_(onFuse)
    , way_(best)
    , answered_(answered)
{
    procFds_ = access("/proc/self/fd", F_OK) == 0;
    processId_ = getpid();
    // Without /proc an unnamed file cannot be named.
    if (way_ == Naming::UnnamedFile && !procFds_)
        way_ = Naming::TemporaryName;
}

void PagePublisher::closeLanes()
{
    bool laneMade = false;
    for (const Lane& lane : lanes_) {
        laneMade = laneMade || lane.tried;
        if (lane.fd >= 0)
            close(lane.fd);
        for (const int fd : lane.removed)
            close(fd);
    }
    if (laneMade)
        removeEmptyLaneFolders(folder_, answered_);
    lanes_ = {};
}

std::unique_ptr<PendingFile> PagePublisher::write(const QByteArray& bytes, QString& error, int lane)
{
    Pending pending;
    if (int code = 0; !prepare(bytes, pending, lane, code)) {
        error = systemError(code);
        return nullptr;
    }
    return std::make_unique<Page>(*this, std::move(pending), bytes);
}

bool PagePublisher::refusedAsNotSupported(int code, Naming way) const
{
    if (way == Naming::InPlace)
        return false; // nothing is left to fall back on
    return code == EINVAL || code == ENOSYS || code == EOPNOTSUPP || code == EPERM || (code == EIO && onFuse_);
}

void PagePublisher::fallBack(Naming from)
{
    if (from != Naming::InPlace)
        way_.compare_exchange_strong(from, Naming(int(from) + 1));
}

bool PagePublisher::prepare(QByteArrayView bytes, Pending& pending, int lane, int& code)
{
    pending.way = way_;
    if (pending.way == Naming::UnnamedFile) {
        const int fd = openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        answered_();
        if (fd < 0) {
            code = errno;
            // Older kernels answer EISDIR where a file system holds no file without a name.
            if (code != EISDIR && !refusedAsNotSupported(code, Naming::UnnamedFile))
                return false;
            fallBack(Naming::UnnamedFile);
            return prepare(bytes, pending, lane, code);
        }
        if (!writeAll(fd, bytes, answered_)) {
            code = errno;
            close(fd);
            return false;
        }
        pending.fd = fd;
        return true;
    }
    if (pending.way == Naming::InPlace)
        return true; // written once its name is known
    pending.fd = writeTemporaryFile(bytes, pending, lane, code);
    return pending.fd >= 0;
}

int PagePublisher::nameOnce(Pending& pending, QByteArrayView bytes, const QByteArray& target)
{
    if (pending.way == Naming::InPlace)
        return writeInPlace(bytes, target);
    // A link refuses a taken name.
    int code = ENOENT;
    if (pending.way == Naming::TemporaryName && !procFds_) {
        code = linkat(pending.home, pending.temporaryName.constData(), folder_, target.constData(), 0) == 0 ? 0 : errno;
        answered_();
    } else {
        // The file held is linked: a privileged process links the descriptor itself, which spares a look-up in
        // /proc a page; any other links it through /proc. A file that lost its last link, as a temporary file
        // another program took away, is refused either way, so only an answer of the link itself settles which.
        if (!linkThroughProc_) {
            code = linkat(pending.fd, "", folder_, target.constData(), AT_EMPTY_PATH) == 0 ? 0 : errno;
            answered_();
        }
        if (code == ENOENT) {
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(pending.fd);
            code = linkat(AT_FDCWD, self.constData(), folder_, target.constData(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
            answered_();
            if (code != ENOENT)
                linkThroughProc_ = true;
        }
    }
    // The temporary name goes when the page is let go, which may be on another thread.
    pending.named = code == 0;
    return code;
}

int PagePublisher::writeInPlace(QByteArrayView bytes, const QByteArray& target)
{
    const int fd = openat(folder_, target.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0666);
    answered_();
    if (fd < 0)
        return errno;
    int code = writeAll(fd, bytes, answered_) ? 0 : errno;
    // Some file systems report a failed write only when the file is closed.
    if (close(fd) != 0 && code == 0)
        code = errno;
    answered_();
    if (code != 0) {
        unlinkat(folder_, target.constData(), 0); // created by this call a moment ago
        return code;
    }
    wroteFilesInPlace_ = true;
    return 0;
}

void PagePublisher::discard(Pending& pending)
{
    // A temporary name that another program took away may have been given to another copy's file since; once the
    // page is named, the lock held has kept it.
    if (!pending.temporaryName.isEmpty()
        && (pending.named || whatIsNamed(pending.home, pending.temporaryName, pending) == Named::ThisPage)) {
        unlinkat(pending.home, pending.temporaryName.constData(), 0);
        answered_();
    }
    if (pending.fd >= 0) {
        close(pending.fd);
        answered_();
    }
    pending = {};
}

int PagePublisher::writeTemporaryFile(QByteArrayView bytes, Pending& pending, int lane, int& code)
{
    QByteArray& name = pending.temporaryName;
    const int fd = createTemporaryFile(pending, lane, code);
    if (fd < 0)
        return -1;
    const bool written = writeAll(fd, bytes, answered_);
    code = errno;
    // NFS and FUSE report a failed write when a descriptor of the file is closed: a copy is closed for that, as
    // the file stays open, and locked, until it is named.
    const int copy = written ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    const bool copyClosed = written && copy >= 0 && close(copy) == 0;
    answered_();
    if (copyClosed)
        return fd;
    if (written)
        code = errno;
    unlinkat(pending.home, name.constData(), 0);
    close(fd);
    name.clear();
    return -1;
}

int PagePublisher::createTemporaryFile(Pending& pending, int lane, int& code)
{
    QByteArray& name = pending.temporaryName;
    pending.home = laneFolder(lane);
    // A start-up clean-up that takes the new file's lock before its writer does removes it; it is then written
    // under the next name. Should that happen time and again, another program is at work.
    constexpr int attemptsAfterRemovals = 10;
    for (int removals = 0; removals < attemptsAfterRemovals;) {
        name = QFile::encodeName(temporaryFileName(processId_, ++temporaryNames_));
        const int fd
            = openat(pending.home, name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0666);
        answered_();
        if (fd < 0 && errno == EEXIST)
            continue;
        // Another copy's clean-up removes a lane's folder that it finds empty.
        if (fd < 0 && errno == ENOENT && pending.home != folder_) {
            pending.home = laneFolder(lane, true);
            ++removals;
            continue;
        }
        if (fd < 0) {
            code = errno;
            name.clear();
            return -1;
        }
        // The lock tells every other copy of the program, whatever its PID namespace or machine, that the file is
        // being written. A file system without locks leaves the file unlocked, and other copies leave it alone.
        const bool takenByACleanUp = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        answered_();
        // A clean-up may also have removed the file just before the lock was taken. The file held is linked itself
        // where /proc can be had, and one without a link left is refused then, as a file taken away is: only a file
        // to be linked by its name is looked at now.
        if (!takenByACleanUp && (procFds_ || stillNamed(fd, pending)))
            return fd;
        pending.device = 0;
        pending.inode = 0;
        close(fd);
        answered_();
        ++removals;
    }
    code = EBUSY;
    name.clear();
    return -1;
}

bool PagePublisher::stillNamed(int fd, Pending& pending)
{
    struct stat status { };
    const bool looked = fstat(fd, &status) == 0;
    answered_();
    if (!looked)
        return false;
    pending.device = status.st_dev;
    pending.inode = status.st_ino;
    // Some FUSE file systems count no links for any file: there the name is looked at.
    return status.st_nlink > 0 || whatIsNamed(pending.home, pending.temporaryName, pending) == Named::ThisPage;
}

int PagePublisher::laneFolder(int lane, bool again)
{
    if (lane < 1 || lane > OpenFolder::lanes)
        return folder_;
    Lane& own = lanes_[size_t(lane - 1)];
    if (own.tried && !again)
        return own.fd >= 0 ? own.fd : folder_;
    own.tried = true;
    if (own.fd >= 0)
        own.removed.push_back(own.fd);
    own.fd = openLaneFolder(lane);
    return own.fd >= 0 ? own.fd : folder_;
}

int PagePublisher::openLaneFolder(int lane)
{
    // Each level is made where it is missing and opened without following a link, so that the lane's files are in
    // the working folder whatever stands under these names.
    const auto madeAndOpened = [this](int in, const char* name) {
        const bool there = mkdirat(in, name, 0777) == 0 || errno == EEXIST;
        answered_();
        if (!there)
            return -1;
        const int fd = openFolderIn(in, name);
        answered_();
        return fd;
    };
    const int temporary = madeAndOpened(folder_, temporaryFolderName);
    if (temporary < 0)
        return -1;
    const int fd = madeAndOpened(temporary, QByteArray::number(lane).constData());
    close(temporary);
    answered_();
    return fd;
}

PagePublisher::Named PagePublisher::whatIsNamed(int in, const QByteArray& name, Pending& pending) const
{
    // A look that fails tells nothing: the call's own answer stands.
    struct stat named { };
    const bool looked = fstatat(in, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0;
    answered_();
    if (!looked)
        return Named::Nothing;
    if (pending.inode == 0) {
        if (pending.fd < 0)
            return Named::AnotherFile;
        struct stat held { };
        const bool heldLooked = fstat(pending.fd, &held) == 0;
        answered_();
        if (!heldLooked)
            return Named::AnotherFile;
        pending.device = held.st_dev;
        pending.inode = held.st_ino;
    }
    return named.st_dev == pending.device && named.st_ino == pending.inode ? Named::ThisPage : Named::AnotherFile;
}

namespace {

// Removes a file left under a temporary name, if it is a regular file that no copy of the program holds locked: a
// copy in another PID namespace or on another machine has a process number that means nothing here, but its lock
// holds wherever the folder is seen. Nothing else that bears such a name is touched, and opening waits on no pipe.
void removeIfAbandoned(int folder, const QByteArray& name)
{
    struct stat seen { };
    if (fstatat(folder, name.constData(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode))
        return;
    const auto open = [&](int access) {
        return openat(folder, name.constData(), access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    };
    // Write access for NFS, which locks a file opened for writing only; a file without it is tried as it opens.
    int fd = open(O_RDWR);
    if (fd < 0 && errno == EACCES)
        fd = open(O_RDONLY);
    if (fd < 0)
        return;
    struct stat opened { };
    struct stat stillThere { };
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_dev == seen.st_dev
        && opened.st_ino == seen.st_ino && flock(fd, LOCK_EX | LOCK_NB) == 0
        && fstatat(folder, name.constData(), &stillThere, AT_SYMLINK_NOFOLLOW) == 0
        && stillThere.st_dev == opened.st_dev && stillThere.st_ino == opened.st_ino)
        unlinkat(folder, name.constData(), 0);
    close(fd);
}

// Removes what is abandoned in the folder of that descriptor, which it takes over.
void removeAbandonedFilesIn(int folder)
{
    DIR* listing = fdopendir(folder);
    if (!listing) {
        close(folder);
        return;
    }
    std::vector<QByteArray> temporary;
    while (const dirent* entry = readdir(listing)) {
        if (isTemporaryFileName(QFile::decodeName(entry->d_name)))
            temporary.emplace_back(entry->d_name);
    }
    for (const QByteArray& name : temporary)
        removeIfAbandoned(dirfd(listing), name);
    closedir(listing);
}

// The working folder's own temporary files, then those of the lanes' folders, which go once they are empty.
void removeAbandonedFilesIn(const QByteArray& folder)
{
    const int working = open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (working < 0)
        return;
    if (const int temporary = openFolderIn(working, temporaryFolderName); temporary >= 0) {
        for (int lane = 1; lane <= OpenFolder::lanes; ++lane) {
            if (const int fd = openFolderIn(temporary, QByteArray::number(lane).constData()); fd >= 0)
                removeAbandonedFilesIn(fd);
        }
        close(temporary);
        removeEmptyLaneFolders(working, AnsweredCalls());
    }
    removeAbandonedFilesIn(working);
}

} // namespace

void LocalFileSystem::removeAbandonedFiles(const QString& folder)
{
    // On FUSE, opening a file waits for a write under way in it, which another copy may be holding for long: the
    // clean-up goes on in the background when it takes more than a moment, so that the start-up never waits on
    // another copy of the program. It may then outlive the program's static objects, so it reads none of them:
    // it holds its own copy of the folder's name, and temporary names are told by views of literals.
    constexpr std::chrono::seconds longestWait { 2 };
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    try {
        std::thread([folder = QFile::encodeName(folder), done] {
            removeAbandonedFilesIn(folder);
            done->set_value();
        }).detach();
    } catch (const std::system_error&) {
        removeAbandonedFilesIn(QFile::encodeName(folder));
        return;
    }
    finished.wait_for(longestWait);
}
