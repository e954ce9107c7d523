/*
 * Builds the path of the folder ISP inside a given home folder, or else a message telling why it
 * cannot, so just one of the two fields is filled. Only the home folder is checked on disk, not
 * ISP itself.
 */
#include "platform/working_folder_location.h"

#include <QDir>
#include <QFileInfo>

WorkingFolderLocation workingFolderInHome(const QString& home, const QString& applicationName)
{
    // Without a home folder Qt would answer "/", and the pages would go into /ISP: refuse instead.
    const QString cannotStart = QStringLiteral("\n\n%1 keeps its pages and its keyword list in the folder ISP of "
                                               "your home folder, and cannot start without it.")
                                    .arg(applicationName);
    if (home.isEmpty())
        return { {}, QStringLiteral("There is no home folder: HOME is not set.") + cannotStart };
    const QFileInfo info(home);
    if (!info.isDir()) {
        // exists() follows links, so a link whose target is gone needs isSymLink() to count as
        // present.
        const QString what
            = info.exists() || info.isSymLink() ? QStringLiteral("is not a folder") : QStringLiteral("does not exist");
        return { {}, QStringLiteral("The home folder %1 %2.").arg(nativePath(home), what) + cannotStart };
    }
    // cleanPath drops doubled and trailing separators: "/home//u/" gives "/home/u/ISP".
    return { QDir(QDir::cleanPath(QDir::fromNativeSeparators(home))).filePath(QStringLiteral("ISP")), {} };
}

QString nativePath(const QString& folder)
{
    return QDir::toNativeSeparators(folder);
}
