// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system_folders.h"

#include <QDir>

// Asks the environment and Qt afresh on each call, keeping nothing between calls.
QByteArray homeFolderName()
{
    return qgetenv("HOME");
}

QString nativePath(const QString& folder)
{
    return QDir::toNativeSeparators(folder);
}
