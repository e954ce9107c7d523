// SPDX-License-Identifier: GPL-3.0-or-later
// Faults of the disk in the middle of a run, injected through the file-system double: the disk fills up,
// a write stops part-way, the folder turns read-only, the existence test fails, the keyword list vanishes or
// cannot be read after the window has shown it. Every case: no partial file stays, every keyword is reported,
// and the run goes on with the next keyword.

#include "page_generation/closing_message.h"
#include "page_generation/generation_run.h"
#include "page_generation/keyword_list.h"
#include "platform/process_memory.h"
#include "support/decode_text_lines.h"
#include "support/english_numbers.h"
#include "support/fakes.h"
#include "support/folder_double.h"
#include "support/folder_files.h"
#include "support/pages.h"
#include "support/qt_printers.h"
#include "support/reference_rules.h"
#include "support/run_results.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Files = QMap<QString, QByteArray>;

const QString diskFull = "could not be written: the disk is full (" + systemText::diskFull + u')';
const QString readOnly
    = "could not be written: you have no permission to write in the working folder (" + systemText::accessDenied + u')';
const QString ioError = "could not be written: the disk reported a fault (" + systemText::diskFault + u')';
const char* const everyNameTaken = "its name, and its name with every number from 0 to 10,000, are taken: move some of "
                                   "those pages out of the folder";

class FaultyDisk : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        QDir().mkdir(folder);
        inputs.page.title = QStringLiteral("Tools");
        inputs.page.linkTarget = QStringLiteral("www.example.test");
    }

    QByteArray pageBytes(const QString& keyword) const
    {
        return PageTemplate(inputs.page, PageForm::Plain).fileBytes(referencePageBytes(keyword));
    }

    // Every outcome as the page's file name when written, or "!" and the reason when skipped.
    QStringList outcomesOf(const RunResult& result) const
    {
        QStringList outcomes;
        for (qsizetype i = 0; i < result.outcomes.size(); ++i)
            outcomes.append(result.outcomes.written(i) ? fileSystem.pageName(result, i) : u'!' + skipReason(result, i));
        return outcomes;
    }

    // The folder holds what it held before plus exactly the pages reported written, each whole.
    void expectOnlyWholeReportedPages(const Files& before, const RunResult& result)
    {
        Files expected = before;
        for (qsizetype i = 0; i < result.outcomes.size(); ++i)
            if (result.outcomes.written(i))
                expected.insert(fileSystem.pageName(result, i), pageBytes(result.list.keywords.line(i)));
        EXPECT_EQ(filesIn(folder), expected);
    }

    RunResult run() { return runGeneration(inputs, folder, fileSystem, random); }

    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("ISP"));
    FolderDouble fileSystem;
    ScriptedRandom random { { 0.1234f, 0.5f } };
    RunInputs inputs;
};

struct WriteFaultCase {
    const char* name;
    std::function<void(FolderDouble&)> fault;
    QStringList pagesBefore;
    QByteArray list;
    QStringList outcomes; // as FaultyDisk::outcomesOf gives them
};

