// SPDX-License-Identifier: GPL-3.0-or-later
// A run on a thread of its own, given up on while its folder does not answer: the window gets the run's outcome as
// it stood, and the run, once its folder answers again, finishes the step in hand and touches nothing more.

#include "page_generation/closing_message.h"
#include "page_generation/generation_run.h"
#include "support/fakes.h"
#include "support/folder_double.h"
#include "support/folder_files.h"
#include "support/qt_printers.h"
#include "support/run_results.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

using Step = FolderDouble::Step;

const QString stoppedAnswering = "\n\nThe working folder stopped answering (its disk or server does not respond), so "
                                 "the run did not wait for it: the page it was writing may still appear once the "
                                 "folder answers again.";
const QString onePageUnconfirmed = "\n\nThe disk had not yet confirmed the 1 page written when the wait for it was "
                                   "ended: the system goes on saving it, and until it has, a power cut can still cost "
                                   "it.";
const QString separatorInBx = "holds a /, which a file name cannot hold: write it another way (b-x)";

struct Stall {
    const char* name;
    QByteArray list;
    Step step;
    int atCall;
    Message message; // as the run is given up on
    QStringList pages; // once the folder answered again and the run ended
};

void PrintTo(const Stall& stall, std::ostream* os)
{
    *os << stall.name;
}

// A working folder whose pages are kept in memory, and a run on a thread of its own.
class RunGivenUp : public testing::TestWithParam<Stall> {
protected:
    void SetUp() override { folder.pagesInMemory = true; }

    void start(const QByteArray& list)
    {
        writeFile(root.filePath("list.txt"), list);
        run = std::thread([this] { runGeneration(inputs, root.path(), folder, random, control); });
    }
    void TearDown() override
    {
        folder.release();
        if (run.joinable())
            run.join();
    }

    QTemporaryDir root;
    FolderDouble folder;
    RunInputs inputs = [] {
        RunInputs made;
        made.page.title = QStringLiteral("Tools");
        return made;
    }();
    ScriptedRandom random { { 0.5f } };
    RunControl control;
    std::thread run;
};

TEST_P(RunGivenUp, TakesTheOutcomeAsItStoodAndTheRunTouchesNothingMoreOnceTheFolderAnswers)
{
    const Stall& stall = GetParam();
    folder.stallAt(stall.step, stall.atCall);
    start(stall.list);
    ASSERT_TRUE(folder.waitUntilStalled());
    const RunResult result = givenUp(control, inputs);
    EXPECT_TRUE(folder.stalled()) << "the folder's answer was waited for";
    EXPECT_TRUE(result.folderStoppedAnswering);
    EXPECT_EQ(result.title, "Tools");
    EXPECT_EQ(closingMessage(result, "/f"), stall.message);

    const int draws = random.drawsTaken;
    folder.release();
    run.join();
    EXPECT_EQ(folder.pages().keys(), stall.pages);
    EXPECT_EQ(random.drawsTaken, draws) << "a run given up on draws no more";
    const RunResult left = resultOf(control);
    EXPECT_TRUE(left.title.isEmpty() && left.outcomes.isEmpty()) << "a run given up on changes no outcome";
}

INSTANTIATE_TEST_SUITE_P(Steps, RunGivenUp,
    testing::Values(
        Stall { "WhileThePageInHandIsWritten", "a\r\nb/x\r\nc\r\nd\r\n", Step::Write, 2,
            { MessageIcon::Exclamation,
                "The run was cancelled after 2 of 4 keywords: 1 page written in /f. 1 keyword skipped:\n\n\"b/x\": "
                    + separatorInBx + stoppedAnswering + onePageUnconfirmed,
                "\"b/x\": " + separatorInBx },
            { "a.html", "c.html" } },
        Stall { "WhileThePageInHandIsNamed", "a\r\nb\r\nc\r\n", Step::Name, 2,
            { MessageIcon::Exclamation,
                "The run was cancelled after 1 of 3 keywords: 1 page written in /f." + stoppedAnswering
                    + onePageUnconfirmed },
            { "a.html", "b.html" } },
        // The second "a" finds its name taken once the folder answers: it would draw a number, and does not.
        Stall { "BeforeANumberIsDrawn", "a\r\na\r\nb\r\n", Step::Name, 2,
            { MessageIcon::Exclamation,
                "The run was cancelled after 1 of 3 keywords: 1 page written in /f." + stoppedAnswering
                    + onePageUnconfirmed },
            { "a.html" } },
        Stall { "WhileTheFolderIsOpened", "a\r\nb\r\n", Step::Open, 1,
            { MessageIcon::Exclamation,
                "Reading the keyword list was cancelled, so no page was written." + stoppedAnswering },
            {} },
        Stall { "WhileTheListIsRead", "a\r\nb\r\n", Step::ReadList, 1,
            { MessageIcon::Exclamation,
                "Reading the keyword list was cancelled, so no page was written." + stoppedAnswering },
            {} },
        Stall { "WhileTheDiskIsFlushed", "a\r\nb\r\n", Step::Flush, 1,
            { MessageIcon::Exclamation,
                "HTML files created in /f directory." + stoppedAnswering
                    + "\n\nThe disk had not yet confirmed the 2 pages written when the wait for it was ended: the "
                      "system goes on saving them, and until it has, a power cut can still cost some of them." },
            { "a.html", "b.html" } }),
    [](const testing::TestParamInfo<Stall>& info) { return info.param.name; });

// A run given up on during a write leaves the window what a cancelled run would: the last page dealt with in the
// preview, and the keyword box cut as the window shows it.
TEST_F(RunGivenUp, LeavesTheLastPageDealtWithForTheWindow)
{
    folder.stallAt(Step::Write, 2);
    start("hedge\r\n" + QByteArray(300, 'y') + "\r\nc\r\n");
    ASSERT_TRUE(folder.waitUntilStalled());
    const RunResult result = givenUp(control, inputs);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.outcomes.size(), 2);
    EXPECT_EQ(result.lastStem, QString(250, u'y') + QChar(0x2026));
    EXPECT_FALSE(result.lastPage.isEmpty());
    EXPECT_EQ(result.list.keywords.size(), 3);
}

TEST_F(RunGivenUp, ARunThatEndedIsTakenWholeAndNotAsGivenUp)
{
    start("a\r\nb\r\n");
    run.join();
    const RunResult result = resultOf(control, inputs);
    EXPECT_FALSE(result.folderStoppedAnswering);
    EXPECT_EQ(result.pagesWritten, 2);
    EXPECT_EQ(
        closingMessage(result, "/f"), (Message { MessageIcon::Information, "HTML files created in /f directory." }));
}

// What the run tells and what it is asked go between the threads: a stop asked from another thread ends the
// writing after the page in hand.
TEST_F(RunGivenUp, AStopAskedFromAnotherThreadEndsTheRunAfterThePageInHand)
{
    folder.stallAt(Step::Name, 1);
    start("a\r\nb\r\nc\r\n");
    ASSERT_TRUE(folder.waitUntilStalled());
    EXPECT_EQ(control.stage(), RunControl::Stage::Writing);
    EXPECT_EQ(control.total(), 3);
    control.stopWriting();
    folder.release();
    run.join();
    const RunResult result = resultOf(control, inputs);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(folder.pages().keys(), QStringList { "a.html" });
    EXPECT_EQ(result.outcomes.size(), 1);
}

} // namespace
