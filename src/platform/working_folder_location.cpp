#include "platform/working_folder_location.h"

#include <QDir>

QString defaultWorkingFolder()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:/ISP");
#else
    return QDir::homePath() + QStringLiteral("/ISP");
#endif
}

QString nativePath(const QString& folder)
{
    return QDir::toNativeSeparators(folder);
}
