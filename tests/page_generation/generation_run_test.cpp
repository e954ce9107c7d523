#include "page_generation/closing_message.h"
#include "page_generation/generation_run.h"
#include "page_generation/page_encoding.h"
#include "page_generation/product.h"
#include "platform/file_system.h"
#include "support/code_page.h"
#include "support/default_promotion_host.h"
#include "support/fakes.h"
#include "support/faulty_file_system.h"
#include "support/folder_files.h"
#include "support/pages.h"
#include "support/pages_in_memory.h"
#include "support/qt_printers.h"
#include "support/wine.h"

#include <QDir>
#include <QDirIterator>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <tuple>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using Files = QMap<QString, QByteArray>;

// A working folder "ISP" inside a temporary folder that also holds a sibling folder and a file outside,
// so that a run writing anywhere but its folder is seen.
class GenerationRun : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        QDir(root.path()).mkdir(QStringLiteral("ISP"));
        QDir(root.path()).mkdir(QStringLiteral("sibling"));
        writeFile(root.filePath(QStringLiteral("outside.html")), "outside");
        inputs.page.title = QStringLiteral("Tools");
        inputs.page.linkText = QStringLiteral("visit");
        inputs.page.linkTarget = QStringLiteral("www.example.test");
        inputs.page.message = QStringLiteral("hi");
        inputs.page.description = QStringLiteral("desc");
    }

    void writeList(const QByteArray& bytes) { writeFile(folder + QStringLiteral("/list.txt"), bytes); }

    RunResult run() { return runGeneration(inputs, folder, fileSystem, random); }

    QByteArray pageBytes(const QString& keyword, PageForm form = PageForm::Plain) const
    {
        PageInputs page = inputs.page;
        if (page.title.isEmpty())
            page.title = Product::promotionUrl();
        return toPageEncoding(buildPage(form, page, keyword) + QStringLiteral("\r\n"));
    }

    // Every path under the temporary root except the working folder's own files.
    QStringList entriesOutsideFolder() const
    {
        QStringList entries;
        QDirIterator it(root.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.startsWith(folder + u'/'))
                entries.append(path);
        }
        entries.sort();
        return entries;
    }

    QTemporaryDir root;
    QString folder = root.filePath(QStringLiteral("ISP"));
    LocalFileSystem fileSystem;
    ScriptedRandom random { { 0.1234f, 0.5f } };
    RunInputs inputs;
    WrittenPages pages { inputs };
};

TEST_F(GenerationRun, WritesOnePagePerKeywordAndLeavesTheLastForTheWindow)
{
    writeList("garden shears\r\nhedge trimmer\r\n");
    const RunResult result = run();

    const Files expected { { "list.txt", "garden shears\r\nhedge trimmer\r\n" },
        { "garden shears.html", pageBytes("garden shears") }, { "hedge trimmer.html", pageBytes("hedge trimmer") } };
    EXPECT_EQ(filesIn(folder), expected);
    EXPECT_EQ(result.list.keywords.toStringList(), QStringList({ "garden shears", "hedge trimmer" }));
    EXPECT_EQ(result.pagesWritten, 2);
    EXPECT_EQ(result.lastStem, "hedge trimmer");
    EXPECT_EQ(result.lastPage, buildPage(PageForm::Plain, inputs.page, "hedge trimmer"));
    EXPECT_EQ(result.title, "Tools");
    EXPECT_FALSE(result.noRefresh);
    EXPECT_EQ(closingMessage(result, "/home/u/ISP"),
        (Message { MessageIcon::Information, "HTML files created in /home/u/ISP directory." }));
}

TEST_F(GenerationRun, WritesRefreshPagesWhenTheOptionIsClear)
{
    writeList("hedge");
    inputs.noRefresh = false;
    const RunResult result = run();
    EXPECT_EQ(filesIn(folder).value("hedge.html"), pageBytes("hedge", PageForm::Refresh));
    EXPECT_EQ(result.lastPage, buildPage(PageForm::Refresh, inputs.page, "hedge"));
}

// "café" and "日本" as editors save a list. The pages are in the system's 8-bit encoding: UTF-8 on Linux; on
// Windows the code page, where "日本", which it cannot hold, stands as character references. The file names
// keep the real characters.
TEST_F(GenerationRun, ListsInEveryEditorEncodingGiveTheSamePages)
{
    SKIP_UNLESS_WESTERN_CODE_PAGE();
    const QString cafe = QStringLiteral("caf\u00e9");
    const QString japan = QStringLiteral("\u65e5\u672c");
    const QByteArray cafePage = pageBytes(cafe); // "é" is E9 in the code page, "&#233;" in a Linux page
    const QByteArray japanPage = pageBytes(QStringLiteral("&#26085;&#26412;"));
    const QString utf16 = cafe + QStringLiteral("\r\n") + japan + QStringLiteral("\r\n");
    QByteArray utf16BigEndian;
    for (const QChar c : utf16)
        utf16BigEndian.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    const QList<std::pair<const char*, QByteArray>> lists {
        { "UTF-8", (cafe + "\r\n" + japan + "\r\n").toUtf8() },
        { "UTF-8 with mark", "\xEF\xBB\xBF" + (cafe + "\r\n" + japan + "\r\n").toUtf8() },
        { "UTF-16 LE", "\xFF\xFE" + QByteArray(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2) },
        { "UTF-16 BE", "\xFE\xFF" + utf16BigEndian },
    };
    for (const auto& [name, bytes] : lists) {
        SCOPED_TRACE(name);
        const QString isp = root.filePath(QString::fromLatin1(name));
        QDir().mkdir(isp);
        writeFile(isp + "/list.txt", bytes);
        const RunResult result = runGeneration(inputs, isp, fileSystem, random);
        EXPECT_EQ(result.list.keywords.toStringList(), QStringList({ cafe, japan }));
        EXPECT_EQ(filesIn(isp),
            (Files { { "list.txt", bytes }, { cafe + ".html", cafePage }, { japan + ".html", japanPage } }));
    }

    // Older editors: the 8-bit code page, which cannot hold "日本".
    writeList("caf\xE9\r\n");
    EXPECT_EQ(run().list.keywords.toStringList(), QStringList { cafe });
    EXPECT_EQ(filesIn(folder).value(cafe + ".html"), cafePage);
}

