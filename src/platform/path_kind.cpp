#include "platform/path_kind.h"

#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>

#include <QFile>
#endif

#ifdef Q_OS_UNIX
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
#endif

PathKind pathKind(const QString& path)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    struct stat info { };
    if (::stat(name.constData(), &info) != 0) {
        struct stat link { };
        return ::lstat(name.constData(), &link) == 0 ? PathKind::LinkToNothing : PathKind::Missing;
    }
    return pathKindOfMode(info.st_mode);
#else
    const QFileInfo info(path);
    if (info.isDir())
        return PathKind::Folder;
    if (info.isFile())
        return PathKind::File;
    return info.isSymLink() ? PathKind::LinkToNothing : PathKind::Missing;
#endif
}

QString pathKindText(PathKind kind)
{
    switch (kind) {
    case PathKind::Missing:
        return QStringLiteral("nothing");
    case PathKind::File:
        return QStringLiteral("a file");
    case PathKind::Folder:
        return QStringLiteral("a folder");
    case PathKind::LinkToNothing:
        return QStringLiteral("a link to nothing");
    case PathKind::Pipe:
        return QStringLiteral("a named pipe");
    case PathKind::Device:
        return QStringLiteral("a device");
    case PathKind::Socket:
        return QStringLiteral("a socket");
    }
    return {};
}
