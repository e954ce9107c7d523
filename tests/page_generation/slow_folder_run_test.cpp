// SPDX-License-Identifier: GPL-3.0-or-later
// Runs into a folder whose writes are slow, as on a server at a distance, where pages are written ahead of their
// names on threads of their own: they must end as a run that writes one page after the other ends.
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

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Longer than a write that waits on a server, and than the rule that tells one.
constexpr auto slowWrite = 2ms;

// Keywords with repeats, refused ones, a line too long for a name and a keyword ("x") met twice, in a folder that
// already holds some of their names, so that numbers are drawn, in turn and in order.
QByteArray listWithRepeats()
{
    QByteArray list;
    for (int i = 0; i < 40; ++i) {
        list += "k" + QByteArray::number(i) + "\r\n";
        if (i % 3 == 0)
            list += "a\r\n";
        if (i % 7 == 2)
            list += "b/x\r\nb\r\n";
        if (i == 12 || i == 24)
            list += "x\r\n";
        if (i == 18)
            list += QByteArray(300, 'y') + "\r\n";
    }
    return list;
}

struct SlowFolderCase {
    const char* name;
    QString cancelAt; // the run is cancelled as the page of this name is named
    QString moveAt; // the folder is moved away as the page of this name is named
    bool everyNameOfXTaken = false;
    LocalFileSystem::Naming way = LocalFileSystem::Naming::UnnamedFile;
};

void PrintTo(const SlowFolderCase& c, std::ostream* os)
{
    *os << c.name;
}

// One run over the list into a folder of its own.
struct Ran {
    RunResult result;
    QStringList named;
    int draws = 0;
    QMap<QString, QByteArray> files; // of the folder the pages went into, hidden files too
    QStringList entries; // of that folder, folders too
    bool lanesSeen = false; // the folder of the lanes' temporary files, while pages were named
    size_t writingThreads = 0;
    bool folderMoved = false;
};

class GenerationRunOnASlowFolder : public testing::TestWithParam<SlowFolderCase> {
protected:
    Ran run(const QString& name, std::chrono::milliseconds writesTake)
    {
        const SlowFolderCase& c = GetParam();
        const QString folder = root.filePath(name);
        const QString moved = folder + "-moved";
        QDir(root.path()).mkdir(name);
        writeFile(folder + "/list.txt", listWithRepeats());
        for (const char* taken : { "a.html", "k5.html", "a5000.html" })
            writeFile(folder + '/' + taken, "taken");
        Ran ran;
        FolderDouble files { c.way };
        files.beforeWrite = [&](int) { std::this_thread::sleep_for(writesTake); };
        RunControl control;
        files.seemsTaken = [&](const QString& path) {
            const QString fileName = path.section(u'/', -1);
            ran.lanesSeen = ran.lanesSeen || QFileInfo::exists(path.section(u'/', 0, -2) + u'/' + temporaryFolderName);
            if (fileName == c.cancelAt)
                control.stopWriting();
            // Windows refuses to rename the folder while the run holds it.
            if (fileName == c.moveAt)
                ran.folderMoved = QDir().rename(folder, moved);
            return c.everyNameOfXTaken && fileName.startsWith(u'x');
        };
        ScriptedRandom random { { 0.1234f, 0.5f, 0.0001f, 0.9f, 0.25f } };
        RunInputs inputs;
        inputs.page.title = "Tools";
        runGeneration(inputs, folder, files, random, control);
        ran.result = resultOf(control, inputs);
        ran.named = files.named();
        ran.draws = random.drawsTaken;
        ran.files = filesIn(ran.folderMoved ? moved : folder);
        ran.entries = entriesIn(ran.folderMoved ? moved : folder);
        ran.writingThreads = files.writingThreads().size();
        return ran;
    }

    QTemporaryDir root;
};