TEST_F(GenerationRun, FillsAnEmptyTitleWithThePromotionUrl)
{
    SKIP_IN_A_BUILD_FOR_ANOTHER_PROMOTION_HOST();
    writeList("hedge\r\n");
    inputs.page.title.clear();
    const RunResult result = run();
    EXPECT_EQ(result.title, "http://www.kwpages.test");
    EXPECT_TRUE(filesIn(folder).value("hedge.html").contains("<title>http://www.kwpages.test</title>"));
}

TEST_F(GenerationRun, ATakenNameGetsANumberAndNoFileIsReplaced)
{
    writeFile(folder + "/a.html", "old a");
    writeFile(folder + "/a1234.html", "old a1234");
    writeList("a\r\nb\r\nb\r\n");
    const RunResult result = run();

    // "a" draws 1234 (taken), then 5000; the second "b" finds the first one's page and draws 5000 again.
    const Files expected { { "list.txt", "a\r\nb\r\nb\r\n" }, { "a.html", "old a" }, { "a1234.html", "old a1234" },
        { "a5000.html", pageBytes("a") }, { "b.html", pageBytes("b") }, { "b5000.html", pageBytes("b") } };
    EXPECT_EQ(filesIn(folder), expected);
    EXPECT_EQ(pages.fileName(0), "a5000.html");
    EXPECT_EQ(pages.fileName(1), "b.html");
    EXPECT_EQ(pages.fileName(2), "b5000.html");
    EXPECT_EQ(pages.size(), 3);
    EXPECT_TRUE(result.outcomes.numbered(0));
    EXPECT_FALSE(result.outcomes.numbered(1));
    EXPECT_EQ(result.lastStem, "b5000");
    EXPECT_EQ(result.lastPage, buildPage(PageForm::Plain, inputs.page, "b"));
    EXPECT_EQ(random.drawsTaken, 3);
}

TEST_F(GenerationRun, TriesEveryNumberInOrderWhenDrawsKeepHittingTakenNames)
{
    QSet<QString> taken { "a.html" };
    for (int n = 0; n <= 10000; ++n)
        if (n != 7777)
            taken.insert("a" + QString::number(n) + ".html");
    PagesInMemory memory;
    memory.taken = [&taken](const QString& name) { return taken.contains(name); };
    writeList("a\r\na\r\n");
    const RunResult result = runGeneration(inputs, folder, memory, random);

    EXPECT_EQ(memory.pages.value("a7777.html"), pageBytes("a"));
    EXPECT_EQ(result.pagesWritten, 1);
    EXPECT_EQ(pages.fileName(0), "a7777.html");
    EXPECT_EQ(result.skipReason(1), "every name from a0.html to a10000.html is taken");
    EXPECT_EQ(memory.pages.keys(), QStringList { "a7777.html" });
}

// Every name of "k" but k9999 seems taken. The first "k" tries its name, 100 draws and the numbers up to 9999;
// the second tries its name and the one number not yet known to be taken; the third tries nothing.
TEST_F(GenerationRun, AKeywordWhoseNumbersAreAllTakenIsNotTriedAgain)
{
    FaultyFileSystem faulty;
    faulty.seemsTaken = [](const QString& path) { return path.contains("/k") && !path.endsWith("/k9999.html"); };
    writeList("k\r\nk\r\nk\r\nm\r\n");
    const RunResult result = runGeneration(inputs, folder, faulty, random);

    EXPECT_EQ(pages.fileName(0), "k9999.html");
    EXPECT_EQ(result.skipReason(1), "every name from k0.html to k10000.html is taken");
    EXPECT_EQ(result.skipReason(2), "every name from k0.html to k10000.html is taken");
    EXPECT_EQ(filesIn(folder).keys(), QStringList({ "k9999.html", "list.txt", "m.html" }));
    EXPECT_EQ(faulty.writeAttempts.size(), (1 + 100 + 10000) + (1 + 1) + 0 + 1);
    EXPECT_EQ(faulty.writes, 3) << "the third k writes no page";
    // Each k draws its 100 numbers, so that the names of later keywords do not depend on what was known.
    EXPECT_EQ(random.drawsTaken, 300);
}

