#pragma once

#include <QString>

// Where the pages and the keyword list live: "C:\ISP" on Windows, the folder ISP in the user's home folder
// elsewhere. The folder comes with '/' separators, as Qt takes them on every platform.
struct WorkingFolderLocation {
    QString folder;
    QString problem; // why there is no working folder (no home folder), or empty
};

WorkingFolderLocation defaultWorkingFolder();

// The same for a given home folder, as the environment's HOME gives it (maybe empty). Outside Windows only.
WorkingFolderLocation workingFolderInHome(const QString& home);

// A path as the user's system writes it, for messages.
QString nativePath(const QString& folder);
