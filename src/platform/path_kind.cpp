#include "platform/path_kind.h"

#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>

#include <QFile>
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
    if (S_ISREG(info.st_mode))
        return PathKind::File;
    if (S_ISDIR(info.st_mode))
        return PathKind::Folder;
    if (S_ISFIFO(info.st_mode))
        return PathKind::Pipe;
    if (S_ISSOCK(info.st_mode))
        return PathKind::Socket;
    return PathKind::Device;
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