TEST_F(GenerationRun, ANumberThatMakesADeviceNameCountsAsTaken)
{
    writeFile(folder + "/COM.html", "taken");
    random = ScriptedRandom { { 0.0001f, 0.001f } };
    writeList("COM");
    const RunResult result = run();
    EXPECT_EQ(pages.fileName(0), "COM10.html");
    EXPECT_FALSE(filesIn(folder).contains("COM1.html"));
}

TEST_F(GenerationRun, ANameTooLongForAFileIsSkippedAndOneTooLongForANumberToo)
{
    const QString longest = QString(250, u'x');
    writeList((longest + "y\r\n" + longest + "\r\n" + longest + "\r\n").toUtf8());
    const RunResult result = run();
    EXPECT_EQ(result.skipReason(0), "is too long for a file name");
    EXPECT_TRUE(result.outcomes.written(1));
    EXPECT_EQ(result.skipReason(2), "its name is taken, and too long for a file name once a number is added");
    EXPECT_EQ(filesIn(folder).keys(), QStringList({ "list.txt", longest + ".html" }));
}

TEST_F(GenerationRun, TheEmptyKeywordGivesDotHtmlThenTheNumberAlone)
{
    writeList("\r\n\r\n");
    const RunResult result = run();
    EXPECT_EQ(filesIn(folder).value(".html"), pageBytes(""));
    EXPECT_EQ(filesIn(folder).value("1234.html"), pageBytes(""));
    EXPECT_EQ(result.pagesWritten, 2);
}

TEST_F(GenerationRun, UnsafeStemsWriteNothingAnywhereAndAreReported)
{
    const QByteArray absolute = root.filePath("sibling/abs").toLocal8Bit();
    writeList("http://www.kwpages.test\r\n../outside\r\n..\\x\r\n" + absolute + "\r\nCON\r\nlpt3\r\nwhy?\r\nok\r\n");
    const QStringList before = entriesOutsideFolder();
    const RunResult result = run();

    EXPECT_EQ(entriesOutsideFolder(), before);
    EXPECT_EQ(filesIn(root.filePath("sibling")), Files {});
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({ "list.txt", "ok.html" }));
    EXPECT_EQ(result.pagesWritten, 1);
    EXPECT_EQ(result.keywordsSkipped(), 7);
    EXPECT_EQ(result.skipReason(0), "holds the character :, which file names cannot hold");
    EXPECT_EQ(result.skipReason(1), "holds a path separator");
    EXPECT_EQ(result.skipReason(4), "is a name that Windows reserves for a device");
    EXPECT_EQ(result.skipReason(6), "holds the character ?, which file names cannot hold");
}

// A line too long for any file name is skipped without its page, and shown cut in the window.
TEST_F(GenerationRun, ALineTooLongForAnyNameIsSkippedAndShownCut)
{
    const QByteArray huge(5000000, 'x');
    writeList("hedge\r\n" + QByteArray(300, 'y') + "\r\n" + huge + "\r\n");
    const RunResult result = run();

    EXPECT_EQ(filesIn(folder).keys(), QStringList({ "hedge.html", "list.txt" }));
    EXPECT_EQ(result.skipReason(1), "is too long for a file name");
    EXPECT_EQ(result.skipReason(2), "is too long for a file name");
    const QString shown = QString(250, u'x') + QChar(0x2026);
    EXPECT_EQ(result.lastStem, shown);
    EXPECT_EQ(result.lastPage, buildPage(PageForm::Plain, inputs.page, shown));
}

TEST_F(GenerationRun, AnEmptyListWritesNothing)
{
    writeList("");
    const RunResult result = run();
    EXPECT_EQ(filesIn(folder).size(), 1);
    EXPECT_TRUE(result.list.readable());
    EXPECT_FALSE(result.noRefresh);
    EXPECT_TRUE(result.list.keywords.isEmpty());
}

TEST_F(GenerationRun, AMissingOrUnreadableListGivesNoKeyword)
{
    const RunResult missing = run();
    EXPECT_FALSE(missing.list.readable());
    EXPECT_TRUE(missing.list.keywords.isEmpty());
    EXPECT_FALSE(missing.noRefresh);

    QDir(folder).mkdir("list.txt");
    EXPECT_FALSE(run().list.readable());
}

// A named pipe without a writer would hold the run for ever, waiting; it and a folder are refused at once.
TEST_F(GenerationRun, AListThatIsNotAFileIsRefusedAtOnceAndNamed)
{
    const QString listPath = folder + "/list.txt";
#ifdef Q_OS_UNIX
    ASSERT_EQ(mkfifo(QFile::encodeName(listPath).constData(), 0600), 0);
    alarm(20); // a run that waits on the pipe ends the test instead of hanging it
    const RunResult pipe = run();
    alarm(0);
    EXPECT_EQ(pipe.list.status, ListStatus::NotAFile);
    EXPECT_TRUE(pipe.outcomes.isEmpty());
    EXPECT_EQ(closingMessage(pipe, "/f"),
        (Message { MessageIcon::Critical,
            "list.txt in /f is a named pipe, not a file, so no page was written. Keyword Pages reads its keywords "
            "only from a plain text file: put one of that name in its place, with one keyword per line." }));
    QFile::remove(listPath);
#endif
    QDir().mkdir(listPath);
    const RunResult folderInstead = run();
    EXPECT_EQ(closingMessage(folderInstead, "/f").text,
        "list.txt in /f is a folder, not a file, so no page was written. Keyword Pages reads its keywords only from "
        "a plain text file: put one of that name in its place, with one keyword per line.");
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList { "list.txt" });
}

