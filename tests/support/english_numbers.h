// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>

#include <gtest/gtest.h>

// The program writes its counts as the locale writes numbers ("38,663" in English, "38.663" in German); the tests
// that read them expect English, whatever the machine's locale. Including this header sets it for the test program.
class EnglishNumbers : public testing::Environment {
public:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

inline testing::Environment* const englishNumbers = testing::AddGlobalTestEnvironment(new EnglishNumbers);
