// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Shows what the program answers on its command line: on standard output, or on standard error for an error.
// On Windows a program started from its menu has neither, so there it is a message box with that title,
// unless the program has a console or its output is redirected.
void showCommandLineText(const QString& title, const QString& text, bool error);
