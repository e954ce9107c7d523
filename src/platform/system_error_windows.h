// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <windows.h>

// The system's text for a Windows error code, without its final full stop.
QString systemError(DWORD code);
