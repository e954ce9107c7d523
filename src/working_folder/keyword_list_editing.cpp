// SPDX-License-Identifier: GPL-3.0-or-later
#include "working_folder/keyword_list_editing.h"

#include "page_generation/keyword_list.h"
#include "platform/document_opener.h"
#include "platform/file_system.h"
#include "platform/system_folders.h"

namespace {

// Makes sure the keyword list file exists, hands it to the desktop's opener, and turns a failure
// of either step into a message for the user. A list that cannot be created ends the call before
// the opener is asked. An opening failure arrives through a callback, which has its kind put into
// words here.
QString whyNotOpened(const OpenFailure& failure)
{
    // The desktop's own tool is named after the plain words, for a search.
    const QString opener = QStringLiteral("the desktop's program for opening documents (%1)").arg(failure.opener);
    switch (failure.kind) {
    case OpenFailure::NotStarted:
        return QStringLiteral("%1 could not be started").arg(opener);
    case OpenFailure::EndedAbnormally:
        return QStringLiteral("%1 broke off").arg(opener);
    case OpenFailure::FileNotFound:
        return QStringLiteral("%1 did not find the file").arg(opener);
    case OpenFailure::ToolMissing:
        return QStringLiteral("%1 is missing a tool it needs").arg(opener);
    case OpenFailure::NoApplication:
        return QStringLiteral("no application is set to open text files (%1 found none)").arg(failure.opener);
    // Leaves the switch for the general sentence below, the one that gives the status number.
    case OpenFailure::Failed:
        break;
    }
    return QStringLiteral("%1 failed with status %2").arg(opener).arg(failure.status);
}

} // namespace

Message writeKeywordsNote()
{
    return { MessageIcon::Information, QStringLiteral("Write all your keywords one word or phrase per line") };
}

void openKeywordList(const QString& folder, FileSystem& fileSystem, MessageBoxes& messages, DocumentOpener& opener)
{
    const QString listPath = keywordListPath(folder);
    if (!fileSystem.FileExists(listPath)) {
        QString error;
        // Only Failed stops here: a list that appeared since the check above gives AlreadyExists
        // and is opened as it stands.
        if (fileSystem.writeNewFile(listPath, {}, error) == NewFileResult::Failed) {
            messages.show({ MessageIcon::Exclamation,
                QStringLiteral("The keyword list %1 is missing and could not be created: %2.")
                    .arg(nativePath(listPath), error) });
            return;
        }
    }
    // The callback may run after this function has returned, so it holds its own copy of listPath
    // but only a reference to messages.
    opener.open(listPath, [&messages, listPath](const OpenFailure& failure) {
        messages.show({ MessageIcon::Exclamation,
            QStringLiteral("The desktop could not open the keyword list: %1. Open %2 with a text editor, write "
                           "one keyword per line and save it.")
                .arg(whyNotOpened(failure), nativePath(listPath)) });
    });
}
