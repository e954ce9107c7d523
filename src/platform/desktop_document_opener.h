// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/document_opener.h"

// Opens a document with the desktop's default application for its type: through the shell on Windows, with
// xdg-open elsewhere.
class DesktopDocumentOpener : public DocumentOpener {
public:
    void open(const QString& path, Failed failed) override;
};
