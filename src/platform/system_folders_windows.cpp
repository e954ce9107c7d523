// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system_folders.h"

#include <QDir>
#include <QFileInfo>

#include <iterator>

#include <windows.h>

// Gives the fixed working folder and the folder of the running executable, with '/' separators.
QString fixedWorkingFolder()
{
    return QStringLiteral("C:/ISP");
}

QString programFolder()
{
    wchar_t path[32768];
    const DWORD length = GetModuleFileNameW(nullptr, path, DWORD(std::size(path)));
    // A path too long for the buffer is cut and returns the full size, 32768.
    if (length == 0 || length >= std::size(path))
        return {};
    return QFileInfo(QDir::fromNativeSeparators(QString::fromWCharArray(path, int(length)))).path();
}
