// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_system.h"

#include "platform/regular_file.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace {

// Views of literals: the clean-up that goes on in the background may still read them while the program's
// static objects are destroyed at its end.
constexpr QStringView temporaryPrefix = u".kwpages-";
constexpr QStringView temporarySuffix = u".tmp";

} // namespace

QString temporaryFileName(qint64 processId, int attempt)
{
    return temporaryPrefix.toString() + QString::number(processId) + u'-' + QString::number(attempt)
        + temporarySuffix.toString();
}

namespace {

// Digits as QString::number() writes a number from 1 to largest.
bool isNumberUpTo(QStringView digits, quint64 largest)
{
    if (digits.isEmpty() || digits.front() == u'0')
        return false;
    quint64 value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c.unicode() - u'0');
        if (value > largest) // before it could overflow
            return false;
    }
    return true;
}

} // namespace

bool isTemporaryFileName(const QString& name)
{
    if (!name.startsWith(temporaryPrefix) || !name.endsWith(temporarySuffix))
        return false;
    const QStringView numbers = QStringView(name).sliced(temporaryPrefix.size()).chopped(temporarySuffix.size());
    const qsizetype dash = numbers.indexOf(u'-');
    // A Windows process id is 32 bits wide, wider than any other system's; the attempts are counted in an int.
    return dash >= 0 && isNumberUpTo(numbers.first(dash), 0xFFFFFFFFu)
        && isNumberUpTo(numbers.sliced(dash + 1), quint64(std::numeric_limits<int>::max()));
}

NewFileResult FileSystem::writeNewFile(const QString& path, const QByteArray& bytes, QString& error)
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

bool LocalFileSystem::CreateFolder(const QString& path, QString& systemError)
{
    // Only the last level is made, as a missing parent is a fault worth reporting.
    return makeFolder(path, systemError) || FolderExists(path);
}

bool LocalFileSystem::FileExists(const QString& path)
{
    return QFileInfo(path).isFile();
}

ReadOutcome LocalFileSystem::readFile(const QString& path, ChunkSink& sink)
{
    return RegularFile::readWhole(path, sink);
}
