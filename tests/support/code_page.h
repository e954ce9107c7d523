// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

// Tests of 8-bit text that holds letters beyond ASCII expect Windows's Western code page, 1252, as the
// test runs under Wine set up; Linux reads such bytes as Windows-1252 too.
inline bool westernCodePage()
{
#ifdef Q_OS_WIN
    return GetACP() == 1252;
#else
    return true;
#endif
}

#define SKIP_UNLESS_WESTERN_CODE_PAGE()                                                                                \
    if (!westernCodePage())                                                                                            \
    GTEST_SKIP() << "expects the Western code page 1252 for 8-bit text"
