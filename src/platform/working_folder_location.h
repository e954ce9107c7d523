#pragma once

#include <QString>

// Where the pages and the keyword list live: "C:\ISP" on Windows, the folder ISP in the user's home folder
// elsewhere. Returned with '/' separators, as Qt takes them on every platform.
QString defaultWorkingFolder();

// A path as the user's system writes it, for messages.
QString nativePath(const QString& folder);
