// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/message_boxes.h"

#include <QString>

class DocumentOpener;
class FileSystem;
class MessageBoxes;

// What "write keywords" tells the user before the editor opens.
Message writeKeywordsNote();

// Hands the keyword list file to the desktop's editor without waiting for it. A missing list is created empty
// first, so that the editor opens it instead of complaining. A desktop that cannot open it, at once or a moment
// later, is reported; messages must outlive that moment.
void openKeywordList(const QString& folder, FileSystem& fileSystem, MessageBoxes& messages, DocumentOpener& opener);
