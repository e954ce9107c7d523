// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system_folders.h"

// Gives a constant path, so HOME plays no part here.
QString fixedWorkingFolder()
{
    return QStringLiteral("C:/ISP");
}
