// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/path_kind_linux.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>

// Whatever is no file, folder, pipe or socket counts as a device, block and character devices
// alike. A symbolic link's own mode would end up there too, so pass the mode of what the link
// leads to.
PathKind pathKindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return PathKind::File;
    if (S_ISDIR(mode))
        return PathKind::Folder;
    if (S_ISFIFO(mode))
        return PathKind::Pipe;
    if (S_ISSOCK(mode))
        return PathKind::Socket;
    return PathKind::Device;
}

PathKind pathKindIn(int folder, const QByteArray& name)
{
    struct stat info { };
    // Flags of 0 follow links, so a link to a folder is a Folder. Only when that fails is the
    // entry itself looked at: a link that cannot be followed, even one that runs in a circle, is
    // LinkToNothing, and an entry that cannot be examined at all is Missing.
    if (::fstatat(folder, name.constData(), &info, 0) != 0) {
        struct stat link { };
        return ::fstatat(folder, name.constData(), &link, AT_SYMLINK_NOFOLLOW) == 0 ? PathKind::LinkToNothing
                                                                                    : PathKind::Missing;
    }
    return pathKindOfMode(info.st_mode);
}

bool meansLostConnection(int code)
{
    switch (code) {
    case ENOTCONN:
    case ECONNABORTED:
    case ECONNRESET:
    case ESHUTDOWN:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
        return true;
    default:
        return false;
    }
}

QString lostConnection(const QString& path)
{
    return lostConnectionOfName(QFile::encodeName(path));
}

QString lostConnectionOfName(const QByteArray& name)
{
    // Asked of the file system itself, past the attributes the kernel keeps a moment of a FUSE mount's files.
    struct statfs fileSystem { };
    // errno means something only after a failed call; 0 is none of the codes of a lost connection,
    // so success gives an empty string.
    const int code = ::statfs(name.constData(), &fileSystem) == 0 ? 0 : errno;
    return meansLostConnection(code) ? qt_error_string(code) : QString();
}

PathKind pathKind(const QString& path)
{
    return pathKindOfName(QFile::encodeName(path));
}

PathKind pathKindOfName(const QByteArray& name)
{
    return pathKindIn(AT_FDCWD, name);
}
