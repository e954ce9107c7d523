/*
 * Calls a reporter as a run would, step by step, and checks the dialog it puts up over the window.
 * Each call answers true to go on and false to stop, so a click on Cancel reaches the run through
 * a later call's answer. The tests find the dialog among the window's children by object name.
 * Zero durations let it show at the first call.
 */
#include "main_window/progress_dialog_reporter.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The window the dialog belongs to.
class ProgressDialog : public testing::Test {
protected:
    QWidget window;
};

TEST_F(ProgressDialog, ALongRunShowsAProgressDialogWhoseCancelStopsTheRun)
{
    ProgressDialogReporter reporter(&window, std::chrono::milliseconds(0), std::chrono::milliseconds(0));
    EXPECT_TRUE(reporter.keywordDone(1, 10));
    auto* dialog = window.findChild<QProgressDialog*>("RunProgress");
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(dialog->labelText(), "Writing pages: 1 of 10");
    EXPECT_EQ(dialog->value(), 1);
    EXPECT_TRUE(reporter.keywordDone(2, 10));

    QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
    EXPECT_FALSE(reporter.keywordDone(3, 10));
}

TEST_F(ProgressDialog, WhileTheDiskTakesThePagesTheDialogSaysSoAndItsCancelEndsTheWait)
{
    ProgressDialogReporter reporter(&window, std::chrono::milliseconds(0), std::chrono::milliseconds(0));
    EXPECT_TRUE(reporter.keywordDone(10, 10));
    // The pages are all written by now, so the dialog must change from counting them to the text
    // about the disk.
    EXPECT_TRUE(reporter.savingToDisk());
    auto* dialog = window.findChild<QProgressDialog*>("RunProgress");
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->labelText(), ProgressDialogReporter::savingText());
    EXPECT_TRUE(dialog->labelText().contains("saved to the disk"));
    EXPECT_TRUE(reporter.savingToDisk());

    QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
    EXPECT_FALSE(reporter.savingToDisk());
}

TEST_F(ProgressDialog, AfterCancelStoppedTheWritingTheWaitForTheDiskCanBeCancelledInTurn)
{
    ProgressDialogReporter reporter(&window, std::chrono::milliseconds(0), std::chrono::milliseconds(0));
    EXPECT_TRUE(reporter.keywordDone(1, 10));
    auto* dialog = window.findChild<QProgressDialog*>("RunProgress");
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
    EXPECT_FALSE(reporter.keywordDone(2, 10));

    // The click above already gave its false to keywordDone(). Saving starts with a fresh answer,
    // and only a second click ends it.
    EXPECT_TRUE(reporter.savingToDisk()) << "the Cancel of the writing does not end the wait as well";
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->labelText(), ProgressDialogReporter::savingText());
    QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
    EXPECT_FALSE(reporter.savingToDisk());
}

TEST_F(ProgressDialog, AShortRunShowsNoDialog)
{
    // This keeps the default durations, and relies on a thousand calls with no work between them
    // ending before a dialog is due.
    ProgressDialogReporter reporter(&window);
    for (int i = 1; i <= 1000; ++i)
        ASSERT_TRUE(reporter.keywordDone(i, 1000));
    EXPECT_EQ(window.findChild<QProgressDialog*>(), nullptr);
}

TEST_F(ProgressDialog, ReadingALongListShowsItsProgressWithCancel)
{
    ProgressDialogReporter reporter(&window, std::chrono::milliseconds(0), std::chrono::milliseconds(0));
    // 1 << 20 is 1048576 bytes, shown as 1.0 MB, with a megabyte of 1000000 bytes.
    EXPECT_TRUE(reporter.listRead(1 << 20, 25000000));
    auto* dialog = window.findChild<QProgressDialog*>("RunProgress");
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Keyword Pages - progress");
    EXPECT_EQ(dialog->labelText(), "Reading the keyword list: 1.0 MB of 25.0 MB");
    // The bar counts in units of 1024 bytes: 25000000 / 1024 gives 24414, and 1048576 / 1024 gives
    // 1024.
    EXPECT_EQ(dialog->maximum(), 25000000 / 1024);
    EXPECT_EQ(dialog->value(), 1024);
    // The same dialog goes on into the writing, so its range must shrink from 24414 to 10.
    EXPECT_TRUE(reporter.keywordDone(1, 10));
    EXPECT_EQ(dialog->labelText(), "Writing pages: 1 of 10");
    EXPECT_EQ(dialog->maximum(), 10);

    ProgressDialogReporter reading(&window, std::chrono::milliseconds(0), std::chrono::milliseconds(0));
    EXPECT_TRUE(reading.listRead(0, 25000000));
    // The first reporter's dialog is still a child of the window under the same name, so
    // findChild() could return that one.
    auto* second = window.findChildren<QProgressDialog*>("RunProgress").last();
    QTest::mouseClick(second->findChild<QPushButton*>(), Qt::LeftButton);
    EXPECT_FALSE(reading.listRead(2 << 20, 25000000));
}

} // namespace
