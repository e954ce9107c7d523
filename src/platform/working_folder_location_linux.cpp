#include "platform/working_folder_location.h"

WorkingFolderLocation defaultWorkingFolder(const QString& applicationName)
{
    return workingFolderInHome(qgetenv("HOME"), applicationName);
}

QString folderInWords(const QString& nativeFolder)
{
    return nativeFolder;
}
