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

// A path as the user's system writes it, for messages.
QString nativePath(const QString& folder);

// A folder, given as the system writes it, as a sentence names it: by its path, except the working folder of
// Windows, which its users know as "the ISP directory of the C drive".
QString folderInWords(const QString& nativeFolder);
