// SPDX-License-Identifier: GPL-3.0-or-later
#include "page_generation/closing_message.h"
#include "page_generation/generation_run.h"
#include "page_generation/product.h"
#include "platform/file_system.h"
#include "support/code_page.h"
#include "support/decode_text_lines.h"
#include "support/default_promotion_host.h"
#include "support/english_numbers.h"
#include "support/fakes.h"
#include "support/folder_double.h"
#include "support/folder_files.h"
#include "support/pages.h"
#include "support/qt_printers.h"
#include "support/run_results.h"
#include "support/wine.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <tuple>

#ifdef Q_OS_UNIX
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using Files = QMap<QString, QByteArray>;

// What skipReason gives for a keyword whose plain name and 10,001 numbered names are all refused.
// The tests compare the whole text, so a change of its wording has to be made here as well.
const char* const everyNameTaken = "its name, and its name with every number from 0 to 10,000, are taken: move some of "
                                   "those pages out of the folder";
// The reason expected for the keyword "b/x"; the suggested spelling puts a - where the / stood. It
// is a QString so that the expected messages below can be joined from it with +.
const QString separatorInBx = "holds a /, which a file name cannot hold: write it another way (b-x)";
// Said once some pages were written and some keywords got none.
const QString runOverTheWholeList
    = "\n\nA run over the whole list again would add a numbered copy of every page written now: to make only the "
      "missing pages, keep in list.txt just the keywords that got none, then make the pages again.";

// A working folder "ISP" inside a temporary folder that also holds a sibling folder and a file outside,
// so that a run writing anywhere but its folder is seen.
class GenerationRun : public testing::Test {
protected:
    // The member initialiser of folder only works out a path; the directory itself is made here,
    // before each test body. A test that needs a list writes it itself, so a run without writeList
    // meets a folder with no list.txt.
    void SetUp() override
    {
        // A fatal check, as every path below hangs on this folder: when it fails in SetUp,
        // GoogleTest does not run the test body.
        ASSERT_TRUE(root.isValid());
        QDir(root.path()).mkdir(QStringLiteral("ISP"));
        QDir(root.path()).mkdir(QStringLiteral("sibling"));
        writeFile(root.filePath(QStringLiteral("outside.html")), "outside");
        // Each field of the page is filled, so a test that clears or changes one of them, as the
        // empty title test does, sees the effect of that field alone.
        inputs.page.title = QStringLiteral("Tools");
        inputs.page.linkText = QStringLiteral("visit");
        inputs.page.linkTarget = QStringLiteral("www.example.test");
        inputs.page.message = QStringLiteral("hi");
        inputs.page.description = QStringLiteral("desc");
    }

    // Takes raw bytes, not text, so that a test decides the encoding, the byte order mark and the
    // line endings of the list itself.
    void writeList(const QByteArray& bytes) { writeFile(folder + QStringLiteral("/list.txt"), bytes); }

    // Runs with the fixture's own file system and draws, which outlive the run: with a second run
    // in the same test, the draws go on where the first stopped, and pages written before are
    // found in the folder. Hooks set on fileSystem work here too, but control takes no part in
    // this run.
    RunResult run() { return runGeneration(inputs, folder, fileSystem, random); }
    // A run whose control the test's hooks can reach.
    RunResult run(FileSystem& files)
    {
        // The run reports into control, and the result is then read out of it. Hooks that captured
        // the fixture can therefore call stopWriting or stopWaiting while this call is still going
        // on. A request to stop stays with the control, so a further run in the same test takes a
        // control of its own.
        runGeneration(inputs, folder, files, random, control);
        return resultOf(control, inputs);
    }

    // The bytes a page file should hold. They come from the same buildPage the expected lastPage
    // values use, so these tests check which keyword goes into which file and how it is encoded,
    // not the markup itself. The keyword is given as it stands in the page, with any character
    // references already written out.
    QByteArray pageBytes(const QString& keyword, PageForm form = PageForm::Plain) const
    {
        // A copy, so that filling in the title leaves inputs as the test set them for the next
        // run.
        PageInputs page = inputs.page;
        // A run replaces an empty title by the promotion URL, so the expected page has to do the
        // same.
        if (page.title.isEmpty())
            page.title = Product::promotionUrl();
        // The file ends with one more line break than the page: result.lastPage is compared with
        // buildPage alone, without this CR LF.
        return toPageEncoding(buildPage(form, page, keyword) + QStringLiteral("\r\n"));
    }

    // Every path under the temporary root except the working folder's own files.
    QStringList entriesOutsideFolder() const
    {
        QStringList entries;
        // Hidden and system entries are asked for as well, since a stray file whose name begins
        // with a dot would otherwise go unseen on Unix.
        QDirIterator it(root.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The slash matters: without it the folder itself, and a neighbour such as
            // "ISP.moved", would be left out of the list too.
            if (!path.startsWith(folder + u'/'))
                entries.append(path);
        }
        // QDirIterator promises no order, and the lists taken before and after a run are compared
        // entry by entry.
        entries.sort();
        return entries;
    }

    // Declared before folder, whose initialiser uses it: members are initialised in the order of
    // their declaration. Its destructor removes the whole tree after each test.
    QTemporaryDir root;
    QString folder = root.filePath(QStringLiteral("ISP"));
    // Writes to the real folder unless a test asks for pages in memory. Its hooks and counters
    // belong to the object, not to one run, so counts add up over the runs of a test.
    FolderDouble fileSystem;
    // The draws that become the numbers of taken names: 0.1234 gives 1234 and 0.5 gives 5000. Once
    // both are used the last one is repeated, so the third draw and those after it give 5000
    // again.
    ScriptedRandom random { { 0.1234f, 0.5f } };
    RunInputs inputs;
    RunControl control;
};

TEST_F(GenerationRun, WritesOnePagePerKeywordAndLeavesTheLastForTheWindow)
{
    writeList("garden shears\r\nhedge trimmer\r\n");
    const RunResult result = run();

    // The map holds every expected file with its bytes, so a missing page, a page too many and a
    // changed list.txt each fail the one comparison.
    const Files expected { { "list.txt", "garden shears\r\nhedge trimmer\r\n" },
        { "garden shears.html", pageBytes("garden shears") }, { "hedge trimmer.html", pageBytes("hedge trimmer") } };
    EXPECT_EQ(filesIn(folder), expected);
    EXPECT_EQ(allLines(result.list.keywords), QStringList({ "garden shears", "hedge trimmer" }));
    EXPECT_EQ(result.pagesWritten, 2);
    EXPECT_EQ(result.lastStem, "hedge trimmer");
    // The last page is kept as text for the window, without the line break that ends the file.
    EXPECT_EQ(result.lastPage, buildPage(PageForm::Plain, inputs.page, "hedge trimmer"));
    EXPECT_EQ(result.title, "Tools");
    // The folder given to closingMessage is only text for the message, so the tests pass any short
    // path and the expected text does not depend on the temporary folder.
    EXPECT_EQ(closingMessage(result, "/home/u/ISP"),
        (Message { MessageIcon::Information, "HTML files created in /home/u/ISP directory." }));
}

