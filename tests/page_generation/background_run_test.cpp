// A run on a thread of its own, given up on while its folder does not answer: the window gets the run's outcome as
// it stood, and the run, once its folder answers again, stops after the step in hand.

#include "page_generation/background_run.h"
#include "page_generation/closing_message.h"
#include "support/fakes.h"
#include "support/qt_printers.h"
#include "support/stalling_folder.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using Step = StallingFileSystem::Step;

const QString stoppedAnswering = "\n\nThe working folder stopped answering (its disk or server does not respond), so "
                                 "the run did not wait for it: the page it was writing may still appear once the "
                                 "folder answers again.";

// Waits until every run's thread has ended; false after 30 s.
bool everyRunEnded()
{
    QElapsedTimer waited;
    waited.start();
    while (BackgroundRun::anyGoing()) {
        if (waited.elapsed() > 30000)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

struct Stall {
    const char* name;
    QByteArray list;
    Step step;
    int atCall;
    Message message; // as the run is given up on
    QStringList files; // once the folder answered again and the run ended
};

void PrintTo(const Stall& stall, std::ostream* os)
{
    *os << stall.name;
}

class BackgroundRunStalled : public testing::TestWithParam<Stall> {
protected:
    RunInputs inputs = [] {
        RunInputs made;
        made.page.title = QStringLiteral("Tools");
        return made;
    }();
    ScriptedRandom random { { 0.5f } };
};

TEST_P(BackgroundRunStalled, IsGivenUpOnWithItsOutcomeAsItStoodAndStopsWhenTheFolderAnswers)
{
    const Stall& stall = GetParam();
    StallingFileSystem folder("/f", stall.list, stall.step, stall.atCall);
    std::atomic<bool> toldEnd = false;
    const std::shared_ptr<BackgroundRun> run
        = BackgroundRun::start(inputs, "/f", folder, random, nullptr, [&toldEnd] { toldEnd = true; });
    ASSERT_TRUE(folder.waitUntilStalled());
    const RunResult result = run->giveUp();
    EXPECT_TRUE(folder.stalled()) << "the folder's answer was waited for";
    EXPECT_TRUE(result.folderStoppedAnswering);
    EXPECT_EQ(result.title, "Tools");
    EXPECT_EQ(closingMessage(result, "/f"), stall.message);

    const int draws = random.drawsTaken;
    folder.release();
    ASSERT_TRUE(everyRunEnded());
    EXPECT_FALSE(toldEnd) << "a run given up on tells no end";
    EXPECT_EQ(folder.files().keys(), stall.files);
    EXPECT_EQ(random.drawsTaken, draws) << "a run given up on draws no more";
}

INSTANTIATE_TEST_SUITE_P(Steps, BackgroundRunStalled,
    testing::Values(
        Stall { "WhileThePageInHandIsWritten", "a\r\nb/x\r\nc\r\nd\r\n", Step::Write, 2,
            { MessageIcon::Exclamation,
                "The run was cancelled: 1 of 4 pages written in /f. 1 keyword skipped:\n\n\"b/x\": holds a path "
                "separator"
                    + stoppedAnswering,
                "\"b/x\": holds a path separator" },
            { "a.html", "c.html", "list.txt" } },
        Stall { "WhileThePageInHandIsNamed", "a\r\nb\r\nc\r\n", Step::Name, 2,
            { MessageIcon::Exclamation, "The run was cancelled: 1 of 3 pages written in /f." + stoppedAnswering },
            { "a.html", "b.html", "list.txt" } },
        // The second "a" finds its name taken once the folder answers: it would draw a number, and does not.
        Stall { "BeforeANumberIsDrawn", "a\r\na\r\nb\r\n", Step::Write, 2,
            { MessageIcon::Exclamation, "The run was cancelled: 1 of 3 pages written in /f." + stoppedAnswering },
            { "a.html", "list.txt" } },
        Stall { "WhileTheListIsRead", "a\r\nb\r\n", Step::ReadList, 1,
            { MessageIcon::Exclamation,
                "Reading the keyword list was cancelled, so no page was written." + stoppedAnswering },
            { "list.txt" } },
        Stall { "WhileTheDiskIsFlushed", "a\r\nb\r\n", Step::Flush, 1,
            { MessageIcon::Exclamation,
                "HTML files created in /f directory." + stoppedAnswering
                    + "\n\nThe disk had not yet confirmed the 2 pages written when the wait for it was ended: the "
                      "system goes on saving them, and until it has, a power cut can still cost some of them." },
            { "a.html", "b.html", "list.txt" } }),
    [](const testing::TestParamInfo<Stall>& info) { return info.param.name; });

// A run given up on after a cancelled write leaves the window what a run on its thread would: the last page dealt
// with in the preview, and the keyword box cut as the window shows it.
TEST_F(BackgroundRunStalled, LeavesTheLastPageDealtWithForTheWindow)
{
    StallingFileSystem folder("/f", "hedge\r\n" + QByteArray(300, 'y') + "\r\nc\r\n", Step::Write, 2);
    const std::shared_ptr<BackgroundRun> run = BackgroundRun::start(inputs, "/f", folder, random, nullptr, [] {});
    ASSERT_TRUE(folder.waitUntilStalled());
    const RunResult result = run->giveUp();
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.outcomes.size(), 2);
    EXPECT_EQ(result.lastStem, QString(250, u'y') + QChar(0x2026));
    EXPECT_EQ(result.list.keywords.size(), 3);
    EXPECT_FALSE(result.noRefresh);
    folder.release();
    ASSERT_TRUE(everyRunEnded());
}

TEST_F(BackgroundRunStalled, ARunThatEndedIsToldWholeAndNotAsGivenUp)
{
    StallingFileSystem folder("/f", "a\r\nb\r\n");
    std::atomic<bool> toldEnd = false;
    const std::shared_ptr<BackgroundRun> run
        = BackgroundRun::start(inputs, "/f", folder, random, nullptr, [&toldEnd] { toldEnd = true; });
    ASSERT_TRUE(everyRunEnded());
    EXPECT_TRUE(toldEnd);
    const RunResult result = run->giveUp();
    EXPECT_FALSE(result.folderStoppedAnswering);
    EXPECT_EQ(result.pagesWritten, 2);
    EXPECT_EQ(
        closingMessage(result, "/f"), (Message { MessageIcon::Information, "HTML files created in /f directory." }));
}

// The progress is told from the run's thread, and a Cancel it gives stops the run after the page in hand.
TEST_F(BackgroundRunStalled, ItsProgressIsToldFromItsThreadAndStopsIt)
{
    StallingFileSystem folder("/f", "a\r\nb\r\nc\r\n");
    auto progress = std::make_shared<CancelAfter>(1);
    std::atomic<bool> toldEnd = false;
    const std::shared_ptr<BackgroundRun> run
        = BackgroundRun::start(inputs, "/f", folder, random, progress, [&toldEnd] { toldEnd = true; });
    ASSERT_TRUE(everyRunEnded());
    ASSERT_TRUE(toldEnd);
    const RunResult result = run->result();
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(folder.files().keys(), QStringList({ "a.html", "list.txt" }));
    EXPECT_EQ(progress->reports, (std::vector<std::pair<qsizetype, qsizetype>> { { 1, 3 } }));
}

} // namespace
