#pragma once

#include <QString>

// What a path names. A link counts as what it leads to, or as a link to nothing.
enum class PathKind { Missing, File, Folder, LinkToNothing, Pipe, Device, Socket };

PathKind pathKind(const QString& path);

#ifdef Q_OS_UNIX
#include <sys/types.h>

// What a file of this mode is, as stat tells it.
PathKind pathKindOfMode(mode_t mode);
#endif

// "a named pipe", "a folder" ...: for messages that say what stands where a file should be.
QString pathKindText(PathKind kind);