TEST_F(GenerationRun, WritesRefreshPagesWhenTheOptionIsClear)
{
    // No line break follows the keyword: the last line counts as a keyword even when nothing ends
    // it.
    writeList("hedge");
    inputs.form = PageForm::Refresh;
    const RunResult result = run();
    EXPECT_EQ(filesIn(folder).value("hedge.html"), pageBytes("hedge", PageForm::Refresh));
    EXPECT_EQ(result.lastPage, buildPage(PageForm::Refresh, inputs.page, "hedge"));
}

// "café" and "日本" as editors save a list. The pages hold ASCII only, on every system: every other character
// stands as a character reference. The file names keep the real characters.
TEST_F(GenerationRun, ListsInEveryEditorEncodingGiveTheSamePages)
{
    // The last part of the test reads the byte E9 as é, which holds only where the 8-bit code page
    // is a Western one.
    SKIP_UNLESS_WESTERN_CODE_PAGE();
    const QString cafe = QStringLiteral("caf\u00e9");
    const QString japan = QStringLiteral("\u65e5\u672c");
    // The references are the decimal code points: U+00E9 is 233, U+65E5 is 26085 and U+672C is
    // 26412.
    const QByteArray cafePage = pageBytes(QStringLiteral("caf&#233;"));
    const QByteArray japanPage = pageBytes(QStringLiteral("&#26085;&#26412;"));
    const QString utf16 = cafe + QStringLiteral("\r\n") + japan + QStringLiteral("\r\n");
    QByteArray utf16BigEndian;
    // The high byte of each unit is put first by shifting, so the result does not depend on the
    // byte order of the machine: é, 00E9, becomes 00 and then E9.
    for (const QChar c : utf16)
        utf16BigEndian.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    // The first list carries no mark and must be recognised as UTF-8 from its bytes; the other
    // three begin with the byte order mark of their encoding. The size of the UTF-16 text is
    // doubled because size() counts units of two bytes.
    const QList<std::pair<const char*, QByteArray>> lists {
        { "UTF-8", (cafe + "\r\n" + japan + "\r\n").toUtf8() },
        { "UTF-8 with mark", "\xEF\xBB\xBF" + (cafe + "\r\n" + japan + "\r\n").toUtf8() },
        { "UTF-16 LE", "\xFF\xFE" + QByteArray(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2) },
        { "UTF-16 BE", "\xFE\xFF" + utf16BigEndian },
    };
    for (const auto& [name, bytes] : lists) {
        SCOPED_TRACE(name);
        // Each encoding gets a folder of its own. In a shared one the second list would find its
        // names taken by the pages of the first and get numbered pages.
        const QString isp = root.filePath(QString::fromLatin1(name));
        QDir().mkdir(isp);
        writeFile(isp + "/list.txt", bytes);
        const RunResult result = runGeneration(inputs, isp, fileSystem, random);
        EXPECT_EQ(allLines(result.list.keywords), QStringList({ cafe, japan }));
        EXPECT_EQ(filesIn(isp),
            (Files { { "list.txt", bytes }, { cafe + ".html", cafePage }, { japan + ".html", japanPage } }));
    }

    // Older editors: the 8-bit code page, which cannot hold "日本".
    writeList("caf\xE9\r\n");
    // E9 followed by CR is no valid UTF-8 sequence, so the list is read in the 8-bit code page,
    // where that byte is é.
    EXPECT_EQ(allLines(run().list.keywords), QStringList { cafe });
    EXPECT_EQ(filesIn(folder).value(cafe + ".html"), cafePage);
}

TEST_F(GenerationRun, FillsAnEmptyTitleWithThePromotionUrl)
{
    // The URL is written out below as text, which fits only a build with the default host.
    SKIP_IN_A_BUILD_FOR_ANOTHER_PROMOTION_HOST();
    writeList("hedge\r\n");
    inputs.page.title.clear();
    const RunResult result = run();
    // The result carries the title that was really used, not the empty one that was typed in.
    EXPECT_EQ(result.title, "http://www.kwpages.test");
    EXPECT_TRUE(filesIn(folder).value("hedge.html").contains("<title>http://www.kwpages.test</title>"));
}

TEST_F(GenerationRun, ATakenNameGetsANumberAndNoFileIsReplaced)
{
    // Both files are there before the run, so the plain name and the first number drawn for "a"
    // are taken. Their old contents must come out unchanged in the comparison below.
    writeFile(folder + "/a.html", "old a");
    writeFile(folder + "/a1234.html", "old a1234");
    writeList("a\r\nb\r\nb\r\n");
    const RunResult result = run();

    // "a" draws 1234 (taken), then 5000; the second "b" finds the first one's page and draws 5000 again.
    const Files expected { { "list.txt", "a\r\nb\r\nb\r\n" }, { "a.html", "old a" }, { "a1234.html", "old a1234" },
        { "a5000.html", pageBytes("a") }, { "b.html", pageBytes("b") }, { "b5000.html", pageBytes("b") } };
    EXPECT_EQ(filesIn(folder), expected);
    // The outcomes tell only that a page was numbered, so the name it got is asked of the file
    // system double.
    EXPECT_EQ(fileSystem.pageName(result, 0), "a5000.html");
    EXPECT_EQ(fileSystem.pageName(result, 1), "b.html");
    EXPECT_EQ(fileSystem.pageName(result, 2), "b5000.html");
    EXPECT_EQ(result.pagesWritten, 3);
    EXPECT_TRUE(result.outcomes.numbered(0));
    EXPECT_FALSE(result.outcomes.numbered(1));
    // The numbered pages are those of the first and third keywords; the first "b" found its plain
    // name free.
    EXPECT_EQ(result.pagesNumbered, 2);
    EXPECT_EQ(result.lastStem, "b5000");
    // The stem carries the number, but the page is built for the keyword as listed: "b", not
    // "b5000".
    EXPECT_EQ(result.lastPage, buildPage(PageForm::Plain, inputs.page, "b"));
    // Two draws for "a", none for the first "b" and one for the second: a draw is made only once
    // the plain name turns out to be taken.
    EXPECT_EQ(random.drawsTaken, 3);
}

TEST_F(GenerationRun, TriesEveryNumberInOrderWhenDrawsKeepHittingTakenNames)
{
    // All names but a7777.html are taken. The draws give 1234 and then 5000 again and again, so
    // drawing cannot find the free one, and only going through the numbers in order reaches 7777.
    QSet<QString> taken { "a.html" };
    for (int n = 0; n <= 10000; ++n)
        if (n != 7777)
            taken.insert("a" + QString::number(n) + ".html");
    FolderDouble memory;
    // The pages stay in the double, so they are read back through pages() and not from the folder.
    memory.pagesInMemory = true;
    // Holds taken by reference, so the set has to live until the run is over. It compares file
    // names only, whatever folder the path lies in.
    memory.seemsTaken = [&taken](const QString& path) { return taken.contains(QFileInfo(path).fileName()); };
    writeList("a\r\na\r\n");
    const RunResult result = runGeneration(inputs, folder, memory, random);

    EXPECT_EQ(memory.pages().value("a7777.html"), pageBytes("a"));
    // The first "a" uses up the one free name, so the second finds its plain name and all the
    // numbers taken and is skipped with that reason.
    EXPECT_EQ(result.pagesWritten, 1);
    EXPECT_EQ(memory.pageName(result, 0), "a7777.html");
    EXPECT_EQ(skipReason(result, 1), everyNameTaken);
    EXPECT_EQ(memory.pages().keys(), QStringList { "a7777.html" });
}

