/*
 * Works from one constant folder, so finding it never reports a problem.
 */
#include "platform/working_folder_location.h"

namespace {

const QString workingFolder = QStringLiteral("C:/ISP");

} // namespace

WorkingFolderLocation defaultWorkingFolder(const QString&)
{
    return { workingFolder, {} };
}

QString folderInWords(const QString& nativeFolder)
{
    // The comparison is exact, letter case included: "C:\ISP" gets the words, "c:\isp" comes back
    // unchanged.
    return nativeFolder == nativePath(workingFolder) ? QStringLiteral("the ISP directory of the C drive")
                                                     : nativeFolder;
}