TEST_F(GenerationRun, AListTooLargeForTheFreeMemoryIsRefusedUpFront)
{
    writeList("a\r\nb\r\n");
    inputs.memoryAvailable = memoryForList(6) - 1;
    const RunResult refused = run();
    EXPECT_EQ(refused.list.status, ListStatus::TooLarge);
    EXPECT_TRUE(refused.outcomes.isEmpty());
    EXPECT_EQ(filesIn(folder).keys(), QStringList { "list.txt" });
    inputs.memoryAvailable = memoryForList(6);
    EXPECT_EQ(run().pagesWritten, 2);

    writeList(QByteArray(2000000, '\n'));
    inputs.memoryAvailable = 50000000;
    EXPECT_EQ(closingMessage(run(), "/f"),
        (Message { MessageIcon::Critical,
            "list.txt in /f is too large for the memory this computer has free: its 2.0 MB of keywords may need up "
            "to 71.6 MB, and 50.0 MB is free. No page was written. Split the list into smaller ones, or close "
            "other programs and try again." }));
}

TEST_F(GenerationRun, CancelWhileTheListIsReadWritesNothing)
{
    QByteArray list;
    for (int i = 0; list.size() < 3000000; ++i)
        list += "keyword " + QByteArray::number(i) + "\r\n";
    writeList(list);
    CancelReadingAfter progress(1 << 20);
    const RunResult result = runGeneration(inputs, folder, fileSystem, random, &progress);

    EXPECT_EQ(
        progress.reads, (std::vector<std::pair<qint64, qint64>> { { 0, list.size() }, { 1 << 20, list.size() } }));
    EXPECT_EQ(progress.keywordsDone, 0);
    EXPECT_EQ(result.list.status, ListStatus::Cancelled);
    EXPECT_TRUE(result.list.keywords.isEmpty());
    EXPECT_EQ(filesIn(folder).keys(), QStringList { "list.txt" });
    EXPECT_EQ(closingMessage(result, "/f"),
        (Message { MessageIcon::Information, "Reading the keyword list was cancelled, so no page was written." }));
}

TEST_F(GenerationRun, AReadFaultInventsNoKeyword)
{
    writeList("a\r\nb\r\n");
    FaultyFileSystem faulty;
    faulty.failRead = [](const QString&) { return true; };
    const RunResult result = runGeneration(inputs, folder, faulty, random);
    EXPECT_FALSE(result.list.readable());
    EXPECT_TRUE(result.list.keywords.isEmpty());
    EXPECT_EQ(filesIn(folder).size(), 1);
}

TEST_F(GenerationRun, TheDiskIsFlushedOnceWhenPagesWereWrittenAndItsFaultIsTold)
{
    writeList("a\r\nb/x\r\n");
    FaultyFileSystem faulty;
    faulty.failFlush = true;
    const RunResult result = runGeneration(inputs, folder, faulty, random);
    EXPECT_EQ(faulty.flushes, 1);
    EXPECT_EQ(closingMessage(result, "/f"),
        (Message { MessageIcon::Exclamation,
            "1 page written in /f; 1 keyword skipped:\n\n\"b/x\": holds a path separator\n\nThe disk reported a "
            "fault as the pages were saved to it (Input/output error): some of them may be incomplete or missing.",
            "\"b/x\": holds a path separator" }));

    writeList("a/x\r\n");
    EXPECT_TRUE(runGeneration(inputs, folder, faulty, random).flushError.isEmpty());
    EXPECT_EQ(faulty.flushes, 1) << "no page, nothing to flush";
}

#ifdef Q_OS_LINUX
// Each way of naming, with the folder's system calls made as on a local disk and as on a server, by a process of
// their own.
class GenerationRunByWay
    : public GenerationRun,
      public testing::WithParamInterface<std::tuple<LocalFileSystem::Naming, LocalFileSystem::FolderCallsMade>> { };

// Where the file system can neither rename without replacing nor link (exFAT and FAT through FUSE), every page is
// still written, under its own name from its first byte: the message says once what that risks.
TEST_P(GenerationRunByWay, TheMessageTellsOncePagesWereWrittenInPlace)
{
    const auto [naming, callsMade] = GetParam();
    const bool inPlace = naming == LocalFileSystem::Naming::InPlace;
    const QString inPlaceText = inPlace
        ? "\n\nPages were written straight under their own names, as this disk's file system (FAT or exFAT, say) "
          "offers no safer way: if the program is ever stopped by force or the disk removed during a run, the page "
          "being written may be left incomplete."
        : "";
    writeFile(folder + "/a.html", "taken");
    writeList("a\r\nb\r\nc/x\r\n");
    LocalFileSystem way(naming, callsMade);
    const RunResult result = runGeneration(inputs, folder, way, random);
    EXPECT_EQ(result.pagesWrittenInPlace, inPlace);
    EXPECT_EQ(filesIn(folder),
        (Files { { "list.txt", "a\r\nb\r\nc/x\r\n" }, { "a.html", "taken" }, { "a1234.html", pageBytes("a") },
            { "b.html", pageBytes("b") } }));
    EXPECT_EQ(closingMessage(result, "/f"),
        (Message { MessageIcon::Exclamation,
            "2 pages written in /f; 1 keyword skipped:\n\n\"c/x\": holds a path separator" + inPlaceText,
            "\"c/x\": holds a path separator" }));

    writeList("d\r\n");
    EXPECT_EQ(closingMessage(runGeneration(inputs, folder, way, random), "/f"),
        (Message { MessageIcon::Information, "HTML files created in /f directory." + inPlaceText }));
    writeList("e/x\r\n");
    EXPECT_EQ(closingMessage(runGeneration(inputs, folder, way, random), "/f").text,
        "0 pages written in /f; 1 keyword skipped:\n\n\"e/x\": holds a path separator")
        << "no page, nothing to tell";
}