// Every name of "k" but k9999 seems taken. The first "k" tries its name, 100 draws and the numbers up to 9999;
// the second tries its name and the one number not yet known to be taken; the third tries nothing.
TEST_F(GenerationRun, AKeywordWhoseNumbersAreAllTakenIsNotTriedAgain)
{
    FolderDouble faulty;
    // Answers by path: anything beginning with k in the folder is taken except k9999.html, and "m"
    // is left alone to show that the run goes on after the skipped keywords.
    faulty.seemsTaken = [](const QString& path) { return path.contains("/k") && !path.endsWith("/k9999.html"); };
    writeList("k\r\nk\r\nk\r\nm\r\n");
    const RunResult result = runGeneration(inputs, folder, faulty, random);

    EXPECT_EQ(faulty.pageName(result, 0), "k9999.html");
    EXPECT_EQ(skipReason(result, 1), everyNameTaken);
    EXPECT_EQ(skipReason(result, 2), everyNameTaken);
    EXPECT_EQ(filesIn(folder).keys(), QStringList({ "k9999.html", "list.txt", "m.html" }));
    // One plain name, 100 draws and the numbers 0 to 9999 for the first k; the plain name and
    // k10000 for the second; nothing for the third; one name for "m". That makes 10,104 names
    // tried.
    EXPECT_EQ(faulty.writeAttempts.size(), (1 + 100 + 10000) + (1 + 1) + 0 + 1);
    // This counts keywords whose write was begun, not names tried: the first k, the second k
    // although it got no page, and "m".
    EXPECT_EQ(faulty.writes, 3) << "the third k writes no page";
    // Each k draws its 100 numbers, so that the names of later keywords do not depend on what was known.
    EXPECT_EQ(random.drawsTaken, 300);
}

TEST_F(GenerationRun, ANumberThatMakesADeviceNameCountsAsTaken)
{
    // "COM" alone is an ordinary name, so it can be taken by a file; only with a digit from 1 to 9
    // after it does it become a device name.
    writeFile(folder + "/COM.html", "taken");
    // The draws give 1 and then 10. COM1 is reserved and has to be passed over though no such file
    // exists, while COM10 is an ordinary name.
    random = ScriptedRandom { { 0.0001f, 0.001f } };
    writeList("COM");
    const RunResult result = run();
    EXPECT_EQ(fileSystem.pageName(result, 0), "COM10.html");
    EXPECT_FALSE(filesIn(folder).contains("COM1.html"));
}

TEST_F(GenerationRun, ANameTooLongForAFileIsSkippedAndOneTooLongForANumberToo)
{
    // With ".html" this makes 255 characters, the usual limit for one file name. One more letter,
    // or one digit of a number, makes 256.
    const QString longest = QString(250, u'x');
    writeList((longest + "y\r\n" + longest + "\r\n" + longest + "\r\n").toUtf8());
    const RunResult result = run();
    EXPECT_EQ(skipReason(result, 0), "is too long for a file name: make it shorter");
    EXPECT_TRUE(result.outcomes.written(1));
    // The third keyword would fit under its plain name, but the second has just taken it, and no
    // number can be added. The reason therefore differs from that of the first keyword, which fits
    // under no name.
    EXPECT_EQ(skipReason(result, 2),
        "its name is taken, and too long for a file name once a number is added: make it shorter");
    EXPECT_EQ(filesIn(folder).keys(), QStringList({ "list.txt", longest + ".html" }));
}

TEST_F(GenerationRun, TheEmptyKeywordGivesDotHtmlThenTheNumberAlone)
{
    // Two line breaks are two empty keywords; what follows the last break is not counted as a
    // third.
    writeList("\r\n\r\n");
    const RunResult result = run();
    EXPECT_EQ(filesIn(folder).value(".html"), pageBytes(""));
    // The first page is named by the extension alone, so the second finds it taken and its stem is
    // only the number drawn, 1234.
    EXPECT_EQ(filesIn(folder).value("1234.html"), pageBytes(""));
    EXPECT_EQ(result.pagesWritten, 2);
}

TEST_F(GenerationRun, UnsafeStemsWriteNothingAnywhereAndAreReported)
{
    const QByteArray absolute = root.filePath("sibling/abs").toLocal8Bit();
    // Eight keywords: a URL, ways up with either slash, an absolute path to the sibling folder,
    // two device names, a ? and one good name, last, to show that the run reaches it.
    writeList("http://www.kwpages.test\r\n../outside\r\n..\\x\r\n" + absolute + "\r\nCON\r\nlpt3\r\nwhy?\r\nok\r\n");
    const QStringList before = entriesOutsideFolder();
    const RunResult result = run();

    EXPECT_EQ(entriesOutsideFolder(), before);
    EXPECT_EQ(filesIn(root.filePath("sibling")), Files {});
    // Directories are listed as well, so a folder made on the way to a page would show up here.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({ "list.txt", "ok.html" }));
    EXPECT_EQ(result.pagesWritten, 1);
    EXPECT_EQ(result.keywordsSkipped(), 7);
    // The reason names the first character that cannot stand, here the colon, but the suggestion
    // replaces all of them: the three characters :// become three dashes.
    EXPECT_EQ(skipReason(result, 0),
        "holds a :, which a file name cannot hold: write it another way (http---www.kwpages.test)");
    EXPECT_EQ(skipReason(result, 1), "holds a /, which a file name cannot hold: write it another way (..-outside)");
    EXPECT_EQ(skipReason(result, 2), "holds a \\, which a file name cannot hold: write it another way (..-x)");
    // Nothing here depends on the system the test runs on: a device name is refused on Linux as
    // well.
    EXPECT_EQ(skipReason(result, 4), "is a name that Windows keeps for a device: add a letter or a word to it");
    EXPECT_EQ(skipReason(result, 6), "holds a ?, which a file name cannot hold: write it another way (why-)");
}

// A line too long for any file name is skipped without its page, and shown cut in the window.
TEST_F(GenerationRun, ALineTooLongForAnyNameIsSkippedAndShownCut)
{
    const QByteArray huge(5000000, 'x');
    // One line of 300 characters and one of five million: both are too long for a name, and must
    // give the same reason however far past the limit they go.
    writeList("hedge\r\n" + QByteArray(300, 'y') + "\r\n" + huge + "\r\n");
    const RunResult result = run();

    EXPECT_EQ(filesIn(folder).keys(), QStringList({ "hedge.html", "list.txt" }));
    EXPECT_EQ(skipReason(result, 1), "is too long for a file name: make it shorter");
    EXPECT_EQ(skipReason(result, 2), "is too long for a file name: make it shorter");
    // The first 250 characters followed by an ellipsis stand for the line.
    const QString shown = QString(250, u'x') + QChar(0x2026);
    // The last keyword fills the last stem and page even though it was skipped, so the window
    // shows the cut text, not the page of "hedge".
    EXPECT_EQ(result.lastStem, shown);
    EXPECT_EQ(result.lastPage, buildPage(PageForm::Plain, inputs.page, shown));
}

