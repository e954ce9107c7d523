// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/regular_file.h"

#include <QByteArray>

#include <algorithm>

bool RegularFile::refused(PathKind kind, bool nothingThere, const QString& systemError, ReadOutcome& outcome)
{
    if (kind != PathKind::File && kind != PathKind::Missing && kind != PathKind::LinkToNothing) {
        outcome.result = ReadOutcome::NotAFile;
        outcome.found = kind;
    } else if (nothingThere) {
        outcome.result = ReadOutcome::Missing;
    } else {
        outcome.result = ReadOutcome::Failed;
        outcome.systemError = systemError;
    }
    return false;
}

ReadOutcome RegularFile::readWhole(const QString& name, ChunkSink& sink, std::optional<qintptr> folder)
{
    RegularFile file;
    ReadOutcome outcome;
    const bool opened = folder ? file.openIn(*folder, name, outcome) : file.open(name, outcome);
    return opened ? file.readInto(sink) : outcome;
}

ReadOutcome RegularFile::readInto(ChunkSink& sink)
{
    ReadOutcome outcome;
    const auto ended = [&](ReadOutcome::Result result) {
        outcome.result = result;
        return outcome;
    };
    if (!sink.start(opened_.size))
        return ended(ReadOutcome::Stopped);
    constexpr qint64 chunkSize = 1 << 20;
    QByteArray chunk(chunkSize, Qt::Uninitialized);
    for (qint64 left = opened_.size; left > 0;) {
        const qint64 got = read(chunk.data(), std::min(left, chunkSize), outcome.systemError);
        if (got < 0)
            return ended(ReadOutcome::Failed);
        if (got == 0)
            return ended(ReadOutcome::Changed); // cut while it was read
        left -= got;
        if (!sink.add(QByteArrayView(chunk.constData(), got)))
            return ended(ReadOutcome::Stopped);
    }
    // A file saved in place by an editor, cut, or added to, all while it was read, was read partly as it was
    // and partly as it is: its keywords may be cut in the middle, or a character cut in two.
    char past = 0;
    const qint64 more = read(&past, 1, outcome.systemError);
    if (more < 0)
        return ended(ReadOutcome::Failed);
    if (more > 0 || stateNow() != opened_)
        return ended(ReadOutcome::Changed);
    return ended(ReadOutcome::Read);
}
