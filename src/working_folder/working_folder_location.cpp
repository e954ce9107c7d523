// SPDX-License-Identifier: GPL-3.0-or-later
#include "working_folder/working_folder_location.h"

#include "page_generation/page_name.h"
#include "platform/path_kind.h"
#include "platform/system_folders.h"
#include "working_folder/startup_preparation.h"

#include <QDir>
#include <QFile>

namespace {

// A name's bytes as a person can read them: the UTF-8 text as its characters, every other byte, and every sign
// that no page name may hold (a control character, a sign that does not show), as \xNN.
QString readableName(const QByteArray& name)
{
    QString readable;
    for (qsizetype at = 0; at < name.size();) {
        const auto lead = static_cast<unsigned char>(name[at]);
        const qsizetype length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        const QByteArray character = name.mid(at, length);
        const QString decoded = QString::fromUtf8(character);
        const bool shown = length > 0 && character.size() == length && decoded.toUtf8() == character
            && !isRefusedSign(decoded.toUcs4().value(0));
        if (shown) {
            readable += decoded;
            at += length;
        } else {
            readable += QStringLiteral("\\x") + QString::number(lead, 16).toUpper().rightJustified(2, QLatin1Char('0'));
            ++at;
        }
    }
    return readable;
}

} // namespace

WorkingFolderLocation defaultWorkingFolder(const QString& applicationName)
{
    if (QString fixed = fixedWorkingFolder(); !fixed.isEmpty())
        return { std::move(fixed), {} };
    return workingFolderInHome(homeFolderName(), applicationName);
}

WorkingFolderLocation workingFolderInHome(const QByteArray& home, const QString& applicationName)
{
    // Without a home folder Qt would answer "/", and the pages would go into /ISP: refuse instead.
    const QString cannotStart = QStringLiteral("\n\n%1 keeps its pages and its keyword list in the folder ISP of "
                                               "your home folder, and cannot start without it.")
                                    .arg(applicationName);
    if (home.isEmpty())
        return { {},
            QStringLiteral("There is no home folder: the session that started the program names none (its HOME "
                           "variable is empty or not set).")
                + cannotStart };
    // Qt on Linux names files in UTF-8: a name that is not would come back from a QString as another name.
    const QString path = QFile::decodeName(home);
    const bool nameIsText = QFile::encodeName(path) == home;
    const QString shownName = nameIsText ? nativePath(path) : readableName(home);
    if (const QString lost = lostConnectionOfName(home); !lost.isEmpty())
        return { {}, folderUnreachableText(QStringLiteral("The home folder"), shownName, lost) + cannotStart };
    const PathKind kind = pathKindOfName(home);
    if (kind != PathKind::Folder) {
        const QString what
            = kind == PathKind::Missing ? QStringLiteral("does not exist") : QStringLiteral("is not a folder");
        return { {}, QStringLiteral("The home folder %1 %2.").arg(shownName, what) + cannotStart };
    }
    if (!nameIsText) {
        return { {},
            QStringLiteral("The home folder %1 has a name whose letters %2 cannot read, as they are written in an "
                           "older way than the system's (each \\xNN stands for a letter it could not read; the name "
                           "is not UTF-8).")
                    .arg(shownName, applicationName)
                + cannotStart
                + QStringLiteral("\n\nRename the folder in a file manager, typing its name again, or start %1 with "
                                 "another home folder (HOME set to it).")
                      .arg(applicationName) };
    }
    return { QDir(QDir::cleanPath(QDir::fromNativeSeparators(path))).filePath(QStringLiteral("ISP")), {} };
}
