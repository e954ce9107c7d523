// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/path_kind.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <windows.h>

PathKind pathKind(const QString& path)
{
    const QFileInfo info(path);
    // Both questions follow links, so a link to a folder is a Folder, and only a link without a
    // reachable target gets as far as isSymLink. Pipe, Device and Socket are not told apart here.
    if (info.isDir())
        return PathKind::Folder;
    if (info.isFile())
        return PathKind::File;
    return info.isSymLink() ? PathKind::LinkToNothing : PathKind::Missing;
}

QString lostConnection(const QString& path)
{
    if (GetFileAttributesW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()))
        != INVALID_FILE_ATTRIBUTES)
        return {};
    // Only the codes of a broken network connection give a reason; a file that is merely absent,
    // for instance, falls to the default and gives an empty string.
    switch (const DWORD code = GetLastError()) {
    case ERROR_NETNAME_DELETED:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_NETWORK_UNREACHABLE:
    case ERROR_CONNECTION_ABORTED:
    case ERROR_SEM_TIMEOUT:
        return qt_error_string(int(code));
    default:
        return {};
    }
}

QString lostConnectionOfName(const QByteArray& name)
{
    return lostConnection(QFile::decodeName(name));
}

PathKind pathKindOfName(const QByteArray& name)
{
    return pathKind(QFile::decodeName(name));
}
