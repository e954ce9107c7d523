#pragma once

#include <QString>

// What a path names. A link counts as what it leads to, or as a link to nothing.
enum class PathKind { Missing, File, Folder, LinkToNothing, Pipe, Device, Socket };

PathKind pathKind(const QString& path);

// "a named pipe", "a folder" ...: for messages that say what stands where a file should be.
QString pathKindText(PathKind kind);
