// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

// One entry of a folder tree as it lies on disk: what it is, its bytes and its modification time. A link is
// recorded as the link itself, never followed.
struct TreeEntry {
    enum class Kind { File, Folder, Link } kind = Kind::File;
    QByteArray bytes; // a file's content
    QDateTime modified; // a file's modification time
    QString linkTarget;

    friend bool operator==(const TreeEntry&, const TreeEntry&) = default;
};

// Every entry under root, by its path relative to root.
using TreeSnapshot = QMap<QString, TreeEntry>;

inline TreeSnapshot snapshotTree(const QString& root)
{
    TreeSnapshot snapshot;
    QDirIterator it(
        root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        TreeEntry entry;
        if (info.isSymLink()) {
            entry.kind = TreeEntry::Kind::Link;
            entry.linkTarget = info.symLinkTarget();
        } else if (info.isDir()) {
            entry.kind = TreeEntry::Kind::Folder;
        } else {
            QFile file(path);
            entry.bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
            entry.modified = info.lastModified();
        }
        snapshot.insert(path.sliced(root.size() + 1), entry);
    }
    return snapshot;
}
