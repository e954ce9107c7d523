#include "platform/regular_file.h"

#include "platform/path_kind.h"

RegularFile::Opened RegularFile::refusedOrFailed(const QString& path, QString& error)
{
    const PathKind kind = pathKind(path);
    if (kind == PathKind::File || kind == PathKind::Missing || kind == PathKind::LinkToNothing)
        return Opened::Failed;
    error = pathKindText(kind);
    return Opened::NotAFile;
}
