// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop_document_opener.h"

#include <QDesktopServices>
#include <QUrl>

void DesktopDocumentOpener::open(const QString& path, Failed failed)
{
    // A file URL: the path is a document to open, never a command line. The shell answers at once.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        failed({ OpenFailure::NoApplication, QStringLiteral("Windows") });
}
