// SPDX-License-Identifier: GPL-3.0-or-later
#include "page_generation/closing_message.h"
#include "page_generation/generation_run.h"
#include "page_generation/page_template.h"
#include "platform/file_system.h"
#include "support/fakes.h"
#include "support/folder_files.h"
#include "support/qt_printers.h"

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

} // namespace
