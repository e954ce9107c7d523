// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class FileSystem;

// Makes sure the working folder and its keyword list exist before the window is shown. Only the last level
// of the folder is created; a new list holds the promotion URL; an existing list keeps its bytes; files that
// killed runs left without a name are removed.
// Returns the message that explains why the program cannot start, or an empty string when all is ready.
QString prepareWorkingFolder(FileSystem& fileSystem, const QString& folder);

// "The home folder /mnt/x cannot be reached: the connection to the server that holds it was lost (REASON).", what
// being "The home folder" or "The working folder".
QString folderUnreachableText(const QString& what, const QString& nativeFolder, const QString& reason);
