// SPDX-License-Identifier: GPL-3.0-or-later
#include "working_folder/startup_preparation.h"

#include "page_generation/closing_message.h"
#include "page_generation/keyword_list.h"
#include "page_generation/product.h"
#include "platform/file_system.h"
#include "platform/path_kind.h"
#include "platform/system_folders.h"
#include "text/text_lines.h"

#include <QFileInfo>

namespace {

// What stands in the way of the folder or the list, and what the user can do about it.
struct Obstacle {
    QString reason;
    QString remedy; // a sentence; empty when there is nothing more to say than the reason
};

Obstacle systemObstacle(const QString& systemError)
{
    const SystemErrorInWords words = makingErrorInWords(systemError);
    return { words.reason,
        words.advice.isEmpty()
            ? QString()
            : QStringLiteral("%1, then start %2 again.").arg(words.advice, Product::applicationTitle) };
}

QString cannotStart(const QString& what, const QString& path, const Obstacle& obstacle)
{
    return QStringLiteral("%1 %2 could not be created: %3.\n\n%4 cannot start without it.")
               .arg(what, nativePath(path), obstacle.reason, Product::applicationTitle)
        + (obstacle.remedy.isEmpty() ? QString() : u' ' + obstacle.remedy);
}

Obstacle inTheWay(const QString& path)
{
    return { QStringLiteral("its name is taken by ") + pathKindText(pathKind(path)),
        QStringLiteral("Move that away or rename it, then start %1 again.").arg(Product::applicationTitle) };
}

// Why the folder is not there after the system was asked to make it.
Obstacle whyNoFolder(const QString& path, const QString& systemError)
{
    if (pathKind(path) != PathKind::Missing)
        return inTheWay(path);
    // Only the last level is made, as a missing parent is a fault worth reporting.
    const QString parent = QFileInfo(path).absolutePath();
    if (!QFileInfo(parent).isDir())
        return { QStringLiteral("the folder %1 does not exist").arg(nativePath(parent)), {} };
    return systemObstacle(systemError);
}

} // namespace

QString folderUnreachableText(const QString& what, const QString& nativeFolder, const QString& reason)
{
    return QStringLiteral("%1 %2 cannot be reached: the connection to the server that holds it was lost (%3).")
        .arg(what, nativeFolder, reason);
}

QString prepareWorkingFolder(FileSystem& fileSystem, const QString& folder)
{
    if (const QString lost = lostConnection(folder); !lost.isEmpty())
        return folderUnreachableText(QStringLiteral("The working folder"), nativePath(folder), lost)
            + QStringLiteral("\n\n%1 cannot start without it.").arg(Product::applicationTitle);
    QString error;
    if (!fileSystem.FolderExists(folder) && !fileSystem.CreateFolder(folder, error))
        return cannotStart(QStringLiteral("The working folder"), folder, whyNoFolder(folder, error));
    fileSystem.removeAbandonedFiles(folder);

    const QString listPath = keywordListPath(folder);
    if (fileSystem.FileExists(listPath))
        return {};
    // Created only if still absent, so a list that appears meanwhile is never replaced.
    switch (fileSystem.writeNewFile(listPath, encodeTextLine(Product::promotionUrl()), error)) {
    case NewFileResult::Written:
        return {};
    case NewFileResult::AlreadyExists:
        if (fileSystem.FileExists(listPath))
            return {};
        return cannotStart(QStringLiteral("The keyword list"), listPath, inTheWay(listPath));
    case NewFileResult::Failed:
        break;
    }
    return cannotStart(QStringLiteral("The keyword list"), listPath, systemObstacle(error));
}
