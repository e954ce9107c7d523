// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

// Wine creates a file in a time that grows with the size of its folder, so that a run of 100,000 pages takes
// hours there. Tests of such runs write a page for one keyword in pageEvery() and give the others names that
// are refused before any file is touched: the run still goes through every keyword. On Linux and on a real
// Windows every keyword gets its page.
inline int pageEvery()
{
#ifdef Q_OS_WIN
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") ? 10 : 1;
#else
    return 1;
#endif
}
