// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

// Whether the window can have a display, known before Qt's application object is made: Qt ends a program with a
// core dump when none of the platforms it tries can be had. False only when every platform Qt would try for the
// window needs a display that is not there (on Linux: X11 with no DISPLAY, Wayland with no socket to reach); a
// platform this cannot judge counts as one that can be had. arguments: the program's, its path first, as Qt's
// -platform is among them.
bool displayCanBeHad(const QStringList& arguments);
