#include "platform/regular_file.h"

#include <QByteArray>

#include <algorithm>

RegularFile::Opened RegularFile::refusedOrFailed(PathKind kind, QString& error)
{
    if (kind == PathKind::File || kind == PathKind::Missing || kind == PathKind::LinkToNothing)
        return Opened::Failed;
    error = pathKindText(kind);
    return Opened::NotAFile;
}

ReadResult RegularFile::readInto(ChunkSink& sink, QString& error)
{
    if (!sink.start(size()))
        return ReadResult::Stopped;
    constexpr qint64 chunkSize = 1 << 20;
    QByteArray chunk(chunkSize, Qt::Uninitialized);
    for (qint64 left = size(); left > 0;) {
        const qint64 got = read(chunk.data(), std::min(left, chunkSize), error);
        if (got < 0)
            return ReadResult::Failed;
        if (got == 0)
            return ReadResult::Changed; // cut while it was read
        left -= got;
        if (!sink.add(QByteArrayView(chunk.constData(), got)))
            return ReadResult::Stopped;
    }
    // A file saved in place by an editor, cut, or added to, all while it was read, was read partly as it was
    // and partly as it is: its keywords may be cut in the middle, or a character cut in two.
    char past = 0;
    const qint64 more = read(&past, 1, error);
    if (more < 0)
        return ReadResult::Failed;
    if (more > 0 || stateNow() != opened_)
        return ReadResult::Changed;
    return ReadResult::Read;
}

ReadResult readRegularFile(RegularFile& file, RegularFile::Opened opened, ChunkSink& sink, QString& error)
{
    switch (opened) {
    case RegularFile::Opened::File:
        break;
    case RegularFile::Opened::NotAFile:
        return ReadResult::NotAFile;
    case RegularFile::Opened::Failed:
        return ReadResult::Failed;
    }
    return file.readInto(sink, error);
}