TEST_F(GenerationRun, AnEmptyListWritesNothing)
{
    writeList("");
    const RunResult result = run();
    EXPECT_EQ(filesIn(folder).size(), 1);
    // An empty list was read without trouble and simply holds no keyword, which sets it apart from
    // a missing or unreadable one, where readable() is false.
    EXPECT_TRUE(result.list.readable());
    EXPECT_TRUE(result.list.keywords.isEmpty());
}

TEST_F(GenerationRun, AMissingOrUnreadableListGivesNoKeyword)
{
    // SetUp writes no list, so the folder has none at this point.
    const RunResult missing = run();
    EXPECT_EQ(missing.list.status, ListStatus::Missing);
    EXPECT_TRUE(missing.list.keywords.isEmpty());
    EXPECT_EQ(closingMessage(missing, "/f").text,
        "Make sure a file called list.txt exists in /f; also ensure that there is at least one keyword listed in this "
        "file.");

    // A directory now bears the name of the list, so the name exists but there is nothing to read
    // keywords from.
    QDir(folder).mkdir("list.txt");
    EXPECT_FALSE(run().list.readable());
}

// A list that is there but cannot be opened is not called missing: the message gives the system's reason, as for
// one whose reading fails half-way.
TEST_F(GenerationRun, AListThatCannotBeOpenedIsToldWithTheSystemsReason)
{
#ifdef Q_OS_UNIX
    const QString listPath = folder + "/list.txt";
    struct Case {
        const char* name;
        std::function<bool()> make; // false where the case cannot be made
        QString message; // the advice fits the reason
    };
    // The first case makes a link whose target is its own name, relative to the folder, so
    // following it ends in the system's error for too many links. The second takes away all
    // permissions once the list is written. Both leave an entry called list.txt in the folder, so
    // neither may be reported as missing.
    const std::vector<Case> cases {
        { "a link to itself, which no call follows to its end", [&] { return QFile::link("list.txt", listPath); },
            "list.txt in /f could not be read: the way to it leads through a chain of links that goes round in a "
            "circle or is too long (Too many levels of symbolic links), so no page was written. Put the list itself "
            "in place of the link, then make the pages again." },
        { "a file its user may not read",
            [&] {
                writeList("a\r\n");
                return geteuid() != 0 && chmod(QFile::encodeName(listPath).constData(), 0) == 0; // root reads any
            },
            "list.txt in /f could not be read: you have no permission to read it (Permission denied), so no page was "
            "written. Give yourself that permission in the file's properties, or ask whoever looks after this "
            "computer, then make the pages again." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away what the case before left. Removing a link removes the link itself, and
        // removing a file needs no right to read it, so both kinds go.
        QFile::remove(listPath);
        if (!c.make())
            continue;
        const RunResult result = run();
        EXPECT_EQ(result.list.status, ListStatus::Unreadable);
        EXPECT_EQ(closingMessage(result, "/f"), (Message { MessageIcon::Critical, c.message }));
    }
#endif
}

// A named pipe without a writer would hold the run for ever, waiting; it and a folder are refused at once.
TEST_F(GenerationRun, AListThatIsNotAFileIsRefusedAtOnceAndNamed)
{
    const QString listPath = folder + "/list.txt";
#ifdef Q_OS_UNIX
    // Has to succeed, or the run would find no list at all and the checks below would be about a
    // missing one.
    ASSERT_EQ(mkfifo(QFile::encodeName(listPath).constData(), 0600), 0);
    alarm(20); // a run that waits on the pipe ends the test instead of hanging it
    const RunResult pipe = run();
    // Calls off the alarm, which would otherwise end the process during a later test.
    alarm(0);
    EXPECT_EQ(pipe.list.status, ListStatus::NotAFile);
    EXPECT_TRUE(pipe.outcomes.isEmpty());
    EXPECT_EQ(closingMessage(pipe, "/f"),
        (Message { MessageIcon::Critical,
            "list.txt in /f is a channel through which programs pass data (a named pipe), not a file, so no page was "
            "written. Keyword Pages reads its keywords only from a plain text file: put one of that name in its "
            "place, with one keyword per line." }));
    // The pipe has to go before a folder can be made under the same name.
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
    // The list is six bytes long. One byte less than the estimate for it is refused, and the
    // estimate itself, set further down, is enough: the limit is inclusive.
    inputs.memoryAvailable = { memoryForList(6) - 1 };
    const RunResult refused = run();
    EXPECT_EQ(refused.list.status, ListStatus::TooLarge);
    EXPECT_TRUE(refused.outcomes.isEmpty());
    EXPECT_EQ(filesIn(folder).keys(), QStringList { "list.txt" });
    inputs.memoryAvailable = { memoryForList(6) };
    EXPECT_EQ(run().pagesWritten, 2);

    // Two million line breaks are two million empty keywords in only 2.0 MB. The message counts in
    // decimal megabytes, so the 50,000,000 bytes below read as 50.0 MB.
    writeList(QByteArray(2000000, '\n'));
    inputs.memoryAvailable = { 50000000 };
    EXPECT_EQ(closingMessage(run(), "/f"),
        (Message { MessageIcon::Critical,
            "list.txt in /f is too large for the memory this computer has free: its 2.0 MB of keywords may need up "
            "to 68.5 MB, and 50.0 MB is free. No page was written. Split the list into smaller ones, or close "
            "other programs and try again." }));
}

TEST_F(GenerationRun, CancelWhileTheListIsReadWritesNothing)
{
    QByteArray list;
    // Long enough to be read in several pieces, so that the cancel comes while part of the list is
    // still unread.
    for (int i = 0; list.size() < 3000000; ++i)
        list += "keyword " + QByteArray::number(i) + "\r\n";
    writeList(list);
    // Asks the run to stop once 1,048,576 bytes have been read, about a third of the list.
    fileSystem.whileReading = [this](qint64 done) {
        if (done >= 1 << 20)
            control.stopWriting();
    };
    const RunResult result = run(fileSystem);

    // The run still ends in the writing stage, with a total of zero, so a window that follows the
    // control sees an ordinary course of stages.
    EXPECT_EQ(control.stage(), RunControl::Stage::Writing);
    EXPECT_EQ(control.total(), 0) << "no keyword to write";
    EXPECT_EQ(fileSystem.writes, 0);
    EXPECT_EQ(result.list.status, ListStatus::Cancelled);
    // The keywords already read are dropped: the last of them might be cut short, and a part of
    // the list must not pass for the whole.
    EXPECT_TRUE(result.list.keywords.isEmpty());
    EXPECT_EQ(filesIn(folder).keys(), QStringList { "list.txt" });
    EXPECT_EQ(closingMessage(result, "/f"),
        (Message { MessageIcon::Information, "Reading the keyword list was cancelled, so no page was written." }));
}

TEST_F(GenerationRun, AReadFaultInventsNoKeyword)
{
    writeList("a\r\nb\r\n");
    FolderDouble faulty;
    // Fails every read, though the list exists and holds two keywords. Neither may reach the
    // result, nor may the fault look like an empty list.
    faulty.failRead = [](const QString&) { return true; };
    const RunResult result = runGeneration(inputs, folder, faulty, random);
    EXPECT_FALSE(result.list.readable());
    EXPECT_TRUE(result.list.keywords.isEmpty());
    EXPECT_EQ(filesIn(folder).size(), 1);
}

TEST_F(GenerationRun, TheDiskIsFlushedOnceWhenPagesWereWrittenAndItsFaultIsTold)
{
    writeList("a\r\nb/x\r\n");
    FolderDouble faulty;
    // Stays set for both runs below, so the second shows that the flush is left out and not merely
    // that it succeeded.
    faulty.failFlush = true;
    const RunResult result = runGeneration(inputs, folder, faulty, random);
    EXPECT_EQ(faulty.flushes, 1);
    // The parts of the message come in a fixed order: the counts, the skipped keywords, the advice
    // on running again and last the fault of the disk. The third field holds the skipped keywords
    // alone.
    EXPECT_EQ(closingMessage(result, "/f"),
        (Message { MessageIcon::Exclamation,
            "1 page written in /f; 1 keyword skipped:\n\n\"b/x\": " + separatorInBx + runOverTheWholeList
                + "\n\nThe disk reported a fault as the pages were saved to it (" + systemText::diskFault
                + "): some of them "
                  "may be incomplete or missing.",
            "\"b/x\": " + separatorInBx }));

    writeList("a/x\r\n");
    // Its only keyword is skipped, so no page is written and the flush, which would fail, is not
    // asked for. The count stays at the one from the first run.
    EXPECT_TRUE(runGeneration(inputs, folder, faulty, random).flushError.isEmpty());
    EXPECT_EQ(faulty.flushes, 1) << "no page, nothing to flush";
}

#ifdef Q_OS_LINUX
// Each way of naming, as a folder whose file system refuses the better ones is left with.
class GenerationRunByWay : public GenerationRun, public testing::WithParamInterface<LocalFileSystem::Naming> { };

// Where the file system can neither rename without replacing nor link (exFAT and FAT through FUSE), every page is
// still written, under its own name from its first byte: the message says once what that risks.
TEST_P(GenerationRunByWay, TheMessageTellsOncePagesWereWrittenInPlace)
{
    // One body serves all three ways. The files must come out the same, and only the flag and the
    // paragraph about writing in place may differ.
    const LocalFileSystem::Naming naming = GetParam();
    const bool inPlace = naming == LocalFileSystem::Naming::InPlace;
    const QString inPlaceText = inPlace
        ? "\n\nPages were written straight under their own names, as the disk or server that holds this folder "
          "offers no safer way (as on USB sticks and memory cards, whose file system is FAT or exFAT, and on some "
          "network folders): if the program is ever stopped by force, the disk removed or the connection lost during "
          "a run, the page being written may be left incomplete."
        : "";
    const QString numbered = "\n\n1 page got a number added to its name, because a file of that name was already "
                             "in the folder (from an earlier run, say).";
    writeFile(folder + "/a.html", "taken");
    writeList("a\r\nb\r\nc/x\r\n");
    // The real file system, held to one way of naming, in place of the double. The same object
    // serves the three runs below.
    LocalFileSystem way(naming);
    const RunResult result = runGeneration(inputs, folder, way, random);
    EXPECT_EQ(result.pagesWrittenInPlace, inPlace);
    // "a" is taken and gets the first draw, 1234. No temporary file may be left beside the pages,
    // whichever way they were named.
    EXPECT_EQ(filesIn(folder),
        (Files { { "list.txt", "a\r\nb\r\nc/x\r\n" }, { "a.html", "taken" }, { "a1234.html", pageBytes("a") },
            { "b.html", pageBytes("b") } }));
    const QString separatorInCx = "holds a /, which a file name cannot hold: write it another way (c-x)";
    EXPECT_EQ(closingMessage(result, "/f"),
        (Message { MessageIcon::Exclamation,
            "2 pages written in /f; 1 keyword skipped:\n\n\"c/x\": " + separatorInCx + runOverTheWholeList + numbered
                + inPlaceText,
            "\"c/x\": " + separatorInCx }));

    writeList("d\r\n");
    // The paragraph comes back with each run that writes in place, even one without any skipped
    // keyword, and does not turn the message into a warning.
    EXPECT_EQ(closingMessage(runGeneration(inputs, folder, way, random), "/f"),
        (Message { MessageIcon::Information, "HTML files created in /f directory." + inPlaceText }));
    writeList("e/x\r\n");
    EXPECT_EQ(closingMessage(runGeneration(inputs, folder, way, random), "/f").text,
        "no page was written in /f; 1 keyword skipped:\n\n\"e/x\": holds a /, which a file name cannot hold: write it "
        "another way (e-x)")
        << "no page, nothing to tell";
}

using Naming = LocalFileSystem::Naming;
INSTANTIATE_TEST_SUITE_P(
    Ways, GenerationRunByWay, testing::Values(Naming::UnnamedFile, Naming::TemporaryName, Naming::InPlace));
#endif

// One row of the table below: how the disk behaves, when the user gives up waiting, and what
// should come of it.
struct DiskWait {
    const char* name;
    int waitsBeforeFlushed; // negative: the disk never confirms
    int stopAtWait; // the wait before which the run is asked to stop waiting; negative: never
    int waits; // for the flush
    // Whether the result must say that the disk had not confirmed the pages.
    bool unconfirmed;
};

class GenerationRunDiskWait : public GenerationRun, public testing::WithParamInterface<DiskWait> { };

TEST_P(GenerationRunDiskWait, TheRunWaitsForTheDiskAndMayBeAskedToEndTheWait)
{
    const DiskWait& wait = GetParam();
    writeList("a\r\nb\r\n");
    fileSystem.waitsBeforeFlushed = wait.waitsBeforeFlushed;
    // Called before each wait with the number of waits already made, from 0. A request made here
    // does not prevent the wait about to begin: stopping at 4 therefore gives five waits.
    fileSystem.beforeFlushWait = [&](int made) {
        EXPECT_EQ(control.stage(), RunControl::Stage::Saving);
        if (made == wait.stopAtWait)
            control.stopWaiting();
    };
    const RunResult result = run(fileSystem);

    EXPECT_EQ(fileSystem.flushWaits, wait.waits);
    // The flush is asked for once, however many waits it takes.
    EXPECT_EQ(fileSystem.flushes, 1);
    EXPECT_EQ(result.flushUnconfirmed, wait.unconfirmed);
    EXPECT_TRUE(result.flushError.isEmpty());
    // Giving up on the disk is not a cancel: all the pages are written by then, so the result must
    // not count the run as cut short.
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

// "Slow" waits three times in vain and is confirmed by the fourth wait. The last row would also
// have been confirmed by its third, but is stopped before its second: that wait is still made, the
// next is not, and the pages stay unconfirmed.
INSTANTIATE_TEST_SUITE_P(Disks, GenerationRunDiskWait,
    testing::Values(DiskWait { "Quick", 0, -1, 1, false }, DiskWait { "Slow", 3, -1, 4, false },
        DiskWait { "StuckUntilEnded", -1, 4, 5, true }, DiskWait { "EndedAsItWouldHaveConfirmed", 2, 1, 2, true }),
    [](const testing::TestParamInfo<DiskWait>& info) { return std::string(info.param.name); });

TEST_F(GenerationRun, AWaitForTheDiskEndedAfterACancelIsToldAfterWhatTheRunDid)
{
    writeList("a\r\nb/x\r\nc\r\nd\r\n");
    // The disk never confirms, so the run can end only because the hook further down asks it to
    // stop waiting.
    fileSystem.waitsBeforeFlushed = -1;
    // The request comes as "a" is about to be written. That page is still finished, so one of the
    // four keywords is dealt with and "b/x" is not even looked at.
    fileSystem.beforeWrite = [this](int) { control.stopWriting(); };
    fileSystem.beforeFlushWait = [this](int) { control.stopWaiting(); };
    const RunResult result = run(fileSystem);
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(result.flushUnconfirmed);
    EXPECT_EQ(closingMessage(result, "/f"),
        (Message { MessageIcon::Exclamation,
            "The run was cancelled after 1 of 4 keywords: 1 page written in /f.\n\nThe disk had not yet confirmed "
            "the 1 page written when the wait for it was ended: the system goes on saving it, and until it has, a "
            "power cut can still cost it." }));
}

TEST_F(GenerationRun, AFailedWriteLeavesNoFileAndTheRunGoesOn)
{
    writeList("a\r\nb\r\nc\r\n");
    FolderDouble faulty;
    // Writes are counted from 0, so the one that fails is that of "b", between two that succeed.
    faulty.failWrite = [](int write) { return write == 1; };
    const RunResult result = runGeneration(inputs, folder, faulty, random);
    // Nothing is left under the name of "b", not even an empty or partial file.
    EXPECT_EQ(filesIn(folder).keys(), QStringList({ "a.html", "c.html", "list.txt" }));
    EXPECT_EQ(skipReason(result, 1), "could not be written: the disk is full (" + systemText::diskFull + u')');
    EXPECT_EQ(result.pagesWritten, 2);
}

TEST_F(GenerationRun, AFolderMovedDuringTheRunGetsNoMorePagesAndNothingIsWrittenElsewhere)
{
    writeList("a\r\nb\r\nc\r\nd\r\n");
    bool moved = false;
    // After the move, a link to the sibling stands where the folder was. A run that went by the
    // path alone would follow it and write its pages there.
    fileSystem.beforeWrite = [&](int write) {
        // While "b" is written: the folder is tried before each keyword's write, so "c" is the first to find it gone.
        if (write == 1 && (moved = QDir(root.path()).rename("ISP", "ISP.moved")))
            QFile::link(root.filePath("sibling"), folder);
    };
    const RunResult result = run();

    EXPECT_EQ(filesIn(root.filePath("sibling")), Files {});
    if (!moved) { // Windows refuses to rename the folder while the run holds it
        EXPECT_EQ(filesIn(folder).size(), 5);
        EXPECT_EQ(result.pagesWritten, 4);
        return;
    }
    // "b" was being written when the folder moved and still landed in it, under its new name: the
    // run holds the folder itself, not its path.
    EXPECT_EQ(filesIn(root.filePath("ISP.moved")).keys(), QStringList({ "a.html", "b.html", "list.txt" }));
    // The text sums up the two keywords in one sentence, as they share one cause, while the third
    // field still lists each with its reason.
    EXPECT_EQ(closingMessage(result, "/f"),
        (Message { MessageIcon::Exclamation,
            "2 pages written in /f; 2 keywords skipped:\n"
            "\n2 keywords got no page: the working folder was moved, deleted or replaced during the run. Leave it in "
            "its place while a run goes on."
                + runOverTheWholeList,
            "\"c\": not written: the working folder was moved, deleted or replaced during the run"
            "\n\"d\": not written: the working folder was moved, deleted or replaced during the run" }));
}

// The folder is held before its list is read: a folder put in its place while the list is read gives no
// keyword to the run, and gets no page.
TEST_F(GenerationRun, AFolderReplacedWhileItsListIsReadGetsNoPageAndItsListIsNotRead)
{
    writeList("a\r\nb\r\n");
    // The sibling has a list of its own, with another keyword, so a run that opened the wrong
    // folder would give itself away by "other".
    writeFile(root.filePath("sibling/list.txt"), "other\r\n");
    bool moved = false;
    // Called for each piece read. Once the move and the link have worked, moved keeps later calls
    // from trying again.
    fileSystem.whileReading = [&](qint64) {
        if (!moved && QDir(root.path()).rename("ISP", "ISP.moved"))
            moved = QFile::link(root.filePath("sibling"), folder);
    };
    const RunResult result = run();

    // The keywords come from the folder that was held when the run began, wherever the path leads
    // by now.
    EXPECT_EQ(allLines(result.list.keywords), QStringList({ "a", "b" }));
    EXPECT_EQ(filesIn(root.filePath("sibling")).keys(), QStringList { "list.txt" });
    if (!moved) { // Windows refuses to rename the folder while the run holds it
        EXPECT_EQ(filesIn(folder).keys(), QStringList({ "a.html", "b.html", "list.txt" }));
        return;
    }
    EXPECT_EQ(filesIn(root.filePath("ISP.moved")).keys(), QStringList { "list.txt" });
    // The list was read whole, but the check before each write finds the folder gone, so both
    // keywords are skipped.
    EXPECT_EQ(result.pagesWritten, 0);
    EXPECT_EQ(skipReason(result, 1), "not written: the working folder was moved, deleted or replaced during the run");
}

struct ListChange {
    const char* name;
    QByteArray line; // the list: this line over and over, past the first piece read
    std::function<qint64(qint64 listSize)> cutAt; // where the list is cut once its first piece is read
};

// GoogleTest finds this by the type of its argument and prints the name of the case instead of the
// raw bytes of the object.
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
    // Adds whole lines only, so the size is a multiple of the line's length, and the cuts counted
    // back from the end fall at a known place in the last line.
    while (list.size() < 3000000)
        list += GetParam().line;
    writeList(list);
    fileSystem.whileReading = [&](qint64 done) {
        // Cuts the file under the reader while some of it is still unread; after the last piece
        // the list is left alone. The size used is that of the original list, so repeated calls
        // cut at the same place.
        if (done < list.size())
            QFile(folder + "/list.txt").resize(GetParam().cutAt(list.size()));
    };
    const RunResult result = run();

    EXPECT_EQ(result.list.status, ListStatus::Changed);
    // The part read before the cut gives no keyword, not even the lines that were whole.
    EXPECT_TRUE(result.list.keywords.isEmpty());
    EXPECT_TRUE(result.outcomes.isEmpty());
    EXPECT_EQ(filesIn(folder).keys(), QStringList { "list.txt" });
    EXPECT_EQ(closingMessage(result, "/f"),
        (Message { MessageIcon::Exclamation,
            "list.txt in /f changed while it was read, so no page was written. Wait until the program that writes "
            "it has saved it, then make the pages again." }));
}

// Five bytes off the end of "keyword" and its line break leave "keyw"; three off "café" and its
// line break leave the first byte of é without its second. The last case cuts the file to 100
// bytes, shorter than what was already read.
INSTANTIATE_TEST_SUITE_P(Cuts, ListChangedWhileRead,
    testing::Values(ListChange { "InsideAKeyword", "keyword\r\n", [](qint64 size) { return size - 5; } },
        ListChange { "InsideACharacter", "caf\xC3\xA9\r\n", [](qint64 size) { return size - 3; } },
        ListChange { "BeforeWhatWasRead", "keyword\r\n", [](qint64) { return 100; } }),
    [](const testing::TestParamInfo<ListChange>& info) { return info.param.name; });

struct AllocationFailure {
    const char* name;
    QByteArray list;
    // Makes the very first piece read throw, before any keyword is known.
    bool asTheListIsRead;
    int failAtWrite; // before the write of this many pages' bytes; -1: not then
    // The files expected in the folder afterwards, list.txt among them, in sorted order as the
    // keys of a map come out.
    QStringList pages;
    Message message;
};

// Prints a case by its name, so that a failure does not dump the bytes of the whole structure.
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
    // std::bad_alloc is thrown from inside the file system, where a real shortage could strike.
    // The run has to catch it, as the test calls it without a handler of its own.
    fileSystem.whileReading = [&](qint64) {
        if (failure.asTheListIsRead)
            throw std::bad_alloc();
    };
    fileSystem.beforeWrite = [&](int write) {
        if (write == failure.failAtWrite)
            throw std::bad_alloc();
    };
    const RunResult result = run();

    EXPECT_EQ(filesIn(folder).keys(), failure.pages);
    EXPECT_EQ(closingMessage(result, "/f"), failure.message);
}

