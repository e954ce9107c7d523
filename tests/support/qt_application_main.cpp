// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QLocale>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A test that ends the program (QCoreApplication::exit) leaves the application quitting: every event loop after it
// would end at once. exec() clears that as it starts, so each test ends with one short exec(), which also delivers
// what the test left posted, and the next test finds the application as the first did.
class ApplicationAsFound : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override
    {
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
};

} // namespace

// Widget tests need an application object; without a display they run on the offscreen platform.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Counts in the program's texts follow the locale: these tests read them as the C locale writes them, without
    // digit grouping, whatever the machine's locale.
    QLocale::setDefault(QLocale::c());
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new ApplicationAsFound);
    return RUN_ALL_TESTS();
}
