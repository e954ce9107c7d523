#pragma once

#include <QByteArray>
#include <QString>

// What a path names. A link counts as what it leads to, or as a link to nothing.
enum class PathKind { Missing, File, Folder, LinkToNothing, Pipe, Device, Socket };

PathKind pathKind(const QString& path);

// The same for a path in the bytes that the system's file calls take, as an environment variable holds it: on
// Linux a name need not be UTF-8, and such a name does not survive the way through a QString.
PathKind pathKindOfName(const QByteArray& name);

// "a named pipe", "a folder" ...: for messages that say what stands where a file should be.
QString pathKindText(PathKind kind);