using Naming = LocalFileSystem::Naming;
using CallsMade = LocalFileSystem::FolderCallsMade;
INSTANTIATE_TEST_SUITE_P(Ways, GenerationRunByWay,
    testing::Combine(
        testing::Values(Naming::UnnamedFile, Naming::TemporaryName, Naming::TemporaryNameLinked, Naming::InPlace),
        testing::Values(CallsMade::ByAProcessOnServers, CallsMade::ByAProcessAlways)));
#endif

// Stops the run after a given keyword, and ends the wait for the disk at a given call; counts the calls.
class StopWaitingForTheDisk : public RunProgress {
public:
    explicit StopWaitingForTheDisk(int atCall, qsizetype stopAtKeyword = -1)
        : atCall_(atCall)
        , stopAtKeyword_(stopAtKeyword)
    {
    }
    bool listRead(qint64, qint64) override { return true; }
    bool keywordDone(qsizetype done, qsizetype) override { return done != stopAtKeyword_; }
    bool savingToDisk() override { return ++calls != atCall_; }
    int calls = 0;

private:
    int atCall_; // 0: never
    qsizetype stopAtKeyword_;
};

struct DiskWait {
    const char* name;
    int waitsBeforeFlushed; // negative: the disk never confirms
    bool withProgress;
    int stopAtCall; // the call to savingToDisk() that ends the wait; 0: none
    int calls; // to savingToDisk()
    bool unconfirmed;
};

class GenerationRunDiskWait : public GenerationRun, public testing::WithParamInterface<DiskWait> { };

TEST_P(GenerationRunDiskWait, TheRunWaitsForTheDiskWhileTheWindowIsToldAndMayEndTheWait)
{
    const DiskWait& wait = GetParam();
    writeList("a\r\nb\r\n");
    FaultyFileSystem faulty;
    faulty.waitsBeforeFlushed = wait.waitsBeforeFlushed;
    StopWaitingForTheDisk progress(wait.stopAtCall);
    const RunResult result = runGeneration(inputs, folder, faulty, random, wait.withProgress ? &progress : nullptr);

    EXPECT_EQ(progress.calls, wait.calls);
    EXPECT_EQ(faulty.flushes, 1);
    EXPECT_EQ(result.flushUnconfirmed, wait.unconfirmed);
    EXPECT_TRUE(result.flushError.isEmpty());
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.pagesWritten, 2);
    EXPECT_EQ(filesIn(folder).keys(), QStringList({ "a.html", "b.html", "list.txt" }));
    const Message written { MessageIcon::Information, "HTML files created in /f directory." };
    const Message unconfirmed { MessageIcon::Exclamation,
        "HTML files created in /f directory.\n\nThe disk had not yet confirmed the 2 pages written when the wait "
        "for it was ended: the system goes on saving them, and until it has, a power cut can still cost some of "
        "them." };
    EXPECT_EQ(closingMessage(result, "/f"), wait.unconfirmed ? unconfirmed : written);
}

INSTANTIATE_TEST_SUITE_P(Disks, GenerationRunDiskWait,
    testing::Values(DiskWait { "Quick", 0, true, 1, 0, false }, DiskWait { "Slow", 3, true, 0, 3, false },
        DiskWait { "SlowWithoutProgress", 3, false, 0, 0, false }, DiskWait { "StuckUntilEnded", -1, true, 5, 5, true },
        DiskWait { "EndedAsItWouldHaveConfirmed", 2, true, 2, 2, true }),
    [](const testing::TestParamInfo<DiskWait>& info) { return std::string(info.param.name); });

TEST_F(GenerationRun, AWaitForTheDiskEndedAfterACancelIsToldAfterWhatTheRunDid)
{
    writeList("a\r\nb/x\r\nc\r\nd\r\n");
    FaultyFileSystem faulty;
    faulty.waitsBeforeFlushed = -1;
    StopWaitingForTheDisk progress(1, 2);
    const RunResult result = runGeneration(inputs, folder, faulty, random, &progress);
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(result.flushUnconfirmed);
    EXPECT_EQ(closingMessage(result, "/f"),
        (Message { MessageIcon::Exclamation,
            "The run was cancelled: 1 of 4 pages written in /f. 1 keyword skipped:\n\n\"b/x\": holds a path "
            "separator\n\nThe disk had not yet confirmed the 1 page written when the wait for it was ended: the "
            "system goes on saving it, and until it has, a power cut can still cost it.",
            "\"b/x\": holds a path separator" }));
}

