// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system_folders.h"

#include <QFileInfo>

// Names no fixed working folder, and finds the program's folder through the /proc/self/exe link.
QString fixedWorkingFolder()
{
    return {};
}

QString programFolder()
{
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return program.isEmpty() ? QString() : QFileInfo(program).path();
}
