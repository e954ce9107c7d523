#pragma once

#include "platform/document_opener.h"

// Opens a document with the desktop's default application for its type.
class DesktopDocumentOpener : public DocumentOpener {
public:
    bool open(const QString& path) override;
};
