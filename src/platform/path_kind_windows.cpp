#include "platform/path_kind.h"

#include <QFile>
#include <QFileInfo>

PathKind pathKind(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return PathKind::Folder;
    if (info.isFile())
        return PathKind::File;
    return info.isSymLink() ? PathKind::LinkToNothing : PathKind::Missing;
}

PathKind pathKindOfName(const QByteArray& name)
{
    return pathKind(QFile::decodeName(name));
}
