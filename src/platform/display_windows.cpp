// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display.h"

// Every Windows session that starts a program has its desktop.
bool displayCanBeHad(const QStringList&)
{
    return true;
}
