// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/command_line_output.h"

#include <QtGlobal>

#include <cstdio>

#include <windows.h>

namespace {

// As Qt's own command-line parser decides; QT_COMMAND_LINE_PARSER_NO_GUI_MESSAGE_BOXES asks for the streams.
bool withoutStreams()
{
    // Either condition alone settles on the streams, before the startup flags are looked at.
    if (GetConsoleWindow() || qEnvironmentVariableIsSet("QT_COMMAND_LINE_PARSER_NO_GUI_MESSAGE_BOXES"))
        return false;
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    // Whoever starts the program with redirected streams sets this flag; without it and without a
    // console, written text would reach nobody.
    return !(startup.dwFlags & STARTF_USESTDHANDLES);
}

} // namespace

void showCommandLineText(const QString& title, const QString& text, bool error)
{
    if (withoutStreams()) {
        // The casts need no conversion, since wchar_t is a UTF-16 unit on Windows and utf16() ends
        // with a null.
        MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(text.utf16()),
            reinterpret_cast<const wchar_t*>(title.utf16()),
            MB_OK | MB_TOPMOST | MB_SETFOREGROUND | (error ? MB_ICONERROR : MB_ICONINFORMATION));
        return;
    }
    FILE* stream = error ? stderr : stdout;
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}