TEST_F(GenerationRun, AFailedWriteLeavesNoFileAndTheRunGoesOn)
{
    writeList("a\r\nb\r\nc\r\n");
    FaultyFileSystem faulty;
    faulty.failWrite = [](int write) { return write == 1; };
    const RunResult result = runGeneration(inputs, folder, faulty, random);
    EXPECT_EQ(filesIn(folder).keys(), QStringList({ "a.html", "c.html", "list.txt" }));
    EXPECT_EQ(result.skipReason(1), "could not be written: No space left on device");
    EXPECT_EQ(result.pagesWritten, 2);
}

// Runs a step once a given number of keywords are dealt with.
class AtKeyword : public RunProgress {
public:
    AtKeyword(qsizetype keyword, std::function<void()> step)
        : keyword_(keyword)
        , step_(std::move(step))
    {
    }
    bool listRead(qint64, qint64) override { return true; }
    bool keywordDone(qsizetype done, qsizetype) override
    {
        if (done == keyword_)
            step_();
        return true;
    }

private:
    qsizetype keyword_;
    std::function<void()> step_;
};

TEST_F(GenerationRun, AFolderMovedDuringTheRunGetsNoMorePagesAndNothingIsWrittenElsewhere)
{
    writeList("a\r\nb\r\nc\r\nd\r\n");
    bool moved = false;
    AtKeyword swap(2, [&] {
        moved = QDir(root.path()).rename("ISP", "ISP.moved");
        if (moved)
            QFile::link(root.filePath("sibling"), folder);
    });
    const RunResult result = runGeneration(inputs, folder, fileSystem, random, &swap);

    EXPECT_EQ(filesIn(root.filePath("sibling")), Files {});
    if (!moved) { // Windows refuses to rename the folder while the run holds it
        EXPECT_EQ(filesIn(folder).size(), 5);
        EXPECT_EQ(result.pagesWritten, 4);
        return;
    }
    EXPECT_EQ(filesIn(root.filePath("ISP.moved")).keys(), QStringList({ "a.html", "b.html", "list.txt" }));
    EXPECT_EQ(closingMessage(result, "/f"),
        (Message { MessageIcon::Exclamation,
            "2 pages written in /f; 2 keywords skipped:\n"
            "\n\"c\": not written: the working folder was moved, deleted or replaced during the run"
            "\n\"d\": not written: the working folder was moved, deleted or replaced during the run",
            "\"c\": not written: the working folder was moved, deleted or replaced during the run"
            "\n\"d\": not written: the working folder was moved, deleted or replaced during the run" }));
}

// Runs a step as the list is read and after each keyword, as a user or another program might act meanwhile.
class Meanwhile : public RunProgress {
public:
    std::function<void(qint64 bytesRead)> whileReading = [](qint64) {};
    std::function<void(qsizetype keywordsDone)> whileWriting = [](qsizetype) {};

    bool listRead(qint64 done, qint64) override
    {
        whileReading(done);
        return true;
    }
    bool keywordDone(qsizetype done, qsizetype) override
    {
        whileWriting(done);
        return true;
    }
};

// The folder is held before its list is read: a folder put in its place while the list is read gives no
// keyword to the run, and gets no page.
TEST_F(GenerationRun, AFolderReplacedWhileItsListIsReadGetsNoPageAndItsListIsNotRead)
{
    writeList("a\r\nb\r\n");
    writeFile(root.filePath("sibling/list.txt"), "other\r\n");
    bool moved = false;
    Meanwhile swap;
    swap.whileReading = [&](qint64) {
        if (!moved && QDir(root.path()).rename("ISP", "ISP.moved"))
            moved = QFile::link(root.filePath("sibling"), folder);
    };
    const RunResult result = runGeneration(inputs, folder, fileSystem, random, &swap);

    EXPECT_EQ(result.list.keywords.toStringList(), QStringList({ "a", "b" }));
    EXPECT_EQ(filesIn(root.filePath("sibling")).keys(), QStringList { "list.txt" });
    if (!moved) { // Windows refuses to rename the folder while the run holds it
        EXPECT_EQ(filesIn(folder).keys(), QStringList({ "a.html", "b.html", "list.txt" }));
        return;
    }
    EXPECT_EQ(filesIn(root.filePath("ISP.moved")).keys(), QStringList { "list.txt" });
    EXPECT_EQ(result.pagesWritten, 0);
    EXPECT_EQ(result.skipReason(1), "not written: the working folder was moved, deleted or replaced during the run");
}

struct ListChange {
    const char* name;
    QByteArray line; // the list: this line over and over, past the first piece read
    std::function<qint64(qint64 listSize)> cutAt; // where the list is cut once its first piece is read
};

void PrintTo(const ListChange& change, std::ostream* os)
{
    *os << change.name;
}

class ListChangedWhileRead : public GenerationRun, public testing::WithParamInterface<ListChange> { };