// The list of the cases below is 14 bytes long: five for "a/x" with its line break and three for
// each of the other keywords. As the shortage came during the run, the text says that the memory
// ran out where the refusal up front names the amount that is free.
const Message refusedAsTooLarge { MessageIcon::Critical,
    "list.txt in /f is too large for the memory this computer has free: its 14 bytes of keywords may need up to "
    "64.0 MB, and the memory ran out as it was used. No page was written. Split the list into smaller ones, or "
    "close other programs and try again." };
const QString separatorInAx = "holds a /, which a file name cannot hold: write it another way (a-x)";

// "a/x" is skipped without a write, so write 0 is that of "b" and write 1 that of "c". Failing at
// 0 means that no page exists, and the list is refused as a whole. Failing at 1 leaves b.html,
// with two keywords dealt with, so the advice is to delete the first two lines.
INSTANTIATE_TEST_SUITE_P(Moments, MemoryRunsOut,
    testing::Values(
        AllocationFailure { "AsTheListIsRead", "a/x\r\nb\r\nc\r\nd\r\n", true, -1, { "list.txt" }, refusedAsTooLarge },
        AllocationFailure { "BeforeAnyPage", "a/x\r\nb\r\nc\r\nd\r\n", false, 0, { "list.txt" }, refusedAsTooLarge },
        AllocationFailure { "AfterAPage", "a/x\r\nb\r\nc\r\nd\r\n", false, 1, { "b.html", "list.txt" },
            { MessageIcon::Exclamation,
                "The run stopped as the memory ran out after 2 of 4 keywords: 1 page written in /f. Close other "
                "programs, then delete the first 2 lines of list.txt and make the pages again: that makes the pages "
                "of the other keywords, where a run over the whole list would add a numbered copy of every page "
                "written now. 1 keyword skipped:\n\n\"a/x\": "
                    + separatorInAx,
                "\"a/x\": " + separatorInAx } }),
    [](const testing::TestParamInfo<AllocationFailure>& info) { return info.param.name; });

