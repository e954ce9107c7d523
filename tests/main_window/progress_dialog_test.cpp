// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/progress_dialog.h"
#include "page_generation/generation_run.h"

#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The window the dialog belongs to, the run it shows, and how often it came up or went.
class ProgressDialogOfARun : public testing::Test {
protected:
    // Looked up afresh on each call, by object name among the window's children. It is null as
    // long as no dialog has been made, so a test refreshes the progress first.
    QProgressDialog* dialog() const { return window.findChild<QProgressDialog*>("RunProgress"); }
    // Clicks the first push button found in the dialog. Nothing here checks for null, so the
    // dialog must be up before the call.
    void clickCancel() const { QTest::mouseClick(dialog()->findChild<QPushButton*>(), Qt::LeftButton); }

    QWidget window;
    RunControl control;
    int shownOrHidden = 0;
    // Declared last because it takes the window, the run's control and, through the callback, the
    // counter: they are built before it and outlive it. The delay of zero lets the first refresh
    // bring the dialog up.
    ProgressDialog progress { &window, control, [this] { ++shownOrHidden; }, std::chrono::milliseconds(0) };
};

TEST_F(ProgressDialogOfARun, ShowsTheRunsFiguresAndItsCancelStopsTheWriting)
{
    control.setProgress(RunControl::Stage::Writing, 1, 10);
    progress.refresh();
    ASSERT_TRUE(dialog());
    EXPECT_TRUE(progress.shown());
    EXPECT_EQ(shownOrHidden, 1);
    EXPECT_EQ(dialog()->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(dialog()->windowTitle(), "Keyword Pages");
    EXPECT_EQ(dialog()->labelText(), "Writing pages: keyword 1 of 10");
    EXPECT_EQ(dialog()->value(), 1);

    clickCancel();
    EXPECT_TRUE(control.stopWritingAsked());
    EXPECT_FALSE(control.stopWaitingAsked());
    // Taking the Cancel also clears it: one click gives true once, then false.
    EXPECT_TRUE(progress.takeCancel());
    EXPECT_FALSE(progress.takeCancel());
    EXPECT_TRUE(progress.shown()) << "the dialog stays up until the run ends";
}

// The counts read as numbers do, with the locale's digit grouping.
TEST_F(ProgressDialogOfARun, WritesItsCountsAsNumbersAre)
{
    // Holds the default locale in force at the start. That default is shared by the whole process,
    // so it is put back before the checks.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    control.setProgress(RunControl::Stage::Writing, 38663, 100000);
    progress.refresh();
    const QString english = dialog() ? dialog()->labelText() : QString();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The figures have not changed since the last refresh, only the locale, and the label must
    // still be written anew.
    progress.refresh();
    const QString german = dialog() ? dialog()->labelText() : QString();
    QLocale::setDefault(before);
    EXPECT_EQ(english, "Writing pages: keyword 38,663 of 100,000");
    EXPECT_EQ(german, "Writing pages: keyword 38.663 of 100.000");
}

// After a Cancel that stopped the writing, the dialog shows the wait for the disk, and a second Cancel ends it.
TEST_F(ProgressDialogOfARun, WhileTheDiskTakesThePagesItSaysSoAndItsCancelEndsTheWait)
{
    control.setProgress(RunControl::Stage::Writing, 1, 10);
    progress.refresh();
    clickCancel();
    control.setProgress(RunControl::Stage::Saving, 0, 0);
    progress.refresh();
    EXPECT_FALSE(control.stopWaitingAsked()) << "the Cancel of the writing does not end the wait as well";
    EXPECT_EQ(dialog()->labelText(), ProgressDialog::savingText());
    EXPECT_TRUE(dialog()->labelText().contains("saved to the disk"));
    clickCancel();
    EXPECT_TRUE(control.stopWaitingAsked());
    QTest::keyClick(dialog(), Qt::Key_Escape);
    EXPECT_TRUE(progress.shown()) << "Escape is a Cancel too, and leaves the dialog up";
}

TEST_F(ProgressDialogOfARun, ComesOnlyOnceTheRunHasTakenAMoment)
{
    // A second dialog on the same window and run, not due for an hour. The search by type alone
    // would also find the fixture's dialog, so it comes before the fixture's first refresh.
    ProgressDialog slow(
        &window, control, [] {}, std::chrono::hours(1));
    control.setProgress(RunControl::Stage::Opening, 0, 0);
    slow.refresh();
    EXPECT_EQ(window.findChild<QProgressDialog*>(), nullptr);
    progress.refresh();
    EXPECT_EQ(dialog()->labelText(), "Opening the working folder") << "whatever the run waits on";
}

TEST_F(ProgressDialogOfARun, ReadingALongListShowsItsProgress)
{
    // The label counts in millions of bytes, the bar in units of 1024: 1 << 20 is 1,048,576 bytes,
    // shown as 1.0 MB and as a value of 1024, of a maximum of 24,414.
    control.setProgress(RunControl::Stage::Reading, 1 << 20, 25000000);
    progress.refresh();
    EXPECT_EQ(dialog()->labelText(), "Reading the keyword list: 1.0 MB of 25.0 MB");
    EXPECT_EQ(dialog()->maximum(), 25000000 / 1024);
    EXPECT_EQ(dialog()->value(), 1024);
    control.setProgress(RunControl::Stage::Writing, 1, 10);
    progress.refresh();
    EXPECT_EQ(dialog()->labelText(), "Writing pages: keyword 1 of 10");
    EXPECT_EQ(dialog()->maximum(), 10);
}

TEST_F(ProgressDialogOfARun, HiddenForGoodItComesNoMore)
{
    // No progress was set, yet the dialog comes up. The counter reaches 2 with one call for
    // showing and one for hiding.
    progress.refresh();
    progress.hideForGood();
    EXPECT_FALSE(progress.shown());
    EXPECT_EQ(shownOrHidden, 2);
    progress.refresh();
    EXPECT_FALSE(progress.shown());
}

} // namespace
