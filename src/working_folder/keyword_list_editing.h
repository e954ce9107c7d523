#pragma once

#include <QString>

class DocumentOpener;
class FileSystem;
class MessageBoxes;

// Tells the user how to write the list, then hands the keyword list file to the desktop's editor without
// waiting for it. A missing list is created empty first, so that the editor opens it instead of complaining.
// A desktop that cannot open it, at once or a moment later, is reported; messages must outlive that moment.
void editKeywordList(const QString& folder, FileSystem& fileSystem, MessageBoxes& messages, DocumentOpener& opener);