TEST_F(GenerationRun, CancelStopsAfterThePageInHand)
{
    writeList("a\r\nb/x\r\nc\r\nd\r\ne\r\n");
    std::vector<std::pair<qint64, qint64>> told; // the keywords dealt with and in all, as the window reads them
    fileSystem.beforeWrite = [&](int write) {
        // Read as each page is about to be written: nothing is done before "a", and two keywords
        // are done before "c", because the skipped "b/x" counts as dealt with.
        told.push_back({ control.done(), control.total() });
        if (write == 1) // "c", the page in hand when Cancel comes
            control.stopWriting();
    };
    const RunResult result = run(fileSystem);

    EXPECT_EQ(filesIn(folder),
        (Files { { "list.txt", "a\r\nb/x\r\nc\r\nd\r\ne\r\n" }, { "a.html", pageBytes("a") },
            { "c.html", pageBytes("c") } }));
    EXPECT_TRUE(result.cancelled);
    // Only the keywords dealt with have an outcome, while the list keeps all five. Code that goes
    // through the outcomes must not take its bound from the list.
    EXPECT_EQ(result.outcomes.size(), 3);
    EXPECT_EQ(result.lastStem, "c");
    EXPECT_EQ(result.lastPage, buildPage(PageForm::Plain, inputs.page, "c"));
    EXPECT_EQ(result.list.keywords.size(), 5);
    EXPECT_EQ(told, (std::vector<std::pair<qint64, qint64>> { { 0, 5 }, { 2, 5 } }));
    EXPECT_EQ(closingMessage(result, "/f"),
        (Message { MessageIcon::Exclamation,
            "The run was cancelled after 3 of 5 keywords: 2 pages written in /f. 1 keyword skipped:\n"
            "\n\"b/x\": "
                + separatorInBx,
            "\"b/x\": " + separatorInBx }));
}

