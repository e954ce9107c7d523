// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/file_system.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <atomic>
#include <memory>
#include <sys/types.h>
#include <vector>

inline QString systemError(int code)
{
    return qt_error_string(code);
}

// Publishes pages in a folder held open, as careful writers publish a file: each is written whole where nobody sees
// it, then given its own name in one step that refuses a name already taken, and rolled back by unlinking when it
// gets none. The way is learnt from the pages themselves, best first: a call the folder's file system refuses as not
// supported there gives that way up for the next, for the page in hand and every later one, so that no page is lost
// to it. The ways, each with the file systems that need it:
//  - UnnamedFile: a file without a name (O_TMPFILE), linked to its name (through /proc, but for a privileged
//    process): local disks;
//  - TemporaryName: a file under a temporary name, held locked, linked to its name (the file held, as above, where
//    /proc can be had), then unlinked: FUSE and network file systems without files that have no name (sshfs).
//    Pages written at the same time on several threads are made in folders of their own, one for each lane, inside
//    the working folder (temporaryFolderName): the system lets one change to a folder go on at a time, and on a
//    server at a distance each waits a round trip, so that only the links queue in the working folder;
//  - InPlace: the page created under its own name only where that name is free (O_EXCL), and written: file systems
//    with neither links nor a rename that refuses to replace (exFAT and FAT through FUSE, rclone mounts).
// What killed runs left under temporary names is removed by LocalFileSystem::removeAbandonedFiles, here too: only
// files that no copy of the program holds locked.
class PagePublisher {
public:
    using Naming = LocalFileSystem::Naming;

    // folder: the folder's descriptor, held by its owner for as long as this lives. onFuse: the folder is on a
    // FUSE mount, where a call that is not supported may fail as an I/O error does (rclone answers a link so).
    // answered: counts each call made of the folder's file system.
    PagePublisher(int folder, bool onFuse, Naming best, const AnsweredCalls& answered);
    // Once no page is written any more and every page is let go: lets go of the lanes' folders, and removes those
    // that are empty (another copy's pages may still be waiting in one), while the folder is still held.
    void closeLanes();

    // The bytes in a new file of the folder that has no name yet, or nothing with error set, as
    // OpenFolder::write. Pages may be written on several threads at once, and named on another.
    std::unique_ptr<PendingFile> write(const QByteArray& bytes, QString& error, int lane);
    bool wroteFilesInPlace() const { return wroteFilesInPlace_; }

private:
    friend class Page;

    // A page's bytes as they wait for its name: a descriptor, with a temporary name where the way needs one. The way
    // that writes in place has nothing before the name is known.
    struct Pending {
        Naming way = Naming::UnnamedFile; // the way it was written in, which another page may have given up since
        int fd = -1;
        QByteArray temporaryName;
        int home = -1; // the folder the temporary name is in
        bool named = false; // under its own name, its temporary name still to be removed
        dev_t device = 0; // of the file, once it had to be looked at
        ino_t inode = 0;
    };

    // Writes the bytes in the way in use; false with errno's code when that fails for another reason than the way.
    bool prepare(QByteArrayView bytes, Pending& pending, int lane, int& code);
    // Names the pending bytes in the way they were written: 0, or errno's code (EEXIST for a taken name). Where /proc
    // can be had, the file held itself is linked, whatever its temporary name leads to by now.
    int nameOnce(Pending& pending, QByteArrayView bytes, const QByteArray& target);
    // Takes the pending bytes away unnamed, or what is left of them once named.
    void discard(Pending& pending);
    bool refusedAsNotSupported(int code, Naming way) const;
    // Gives up the way for the next one, unless another page did already.
    void fallBack(Naming from);

    int writeTemporaryFile(QByteArrayView bytes, Pending& pending, int lane, int& code);
    int createTemporaryFile(Pending& pending, int lane, int& code);
    // The folder a lane's temporary files are made in: its own, made when it is first needed or once more when
    // another copy's clean-up removed it (again), or the working folder, for lane 0 and where a lane's cannot be
    // had.
    int laneFolder(int lane, bool again = false);
    int openLaneFolder(int lane);
    // Whether a temporary file just made and locked still has its name, which a clean-up may have taken before the
    // lock: asked only where the file is linked by that name.
    bool stillNamed(int fd, Pending& pending);
    // The page under its own name from its first byte: 0, or errno's code.
    int writeInPlace(QByteArrayView bytes, const QByteArray& target);
    // What a name leads to: the pending file itself (known by its descriptor, looked at once), another file, or
    // nothing that can be looked at. Asked once a call failed, so that a page named at once costs no look.
    enum class Named { Nothing, ThisPage, AnotherFile };
    Named whatIsNamed(int in, const QByteArray& name, Pending& pending) const;

    int folder_;
    bool onFuse_;
    // Pages may be written on several threads at once.
    std::atomic<Naming> way_;
    std::atomic<bool> wroteFilesInPlace_ = false;
    std::atomic<int> temporaryNames_ = 0;
    qint64 processId_ = 0; // in the temporary names, asked of the system once
    bool procFds_ = false; // whether /proc can be had, through which any process links a descriptor
    std::atomic<bool> linkThroughProc_ = false; // only a privileged process may link a descriptor itself
    // Each lane's folder, touched by the lane's one thread only, but for the destructor.
    struct Lane {
        bool tried = false;
        int fd = -1;
        std::vector<int> removed; // folders another copy removed, kept open for the pages made in them
    };
    std::array<Lane, OpenFolder::lanes> lanes_;
    const AnsweredCalls& answered_;
};