// A list cut while it is read would give a keyword cut short, and one cut inside a character would be taken
// for the 8-bit code page, every name garbled: the run writes no page and says why.
TEST_P(ListChangedWhileRead, WritesNoPageAndSaysSo)
{
    QByteArray list;
    while (list.size() < 3000000)
        list += GetParam().line;
    writeList(list);
    Meanwhile cut;
    cut.whileReading = [&](qint64 done) {
        if (done > 0 && done < list.size())
            QFile(folder + "/list.txt").resize(GetParam().cutAt(list.size()));
    };
    const RunResult result = runGeneration(inputs, folder, fileSystem, random, &cut);

    EXPECT_EQ(result.list.status, ListStatus::Changed);
    EXPECT_TRUE(result.list.keywords.isEmpty());
    EXPECT_TRUE(result.outcomes.isEmpty());
    EXPECT_EQ(filesIn(folder).keys(), QStringList { "list.txt" });
    EXPECT_EQ(closingMessage(result, "/f"),
        (Message { MessageIcon::Exclamation,
            "list.txt in /f changed while it was read, so no page was written. Wait until the program that writes "
            "it has saved it, then make the pages again." }));
}

INSTANTIATE_TEST_SUITE_P(Cuts, ListChangedWhileRead,
    testing::Values(ListChange { "InsideAKeyword", "keyword\r\n", [](qint64 size) { return size - 5; } },
        ListChange { "InsideACharacter", "caf\xC3\xA9\r\n", [](qint64 size) { return size - 3; } },
        ListChange { "BeforeWhatWasRead", "keyword\r\n", [](qint64) { return 100; } }),
    [](const testing::TestParamInfo<ListChange>& info) { return info.param.name; });

struct AllocationFailure {
    const char* name;
    QByteArray list;
    qint64 failAtByte; // as the list is read, once this many bytes are read; -1: not then
    qsizetype failAtKeyword; // once this many keywords are dealt with; -1: not then
    QStringList pages;
    Message message;
};

void PrintTo(const AllocationFailure& failure, std::ostream* os)
{
    *os << failure.name;
}

class MemoryRunsOut : public GenerationRun, public testing::WithParamInterface<AllocationFailure> { };

// The memory can run out although it seemed enough, when other programs take it meanwhile: the list is then
// refused as too large, as one that was too large from the start, and a run that has written pages already
// stops with them.
TEST_P(MemoryRunsOut, AndTheListIsRefusedOrTheRunStops)
{
    const AllocationFailure& failure = GetParam();
    writeList(failure.list);
    Meanwhile exhausted;
    exhausted.whileReading = [&](qint64 done) {
        if (done == failure.failAtByte)
            throw std::bad_alloc();
    };
    exhausted.whileWriting = [&](qsizetype done) {
        if (done == failure.failAtKeyword)
            throw std::bad_alloc();
    };
    const RunResult result = runGeneration(inputs, folder, fileSystem, random, &exhausted);

    EXPECT_EQ(filesIn(folder).keys(), failure.pages);
    EXPECT_EQ(closingMessage(result, "/f"), failure.message);
}

const Message refusedAsTooLarge { MessageIcon::Critical,
    "list.txt in /f is too large for the memory this computer has free: its 14 bytes of keywords may need up to "
    "67.1 MB, and the memory ran out as it was used. No page was written. Split the list into smaller ones, or "
    "close other programs and try again." };

INSTANTIATE_TEST_SUITE_P(Moments, MemoryRunsOut,
    testing::Values(
        AllocationFailure { "AsTheListIsRead", "a/x\r\nb\r\nc\r\nd\r\n", 0, -1, { "list.txt" }, refusedAsTooLarge },
        AllocationFailure { "BeforeAnyPage", "a/x\r\nb\r\nc\r\nd\r\n", -1, 1, { "list.txt" }, refusedAsTooLarge },
        AllocationFailure { "AfterAPage", "a/x\r\nb\r\nc\r\nd\r\n", -1, 2, { "b.html", "list.txt" },
            { MessageIcon::Exclamation,
                "The run stopped as the memory ran out: 1 of 4 pages written in /f. Close other programs, then make "
                "the pages of the other keywords in another run. 1 keyword skipped:\n\n\"a/x\": holds a path "
                "separator",
                "\"a/x\": holds a path separator" } }),
    [](const testing::TestParamInfo<AllocationFailure>& info) { return info.param.name; });

TEST_F(GenerationRun, CancelStopsAfterThePageInHand)
{
    writeList("a\r\nb/x\r\nc\r\nd\r\ne\r\n");
    CancelAfter progress(3);
    const RunResult result = runGeneration(inputs, folder, fileSystem, random, &progress);

    EXPECT_EQ(filesIn(folder),
        (Files { { "list.txt", "a\r\nb/x\r\nc\r\nd\r\ne\r\n" }, { "a.html", pageBytes("a") },
            { "c.html", pageBytes("c") } }));
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.outcomes.size(), 3);
    EXPECT_EQ(result.lastStem, "c");
    EXPECT_EQ(result.lastPage, buildPage(PageForm::Plain, inputs.page, "c"));
    EXPECT_EQ(result.list.keywords.size(), 5);
    EXPECT_EQ(progress.reports, (std::vector<std::pair<qsizetype, qsizetype>> { { 1, 5 }, { 2, 5 }, { 3, 5 } }));
    EXPECT_EQ(closingMessage(result, "/f"),
        (Message { MessageIcon::Exclamation,
            "The run was cancelled: 2 of 5 pages written in /f. 1 keyword skipped:\n"
            "\n\"b/x\": holds a path separator",
            "\"b/x\": holds a path separator" }));
}