TEST_F(GenerationRun, CancelOnTheLastKeywordIsACompleteRun)
{
    writeList("a\r\nb\r\n");
    // The request comes while the last page is written. No keyword is left to give up, so the run
    // counts as complete.
    fileSystem.beforeWrite = [this](int write) {
        if (write == 1)
            control.stopWriting();
    };
    const RunResult result = run(fileSystem);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(closingMessage(result, "/f").text, "HTML files created in /f directory.");

    writeList("c\r\nd\r\ne\r\n");
    // The fixture's control has already been asked to stop, so this run gets a fresh one.
    RunControl early;
    fileSystem.beforeWrite = [&early](int) { early.stopWriting(); };
    runGeneration(inputs, folder, fileSystem, random, early);
    // A cancelled run that skipped nothing is told as information; the one in the test above, with
    // a skipped keyword, is told as a warning.
    EXPECT_EQ(closingMessage(resultOf(early), "/f"),
        (Message { MessageIcon::Information, "The run was cancelled after 1 of 3 keywords: 1 page written in /f." }));
}

// However many different reasons a run meets, such as write errors that each name something else, every
// keyword keeps its own, and whether it was written under a number (the number itself is in the page's name only).
TEST(RunOutcomes, KeepEveryOutcomeAndErrorHoweverManyDifferentOnesThereAre)
{
    RunOutcomes outcomes;
    // Dividing by two gives the two failures in each group of four different texts: 1 and 2 give
    // "fault 0" and "fault 1", 5 and 6 give "fault 2" and "fault 3". Over 1200 outcomes that is
    // 600 different errors, more than one byte could number.
    const auto errorOf = [](int i) { return QStringLiteral("fault %1").arg(i / 2); };
    for (int i = 0; i < 1200; ++i) {
        if (i % 4 == 0)
            outcomes.add(KeywordOutcome::WrittenWithNumber);
        else if (i % 4 == 3)
            outcomes.add(KeywordOutcome::EveryNameTaken);
        else
            outcomes.add(KeywordOutcome::NotWritten, errorOf(i));
    }
    // Fatal, as the loop below reads by index up to this size.
    ASSERT_EQ(outcomes.size(), 1200);
    for (int i = 0; i < 1200; ++i) {
        EXPECT_EQ(outcomes.written(i), i % 4 == 0) << i;
        EXPECT_EQ(outcomes.numbered(i), i % 4 == 0) << i;
        // Only the failed writes carry an error of the system; the other two outcomes must give an
        // empty text and not that of a neighbour.
        EXPECT_EQ(outcomes.systemError(i), i % 4 == 0 || i % 4 == 3 ? QString() : errorOf(i)) << i;
    }
}

