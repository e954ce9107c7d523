// SPDX-License-Identifier: GPL-3.0-or-later
#include "page_generation/closing_message.h"
#include "page_generation/generation_run.h"
#include "page_generation/page_template.h"
#include "platform/file_system.h"
#include "support/code_page.h"
#include "support/fakes.h"
#include "support/folder_files.h"
#include "support/qt_printers.h"
#include "support/run_results.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each line is a keyword exactly as written: blanks at its ends stay in its page's name, and an empty line is
// the empty keyword, whose page is ".html".
TEST(KeywordLines, AreKeywordsAsWrittenBlanksAndEmptyLinesIncluded)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath(QStringLiteral("ISP"));
    ASSERT_TRUE(QDir().mkdir(folder));
    writeFile(folder + QStringLiteral("/list.txt"), " shears \r\n\r\n\thedge\r\nhedge\r\n");
    RunInputs inputs;
    inputs.page.title = QStringLiteral("Tools");
    LocalFileSystem fileSystem;
    ScriptedRandom random { { 0.4321f } };

    const RunResult result = runGeneration(inputs, folder, fileSystem, random);

    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    EXPECT_EQ(names, QStringList({ " shears .html", ".html", "hedge.html", "list.txt" }));
    const PageTemplate page(inputs.page, PageForm::Plain);
    EXPECT_EQ(fileBytes(folder + QStringLiteral("/ shears .html")), page.fileBytes(" shears "));
    EXPECT_EQ(fileBytes(folder + QStringLiteral("/.html")), page.fileBytes(""));
    EXPECT_EQ(skipReason(result, 2),
        QStringLiteral("holds an invisible sign such as a tab (a control character), which a file name cannot hold: "
                       "take it out"))
        << "a tab is not a blank";
}

// A list that Notepad saved as "ANSI" gives pages named by the curly quotes, dashes and euro signs it holds, not by
// invisible control characters; a byte that Windows-1252 leaves unassigned names no page.
TEST(KeywordLines, AListSavedAsAnsiIsReadAsWindowsWritesIt)
{
    SKIP_UNLESS_WESTERN_CODE_PAGE();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath(QStringLiteral("ISP"));
    ASSERT_TRUE(QDir().mkdir(folder));
    writeFile(folder + QStringLiteral("/list.txt"),
        "it\x92s\r\n\x93"
        "best\x94 \x96 \x80"
        "5\r\nodd\x81\r\n");
    RunInputs inputs;
    inputs.page.title = QStringLiteral("Tools");
    LocalFileSystem fileSystem;
    ScriptedRandom random { {} };

    const RunResult result = runGeneration(inputs, folder, fileSystem, random);

    QStringList names = QDir(folder).entryList(QDir::Files);
    names.sort();
    EXPECT_EQ(names,
        QStringList(
            { QStringLiteral("it\u2019s.html"), "list.txt", QStringLiteral("\u201Cbest\u201D \u2013 \u20AC5.html") }));
    const PageTemplate page(inputs.page, PageForm::Plain);
    EXPECT_EQ(fileBytes(folder + QStringLiteral("/it\u2019s.html")), page.fileBytes("it&#8217;s"));
#ifndef Q_OS_WIN
    EXPECT_EQ(skipReason(result, 2),
        QStringLiteral("holds an invisible sign (U+0081), which a page's name must not hold: take it out"));
#endif
}

} // namespace
