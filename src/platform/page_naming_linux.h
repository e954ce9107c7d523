// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/file_system.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <sys/types.h>

inline QString systemError(int code)
{
    return qt_error_string(code);
}

// Publishes pages in a folder held open: each is written whole where nobody sees it (a file without a name, or one
// under a temporary name), then given its own name in one step that refuses a name already taken. The way is
// learnt from the pages themselves, best first: a call the folder's file system refuses as not supported there
// gives that way up for the next, for the page in hand and every later one, so that no page is lost to it. The last
// way writes the page under its own name, created only where that name is free.
class PageNaming {
public:
    using Naming = LocalFileSystem::Naming;

    // folder: the folder's descriptor, held by its owner for as long as this lives. onFuse: the folder is on a
    // FUSE mount, where a call that is not supported may fail as an I/O error does (rclone answers a link so).
    PageNaming(int folder, bool onFuse, Naming best);

    // The bytes in a new file of the folder that has no name yet, or nothing with error set.
    std::unique_ptr<PendingFile> write(const QByteArray& bytes, QString& error);
    bool wroteFilesInPlace() const { return wroteFilesInPlace_; }

private:
    friend class Page;

    // A page's bytes as they wait for its name: a descriptor, with a temporary name where the way needs one. The way
    // that writes in place has nothing before the name is known.
    struct Pending {
        int fd = -1;
        QByteArray temporaryName;
        dev_t device = 0; // of a temporary file, as it was made
        ino_t inode = 0;
    };

    // Writes the bytes in the way in use; false with errno's code when that fails for another reason than the way.
    bool prepare(QByteArrayView bytes, Pending& pending, int& code);
    // Names the pending bytes in the way in use: 0, or errno's code (EEXIST for a taken name).
    int nameOnce(Pending& pending, QByteArrayView bytes, const QByteArray& target);
    // Takes the pending bytes away unnamed.
    void discard(Pending& pending);
    bool refusedAsNotSupported(int code) const;
    void fallBack();

    int writeTemporaryFile(QByteArrayView bytes, Pending& pending, int& code);
    int createTemporaryFile(Pending& pending, int& code);
    // What a name leads to after a call that answered a failure: the page itself, when the call did its work.
    enum class Named { Nothing, ThisPage, AnotherFile };
    Named whatIsNamed(const QByteArray& name, const Pending& pending) const;
    // Whether the name still leads to the file held open: some FUSE file systems count no links for any file.
    bool stillNamed(const QByteArray& name, int fd) const;

    int folder_;
    bool onFuse_;
    Naming way_;
    bool linkThroughProc_ = false; // only a privileged process may link a descriptor directly
    bool wroteFilesInPlace_ = false;
    int temporaryNames_ = 0;
};