// A run that finds its names taken, as a second run over the same list does, says how many pages got a number
// after the design's sentence, so that a user knows before uploading.
TEST_F(GenerationRun, ARunOverPagesOfAnEarlierOneTellsWhichGotANumber)
{
    writeList("shears\r\nhedge\r\n");
    // Both names are free in the first run, so it takes no draw. The second run therefore starts
    // with the first one: 1234 for "shears" and 5000 for "hedge".
    EXPECT_EQ(
        closingMessage(run(), "/f"), (Message { MessageIcon::Information, "HTML files created in /f directory." }));
    EXPECT_EQ(closingMessage(run(), "/f"),
        (Message { MessageIcon::Information,
            "HTML files created in /f directory.\n\n2 pages got a number added to their names, because files of those "
            "names were already in the folder (from an earlier run, say)." }));
    EXPECT_EQ(filesIn(folder).keys(),
        QStringList({ "hedge.html", "hedge5000.html", "list.txt", "shears.html", "shears1234.html" }));
}

// Another copy of the program, in another PID namespace or on another machine, can have this copy's process
// number and write its pages under the temporary names this copy would make: a run removes no file it did not make.
TEST_F(GenerationRun, ARunRemovesNoFileItDidNotMake)
{
    // Keeps the files open, and on Unix locked, to the end of the test, as another running copy
    // would. The pointers are needed because a QFile can be neither copied nor moved.
    std::vector<std::unique_ptr<QFile>> held;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // Built with this process's own number and the first three attempts, so these are the very
        // names a run here would try first.
        const QString name = temporaryFileName(QCoreApplication::applicationPid(), attempt);
        writeFile(folder + u'/' + name, "another copy's page");
        held.push_back(std::make_unique<QFile>(folder + u'/' + name));
        ASSERT_TRUE(held.back()->open(QIODevice::ReadWrite));
#ifdef Q_OS_UNIX
        // LOCK_NB makes the call return at once instead of waiting should something else hold the
        // lock.
        ASSERT_EQ(flock(held.back()->handle(), LOCK_EX | LOCK_NB), 0);
#endif
    }
    writeList("a\r\nb\r\n");
    // Writing in place is left out, as it gives pages their own names from the first byte and uses
    // no temporary ones.
    for (const LocalFileSystem::Naming naming :
        { LocalFileSystem::Naming::UnnamedFile, LocalFileSystem::Naming::TemporaryName }) {
        LocalFileSystem way(naming);
        // Taken anew for each way, so the second round also guards the pages written by the first,
        // whose names it finds taken.
        const Files before = filesIn(folder);
        EXPECT_EQ(runGeneration(inputs, folder, way, random).pagesWritten, 2);
        Files after = filesIn(folder);
        // Only the files that were there before are compared; the two new pages may have any name.
        for (const auto& [name, bytes] : before.asKeyValueRange())
            EXPECT_EQ(after.value(name), bytes) << name.toStdString();
    }
}

// A UTF-16 list can hold half of a pair of units, which is no character: such a keyword would be written under
// another name than its own, with another character in its page, and is skipped instead.
TEST_F(GenerationRun, AKeywordThatIsNotValidTextIsSkipped)
{
    // D800 is the first half of a surrogate pair, and the "b" after it is no second half.
    const QString broken = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b\r\nok\r\n");
    // The mark FF FE makes the list UTF-16, the encoding in which a lone half can reach the
    // program as it is.
    writeList("\xFF\xFE" + QByteArray(reinterpret_cast<const char*>(broken.utf16()), broken.size() * 2));
    const RunResult result = run();
    EXPECT_EQ(filesIn(folder).keys(), QStringList({ "list.txt", "ok.html" }));
    EXPECT_EQ(result.pagesWritten, 1);
    EXPECT_EQ(skipReason(result, 0),
        "holds a broken character, which no file name can hold: type the keyword again in your editor");
}

TEST_F(GenerationRun, ListsLongerThanSixteenBitsAreProcessedWholly)
{
    QByteArray list;
    // More than 65,535, so an index or count kept in sixteen bits would wrap round.
    const int count = 100000;
    const int every = pageEvery();
    // Counts from the end, so the last keyword gets a page whatever the step is. The others hold a
    // / and are skipped without a write, which keeps the test quick.
    for (int i = 0; i < count; ++i)
        list += ((count - 1 - i) % every == 0 ? "k" : "bad/k") + QByteArray::number(i) + "\n";
    writeList(list);
    FolderDouble memory;
    memory.pagesInMemory = true;
    const RunResult result = runGeneration(inputs, folder, memory, random);
    // The count is exact only if the step divides 100,000. The check of k69999 below also needs it
    // to divide 30,000, the distance of that keyword from the last one.
    EXPECT_EQ(result.pagesWritten, count / every);
    EXPECT_EQ(result.keywordsSkipped(), count - count / every);
    EXPECT_EQ(result.lastStem, "k99999");
    EXPECT_EQ(memory.pages().size(), count / every);
    // This keyword lies past the sixteen-bit limit too, so its page shows that name and contents
    // still belong together there.
    EXPECT_EQ(memory.pages().value("k69999.html"), pageBytes("k69999"));
}

} // namespace
