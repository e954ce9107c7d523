// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_system.h"

#include <QFile>

#include <cerrno>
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

void removeAbandonedFilesIn(const QByteArray& folder)
{
    DIR* listing = opendir(folder.constData());
    if (!listing)
        return;
    std::vector<QByteArray> temporary;
    while (const dirent* entry = readdir(listing)) {
        if (isTemporaryFileName(QFile::decodeName(entry->d_name)))
            temporary.emplace_back(entry->d_name);
    }
    for (const QByteArray& name : temporary)
        removeIfAbandoned(dirfd(listing), name);
    closedir(listing);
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
