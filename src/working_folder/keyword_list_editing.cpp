#include "working_folder/keyword_list_editing.h"

#include "page_generation/keyword_list.h"
#include "page_generation/message_boxes.h"
#include "platform/document_opener.h"
#include "platform/file_system.h"
#include "platform/working_folder_location.h"

void editKeywordList(const QString& folder, FileSystem& fileSystem, MessageBoxes& messages, DocumentOpener& opener)
{
    messages.show({ MessageIcon::Information, QStringLiteral("Write all your keywords one word or phrase per line") });

    const QString listPath = keywordListPath(folder);
    if (!fileSystem.FileExists(listPath)) {
        QString error;
        if (fileSystem.writeNewFile(listPath, {}, error) == FileSystem::NewFileResult::Failed) {
            messages.show({ MessageIcon::Exclamation,
                QStringLiteral("The keyword list %1 is missing and could not be "
                               "created: %2.")
                    .arg(nativePath(listPath), error) });
            return;
        }
    }
    opener.open(listPath, [&messages, listPath](const QString& reason) {
        messages.show({ MessageIcon::Exclamation,
            QStringLiteral("The desktop could not open the keyword list: %1. Open %2 with a text editor, write "
                           "one keyword per line and save it.")
                .arg(reason, nativePath(listPath)) });
    });
}
