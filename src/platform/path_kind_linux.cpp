#include "platform/path_kind_linux.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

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
    if (::fstatat(folder, name.constData(), &info, 0) != 0) {
        struct stat link { };
        return ::fstatat(folder, name.constData(), &link, AT_SYMLINK_NOFOLLOW) == 0 ? PathKind::LinkToNothing
                                                                                    : PathKind::Missing;
    }
    return pathKindOfMode(info.st_mode);
}

PathKind pathKind(const QString& path)
{
    return pathKindOfName(QFile::encodeName(path));
}

PathKind pathKindOfName(const QByteArray& name)
{
    return pathKindIn(AT_FDCWD, name);
}
