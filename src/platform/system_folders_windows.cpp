#include "platform/system_folders.h"

QString fixedWorkingFolder()
{
    return QStringLiteral("C:/ISP");
}
