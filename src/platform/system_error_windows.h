// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <windows.h>

// The system's text for a Windows error code, without its final full stop, as Linux words its errors: every error
// the file calls give stands inside a sentence of the program's.
QString systemError(DWORD code);