TEST_F(GenerationRun, CancelOnTheLastKeywordIsACompleteRun)
{
    writeList("a\r\nb\r\n");
    CancelAfter progress(2);
    const RunResult result = runGeneration(inputs, folder, fileSystem, random, &progress);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(closingMessage(result, "/f").text, "HTML files created in /f directory.");
    writeList("a\r\nb\r\nc\r\n");
    CancelAfter early(1);
    EXPECT_EQ(closingMessage(runGeneration(inputs, folder, fileSystem, random, &early), "/f"),
        (Message { MessageIcon::Information, "The run was cancelled: 1 of 3 pages written in /f." }));
}

// However many different reasons a run meets, such as write errors that each name something else, every
// keyword keeps its own, and whether it was written under a number (the number itself is told as the page is
// written, and not kept).
TEST(RunOutcomes, KeepEveryReasonAndNumberHoweverManyDifferentOnesThereAre)
{
    RunOutcomes outcomes;
    const auto reasonOf = [](int i) { return QStringLiteral("could not be written: fault %1").arg(i / 2); };
    for (int i = 0; i < 1200; ++i) {
        KeywordOutcome outcome;
        if (i % 4 == 0) {
            outcome.suffix = i;
        } else if (i % 4 == 3) {
            outcome.skipped = SkipReason::EveryNameTaken;
        } else {
            outcome.skipped = SkipReason::NotWritten;
            outcome.systemError = QStringLiteral("fault %1").arg(i / 2);
        }
        outcomes.add(outcome);
    }
    ASSERT_EQ(outcomes.size(), 1200);
    for (int i = 0; i < 1200; ++i) {
        EXPECT_EQ(outcomes.written(i), i % 4 == 0) << i;
        EXPECT_EQ(outcomes.numbered(i), i % 4 == 0) << i;
        const QString expected = i % 4 == 0 ? QString()
            : i % 4 == 3                    ? QStringLiteral("every name from k0.html to k10000.html is taken")
                                            : reasonOf(i);
        EXPECT_EQ(outcomes.skipReason(i, "k"), expected) << i;
    }
}

// Every reason a keyword can be skipped for comes back as it went in, each in the one byte the keyword takes.
TEST(RunOutcomes, TellEveryReasonAsItWasGiven)
{
    using Kind = StemProblem::Kind;
    std::vector<std::pair<KeywordOutcome, QString>> cases;
    const auto skipped = [](SkipReason reason, StemProblem problem = {}, QString error = {}) {
        KeywordOutcome outcome;
        outcome.skipped = reason;
        outcome.stemProblem = problem;
        outcome.systemError = std::move(error);
        return outcome;
    };
    for (const Kind kind : { Kind::TooLong, Kind::PathSeparator, Kind::ControlCharacter, Kind::ReservedDeviceName })
        cases.push_back({ skipped(SkipReason::StemRefused, { kind }), StemProblem { kind }.text() });
    for (const QChar c : StemProblem::refusedCharacters)
        cases.push_back({ skipped(SkipReason::StemRefused, { Kind::RefusedCharacter, c }),
            QStringLiteral("holds the character %1, which file names cannot hold").arg(c) });
    cases.push_back({ skipped(SkipReason::FolderNotOpened, {}, "Permission denied"),
        "could not be written: the working folder cannot be opened: Permission denied" });
    cases.push_back({ skipped(SkipReason::FolderMoved),
        "not written: the working folder was moved, deleted or replaced during the run" });
    cases.push_back({ skipped(SkipReason::NotWritten, {}, "No space left on device"),
        "could not be written: No space left on device" });
    cases.push_back({ skipped(SkipReason::EveryNameTaken), "every name from k0.html to k10000.html is taken" });
    cases.push_back({ skipped(SkipReason::TakenAndTooLongForANumber),
        "its name is taken, and too long for a file name once a number is added" });
    cases.push_back({ skipped(SkipReason::ConnectionLost, {}, "Transport endpoint is not connected"),
        "could not be written: the connection to the working folder was lost: Transport endpoint is not connected" });

    RunOutcomes outcomes;
    for (const auto& [outcome, reason] : cases)
        outcomes.add(outcome);
    for (qsizetype i = 0; i < qsizetype(cases.size()); ++i) {
        EXPECT_FALSE(outcomes.written(i)) << i;
        EXPECT_EQ(outcomes.skipReason(i, "k"), cases[size_t(i)].second) << i;
        EXPECT_EQ(outcomes.namesKeyword(i), cases[size_t(i)].first.skipped == SkipReason::EveryNameTaken) << i;
    }
}

TEST_F(GenerationRun, ListsLongerThanSixteenBitsAreProcessedWholly)
{
    QByteArray list;
    const int count = 100000;
    const int every = pageEvery();
    for (int i = 0; i < count; ++i)
        list += ((count - 1 - i) % every == 0 ? "k" : "bad/k") + QByteArray::number(i) + "\n";
    writeList(list);
    PagesInMemory memory;
    const RunResult result = runGeneration(inputs, folder, memory, random);
    EXPECT_EQ(result.pagesWritten, count / every);
    EXPECT_EQ(result.keywordsSkipped(), count - count / every);
    EXPECT_EQ(result.lastStem, "k99999");
    EXPECT_EQ(memory.pages.size(), count / every);
    EXPECT_EQ(memory.pages.value("k69999.html"), pageBytes("k69999"));
}

} // namespace
