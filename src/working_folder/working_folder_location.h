// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Where the pages and the keyword list live: "C:\ISP" on Windows, the folder ISP in the user's home folder
// elsewhere. The folder comes with '/' separators, as Qt takes them on every platform.
struct WorkingFolderLocation {
    QString folder;
    QString problem; // why there is no working folder (no home folder, or one it cannot use), or empty
};

// applicationName: as the problem names the program.
WorkingFolderLocation defaultWorkingFolder(const QString& applicationName);

// The folder ISP in a given home folder, in the bytes of the environment's HOME (maybe empty).
WorkingFolderLocation workingFolderInHome(const QByteArray& home, const QString& applicationName);