void PrintTo(const WriteFaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class WriteFaults : public FaultyDisk, public testing::WithParamInterface<WriteFaultCase> { };

TEST_P(WriteFaults, LeaveNoPartialPageAndReportEveryKeyword)
{
    const WriteFaultCase& c = GetParam();
    for (const QString& name : c.pagesBefore)
        writeFile(folder + u'/' + name, "old " + name.toUtf8());
    writeFile(folder + "/list.txt", c.list);
    c.fault(fileSystem);
    const Files before = filesIn(folder);

    const RunResult result = run();

    EXPECT_EQ(outcomesOf(result), c.outcomes);
    expectOnlyWholeReportedPages(before, result);
    const Message message = closingMessage(result, "/ISP");
    EXPECT_EQ(message.icon, MessageIcon::Exclamation);
    EXPECT_TRUE(message.text.startsWith(result.pagesWritten == 0 ? QStringLiteral("no page was written")
                                                                 : QStringLiteral("%1 page").arg(result.pagesWritten)))
        << message.text.toStdString();
    EXPECT_TRUE(message.text.contains(QStringLiteral("; %1 keyword").arg(result.keywordsSkipped())));
}

INSTANTIATE_TEST_SUITE_P(Table, WriteFaults,
    testing::Values(
        WriteFaultCase { "DiskFullOnTheThirdPage", [](FolderDouble& fs) { fs.newFilesBeforeDiskFull = 2; }, {},
            "a\r\nb\r\nc\r\nd\r\ne\r\n",
            { "a.html", "b.html", u'!' + QString(diskFull), u'!' + QString(diskFull), u'!' + QString(diskFull) } },
        WriteFaultCase { "DiskFullOnTheFirstPage", [](FolderDouble& fs) { fs.newFilesBeforeDiskFull = 0; }, {},
            "a\r\nb\r\n", { u'!' + QString(diskFull), u'!' + QString(diskFull) } },
        // A page is written before any name is tried: a full disk stops it even where its name is taken.
        WriteFaultCase { "DiskFullBeforeATakenName", [](FolderDouble& fs) { fs.newFilesBeforeDiskFull = 1; },
            { "b.html" }, "a\r\nb\r\nc\r\n", { "a.html", u'!' + QString(diskFull), u'!' + QString(diskFull) } },
        WriteFaultCase { "WriteErrorInTheMiddleOfAPage",
            [](FolderDouble& fs) { fs.failWrite = [](int write) { return write == 1; }; }, {}, "a\r\nb\r\nc\r\n",
            { "a.html", u'!' + QString(diskFull), "c.html" } },
        WriteFaultCase { "WriteErrorOnAKeywordWhoseNameIsTaken",
            [](FolderDouble& fs) { fs.failWrite = [](int write) { return write == 0; }; }, { "a.html" }, "a\r\nb\r\n",
            { u'!' + QString(diskFull), "b.html" } },
        // A name that fails for another reason than being taken settles the keyword: no other number is tried.
        WriteFaultCase { "ExistenceTestFailsOnANumberedName",
            [](FolderDouble& fs) { fs.failExistenceTest = [](const QString& p) { return p.endsWith("/a1234.html"); }; },
            { "a.html" }, "a\r\nb\r\n", { u'!' + QString(ioError), "b.html" } },
        WriteFaultCase { "FolderTurnsReadOnlyAfterTheFirstPage",
            [](FolderDouble& fs) { fs.newFilesBeforeReadOnly = 1; }, {}, "a\r\nb\r\nc\r\n",
            { "a.html", u'!' + QString(readOnly), u'!' + QString(readOnly) } },
        WriteFaultCase { "ReadOnlyFolderKeepsItsPages", [](FolderDouble& fs) { fs.newFilesBeforeReadOnly = 0; },
            { "a.html", "a1234.html" }, "a\r\nb\r\n", { u'!' + QString(readOnly), u'!' + QString(readOnly) } },
        WriteFaultCase { "ExistenceTestFails",
            [](FolderDouble& fs) { fs.failExistenceTest = [](const QString& p) { return p.endsWith("/b.html"); }; },
            { "b.html" }, "a\r\nb\r\nc\r\n", { "a.html", u'!' + QString(ioError), "c.html" } },
        // An existence test that always says "taken" ends after every number, not in an endless search.
        WriteFaultCase { "ExistenceTestSaysEveryNameIsTaken",
            [](FolderDouble& fs) { fs.seemsTaken = [](const QString& p) { return p.contains("/b"); }; }, {},
            "a\r\nb\r\nc\r\n", { "a.html", u'!' + QString(everyNameTaken), "c.html" } }),
    [](const testing::TestParamInfo<WriteFaultCase>& info) { return info.param.name; });

class DiskFullOnPage : public FaultyDisk, public testing::WithParamInterface<int> { };

TEST_P(DiskFullOnPage, WritesThePagesBeforeAndSkipsEveryLaterKeyword)
{
    const int fullAfter = GetParam();
    const int keywords = 8;
    QByteArray list;
    for (int i = 0; i < keywords; ++i)
        list += "k" + QByteArray::number(i) + "\r\n";
    writeFile(folder + "/list.txt", list);
    fileSystem.newFilesBeforeDiskFull = fullAfter;
    const Files before = filesIn(folder);

    const RunResult result = run();

    ASSERT_EQ(result.outcomes.size(), keywords);
    for (int i = 0; i < keywords; ++i)
        EXPECT_EQ(skipReason(result, i), i < fullAfter ? QString() : QString(diskFull)) << i;
    EXPECT_EQ(result.pagesWritten, std::min(fullAfter, keywords));
    expectOnlyWholeReportedPages(before, result);
    // Every keyword's page was written or tried once, so the run did go on to the end.
    EXPECT_EQ(fileSystem.writes, keywords);
    EXPECT_EQ(closingMessage(result, "/ISP").icon,
        fullAfter >= keywords ? MessageIcon::Information : MessageIcon::Exclamation);
}

INSTANTIATE_TEST_SUITE_P(K, DiskFullOnPage, testing::Values(0, 1, 4, 7, 8));

const QString readFailed = "list.txt in /ISP could not be read: the disk reported a fault (" + systemText::diskFault
    + "), so no page was written. "
      "Make sure the disk, or the server that holds it, works and answers, then make the pages again.";

// What happens to the list after the window has reloaded it and before the run reads it again.
struct ListFaultCase {
    const char* name;
    std::function<void(FolderDouble&, const QString& listPath)> fault;
    QString message = keywordListMissingText("/ISP"); // the closing message's text
};

void PrintTo(const ListFaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class ListFaults : public FaultyDisk, public testing::WithParamInterface<ListFaultCase> { };

TEST_P(ListFaults, BetweenReloadAndRunWriteNothingAndSayWhyTheListWasNotRead)
{
    const QString listPath = folder + "/list.txt";
    writeFile(listPath, "a\r\nb\r\n");
    writeFile(folder + "/a.html", "old a");
    ASSERT_EQ(allLines(reloadKeywordList(fileSystem, folder, nullptr, availableMemory()).keywords),
        QStringList({ "a", "b" }));
    GetParam().fault(fileSystem, listPath);
    Files before = filesIn(folder);

    const RunResult result = run();

    Files after = filesIn(folder);
    before.remove("list.txt"); // the fault may take the list away during the run
    after.remove("list.txt");
    EXPECT_EQ(after, before);
    EXPECT_FALSE(result.list.readable());
    EXPECT_TRUE(result.list.keywords.isEmpty());
    EXPECT_TRUE(result.outcomes.isEmpty());
    EXPECT_TRUE(fileSystem.writes == 0);
    EXPECT_EQ(closingMessage(result, "/ISP"), (Message { MessageIcon::Critical, GetParam().message }));
}

INSTANTIATE_TEST_SUITE_P(Table, ListFaults,
    testing::Values(ListFaultCase { "Vanishes", [](FolderDouble&, const QString& list) { QFile::remove(list); } },
        ListFaultCase { "FailsToOpen",
            [](FolderDouble& fs, const QString&) { fs.failRead = [](const QString&) { return true; }; }, readFailed },
        ListFaultCase {
            "FailsHalfWay", [](FolderDouble& fs, const QString&) { fs.readFailsAfterBytes = 3; }, readFailed },
        ListFaultCase { "VanishesAsTheRunReadsIt",
            [](FolderDouble& fs, const QString&) { fs.beforeRead = [](const QString& p) { QFile::remove(p); }; } },
        ListFaultCase { "BecomesAFolder",
            [](FolderDouble&, const QString& list) {
                QFile::remove(list);
                QDir().mkdir(list);
            },
            "list.txt in /ISP is a folder, not a file, so no page was written. Keyword Pages reads its keywords only "
            "from a plain text file: put one of that name in its place, with one keyword per line." }),
    [](const testing::TestParamInfo<ListFaultCase>& info) { return info.param.name; });

} // namespace
