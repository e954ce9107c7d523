#include "platform/desktop_document_opener.h"

#include <QDesktopServices>
#include <QUrl>

bool DesktopDocumentOpener::open(const QString& path)
{
    // A file URL: the path is a document to open, never a command line.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
