// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/command_line_output.h"

#include <cstdio>

// Writes the text in the local 8-bit encoding and flushes it, ignoring the title.
void showCommandLineText(const QString&, const QString& text, bool error)
{
    FILE* stream = error ? stderr : stdout;
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}
