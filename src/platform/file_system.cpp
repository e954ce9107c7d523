#include "platform/file_system.h"

#include "platform/path_kind.h"
#include "platform/process.h"
#include "platform/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString temporaryPrefix = QStringLiteral(".kwpages-");
const QString temporarySuffix = QStringLiteral(".tmp");

} // namespace

QString temporaryFileName(qint64 processId, int attempt)
{
    return temporaryPrefix + QString::number(processId) + u'-' + QString::number(attempt) + temporarySuffix;
}

FileSystem::NewFileResult FileSystem::writeNewFile(const QString& path, QByteArrayView bytes, QString& error)
{
    const QFileInfo info(path);
    const std::unique_ptr<OpenFolder> folder = openFolder(info.path(), error);
    if (!folder)
        return NewFileResult::Failed;
    const std::unique_ptr<PendingFile> file = folder->write(bytes, error);
    return file ? file->name(info.fileName(), error) : NewFileResult::Failed;
}

bool LocalFileSystem::FolderExists(const QString& path)
{
    return QFileInfo(path).isDir();
}

bool LocalFileSystem::CreateFolder(const QString& path, QString& error)
{
    // mkdir, not mkpath: only the last level is made, as a missing parent is a fault worth reporting.
    if (QDir().mkdir(path) || FolderExists(path))
        return true;
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        error = pathKindText(pathKind(path)) + QStringLiteral(" of that name is in the way");
    else if (!QFileInfo(info.absolutePath()).isDir())
        error = QStringLiteral("the folder %1 does not exist").arg(QDir::toNativeSeparators(info.absolutePath()));
    else
        error = QStringLiteral("permission denied or the disk refused it");
    return false;
}

bool LocalFileSystem::FileExists(const QString& path)
{
    return QFileInfo(path).isFile();
}

FileSystem::ReadResult LocalFileSystem::readFile(const QString& path, ChunkSink& sink, QString& error)
{
    RegularFile file;
    return readRegularFile(file, file.open(path, error), sink, error);
}

void LocalFileSystem::removeAbandonedFiles(const QString& folder)
{
    static const QRegularExpression temporary(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(temporaryPrefix)
            + QStringLiteral("([0-9]+)-[0-9]+") + QRegularExpression::escape(temporarySuffix)));
    const QDir dir(folder);
    // Another copy of the program may be writing its pages into the same folder right now: its files stay.
    for (const QString& name :
        dir.entryList({ temporaryPrefix + u'*' }, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        const QRegularExpressionMatch match = temporary.match(name);
        if (match.hasMatch() && !processIsRunning(match.captured(1).toLongLong()))
            QFile::remove(dir.filePath(name));
    }
}
