#include "working_folder/startup_preparation.h"

#include "page_generation/keyword_list.h"
#include "page_generation/product.h"
#include "platform/file_system.h"
#include "platform/path_kind.h"
#include "platform/working_folder_location.h"
#include "text/text_lines.h"

namespace {

QString cannotStart(const QString& what, const QString& path, const QString& reason)
{
    return QStringLiteral("%1 %2 could not be created: %3.\n\n%4 cannot start without it.")
        .arg(what, nativePath(path), reason, Product::applicationTitle);
}

} // namespace

QString folderUnreachableText(const QString& what, const QString& nativeFolder, const QString& reason)
{
    return QStringLiteral("%1 %2 cannot be reached: the connection to it was lost: %3.")
        .arg(what, nativeFolder, reason);
}

QString prepareWorkingFolder(FileSystem& fileSystem, const QString& folder)
{
    QString error;
    if (const QString lost = lostConnection(folder); !lost.isEmpty())
        return folderUnreachableText(QStringLiteral("The working folder"), nativePath(folder), lost)
            + QStringLiteral("\n\n%1 cannot start without it.").arg(Product::applicationTitle);
    if (!fileSystem.FolderExists(folder) && !fileSystem.CreateFolder(folder, error))
        return cannotStart(QStringLiteral("The working folder"), folder, error);
    fileSystem.removeAbandonedFiles(folder);

    const QString listPath = keywordListPath(folder);
    if (fileSystem.FileExists(listPath))
        return {};
    // Created only if still absent, so a list that appears meanwhile is never replaced.
    switch (fileSystem.writeNewFile(listPath, encodeTextLine(Product::promotionUrl()), error)) {
    case FileSystem::NewFileResult::Written:
        return {};
    case FileSystem::NewFileResult::AlreadyExists:
        if (fileSystem.FileExists(listPath))
            return {};
        return cannotStart(QStringLiteral("The keyword list"), listPath,
            pathKindText(pathKind(listPath)) + QStringLiteral(" of that name is in the way"));
    case FileSystem::NewFileResult::Failed:
        break;
    }
    return cannotStart(QStringLiteral("The keyword list"), listPath, error);
}