TEST_P(GenerationRunOnASlowFolder, WritesAheadAndEndsAsARunOnePageAfterTheOther)
{
    const Ran inTurn = run("fast", 0ms);
    const Ran ahead = run("slow", slowWrite);

    EXPECT_GT(ahead.writingThreads, 1u) << "the slow folder's pages were written on threads of their own";
    EXPECT_EQ(ahead.folderMoved, inTurn.folderMoved);
    EXPECT_EQ(ahead.files, inTurn.files) << "byte for byte, and nothing left of the pages written ahead";
    EXPECT_EQ(ahead.entries, inTurn.entries);
#ifdef Q_OS_LINUX // Windows keeps every lane's files in the folder itself
    EXPECT_EQ(ahead.lanesSeen, GetParam().way == LocalFileSystem::Naming::TemporaryName);
#endif
    EXPECT_FALSE(inTurn.lanesSeen);
    EXPECT_EQ(ahead.named, inTurn.named);
    EXPECT_EQ(ahead.draws, inTurn.draws);
    ASSERT_EQ(ahead.result.outcomes.size(), inTurn.result.outcomes.size());
    for (qsizetype i = 0; i < inTurn.result.outcomes.size(); ++i)
        EXPECT_EQ(ahead.result.outcomes.at(i), inTurn.result.outcomes.at(i)) << "keyword " << i;
    EXPECT_EQ(ahead.result.pagesNumbered, inTurn.result.pagesNumbered);
    EXPECT_EQ(ahead.result.lastStem, inTurn.result.lastStem);
    EXPECT_EQ(closingMessage(ahead.result, "/f"), closingMessage(inTurn.result, "/f"));
    // The run went where the case means it to.
    EXPECT_GT(inTurn.result.pagesNumbered, 5);
    EXPECT_EQ(inTurn.result.cancelled, !GetParam().cancelAt.isEmpty());
#ifdef Q_OS_UNIX
    EXPECT_EQ(inTurn.folderMoved, !GetParam().moveAt.isEmpty());
#endif
}

INSTANTIATE_TEST_SUITE_P(Cases, GenerationRunOnASlowFolder,
    testing::Values(SlowFolderCase { "WholeList", {}, {} }, SlowFolderCase { "CancelledMidway", "k27.html", {} },
        SlowFolderCase { "FolderMovedMidway", {}, "k27.html" },
        SlowFolderCase { "EveryNameOfAKeywordTaken", {}, {}, true },
        SlowFolderCase { "UnderTemporaryNames", {}, {}, false, LocalFileSystem::Naming::TemporaryName },
        SlowFolderCase {
            "CancelledUnderTemporaryNames", "k27.html", {}, false, LocalFileSystem::Naming::TemporaryName },
        SlowFolderCase { "MovedUnderTemporaryNames", {}, "k27.html", false, LocalFileSystem::Naming::TemporaryName }),
    [](const testing::TestParamInfo<SlowFolderCase>& info) { return info.param.name; });

// Holds every write that reaches it until opened.
class Gate {
public:
    void pass()
    {
        std::unique_lock lock(mutex_);
        ++waiting_;
        changed_.wait(lock, [this] { return open_; });
    }
    void open()
    {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    int waiting() const
    {
        const std::lock_guard lock(mutex_);
        return waiting_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int waiting_ = 0;
    bool open_ = false;
};

// A window that gives up while the run waits for a page written ahead is told of no page after, and none is named:
// the pages written ahead are dropped once the folder answers again, and leave nothing.
TEST(GenerationRunGivenUpOnASlowFolder, NamesNoPageWrittenAheadOnceTheWindowStoppedListening)
{
    QTemporaryDir root;
    QByteArray list;
    for (int i = 0; i < 30; ++i)
        list += "k" + QByteArray::number(i) + "\r\n";
    writeFile(root.filePath("list.txt"), list);
    FolderDouble files;
    Gate gate;
    // The first pages are written one after the other and found slow; every later write waits at the gate.
    constexpr int writtenInTurn = 7;
    files.beforeWrite = [&](int write) {
        std::this_thread::sleep_for(slowWrite);
        if (write >= writtenInTurn)
            gate.pass();
    };
    ScriptedRandom random { { 0.5f } };
    RunControl control;
    std::thread run([&] { runGeneration({}, root.path(), files, random, control); });

    // Once it told of the pages written in turn, the run can name no page before the gate opens.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while ((control.done() < writtenInTurn || gate.waiting() == 0) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(control.done(), writtenInTurn);
    const RunResult result = givenUp(control);
    gate.open();
    run.join();

    EXPECT_TRUE(result.folderStoppedAnswering);
    EXPECT_EQ(result.pagesWritten, writtenInTurn);
    EXPECT_GT(files.writingThreads().size(), 1u);
    EXPECT_GT(files.writes, writtenInTurn) << "pages were written ahead";
    QStringList expected { "list.txt" };
    for (int i = 0; i < writtenInTurn; ++i)
        expected.append("k" + QString::number(i) + ".html");
    expected.sort();
    EXPECT_EQ(filesIn(root.path()).keys(), expected);
}

} // namespace
