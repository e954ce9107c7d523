// SPDX-License-Identifier: GPL-3.0-or-later
// The memory a run takes beside its list, measured on the heap as glibc counts it.

#include "page_generation/generation_run.h"
#include "page_generation/keyword_list.h"
#include "platform/file_system.h"
#include "support/fakes.h"
#include "support/folder_double.h"
#include "support/folder_files.h"
#include "support/run_results.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <malloc.h>

namespace {

// The bytes the heap holds in use: its arenas' and its blocks mapped on their own.
std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The run keeps a byte a keyword beside the list, so that the memory a list may need is known before it is
// read, whatever names its pages get: the numbers of numbered pages are in their names only, not kept.
TEST(RunMemory, IsAByteAKeywordWhenEveryPageGetsANumber)
{
    {
        const std::size_t before = heapInUse();
        const auto probe = std::make_unique<char[]>(1 << 20);
        probe[0] = 1;
        if (heapInUse() < before + (1 << 20))
            GTEST_SKIP() << "the heap is not glibc's here (a sanitizer's allocator): its use cannot be measured";
    }
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    constexpr int keywords = 200000;
    QByteArray list;
    for (int i = 0; i < keywords; ++i)
        list += "kw" + QByteArray::number(i) + "x\r\n";
    writeFile(root.filePath("list.txt"), list);
    constexpr AvailableMemory plenty;
    // Every page is named under a number, which the run does not keep: a name without one counts as taken.
    FolderDouble fileSystem;
    fileSystem.pagesInMemory = true;
    fileSystem.keepPages = false;
    fileSystem.seemsTaken = [](const QString& path) { return !path.at(path.size() - 6).isDigit(); }; // before ".html"

    const std::size_t before = heapInUse();
    std::size_t listAlone = 0;
    {
        const KeywordList read = reloadKeywordList(fileSystem, root.path(), nullptr, plenty);
        ASSERT_EQ(read.keywords.size(), keywords);
        listAlone = heapInUse() - before;
    }
    ScriptedRandom random { { 0.5f } };
    RunInputs inputs;
    inputs.memoryAvailable = plenty;
    const RunResult result = runGeneration(inputs, root.path(), fileSystem, random);
    const std::size_t withRun = heapInUse() - before;

    ASSERT_EQ(result.pagesWritten, keywords);
    for (qsizetype i = 0; i < keywords; ++i)
        ASSERT_TRUE(result.outcomes.numbered(i)) << i;
    const double perKeyword = (double(withRun) - double(listAlone)) / keywords;
    EXPECT_LE(perKeyword, 1.25) << "the list takes " << listAlone << " bytes, with the run " << withRun;
}

} // namespace
