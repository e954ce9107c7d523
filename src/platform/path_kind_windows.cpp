// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/path_kind.h"

#include "platform/system_error.h"
#include "platform/system_error_windows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <windows.h>

// Sorts a path into folder, file, dangling link or missing through Qt, and asks Windows itself for
// the error when a connection was lost; the byte-name forms decode and delegate.
PathKind pathKind(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return PathKind::Folder;
    if (info.isFile())
        return PathKind::File;
    // Both checks above follow links, so a link that gets here leads to neither a folder nor a
    // file.
    return info.isSymLink() ? PathKind::LinkToNothing : PathKind::Missing;
}

QString lostConnection(const QString& path)
{
    if (GetFileAttributesW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()))
        != INVALID_FILE_ATTRIBUTES)
        return {};
    QString error = systemError(GetLastError());
    // Other failures also give an empty string, so an empty result does not prove that the path
    // exists.
    return systemErrorKind(error) == SystemErrorKind::LostConnection ? error : QString();
}

QString lostConnectionOfName(const QByteArray& name)
{
    return lostConnection(QFile::decodeName(name));
}

PathKind pathKindOfName(const QByteArray& name)
{
    return pathKind(QFile::decodeName(name));
}
