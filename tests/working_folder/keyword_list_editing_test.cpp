// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_system.h"
#include "platform/system_folders.h"
#include "support/default_promotion_host.h"
#include "support/fakes.h"
#include "support/folder_files.h"
#include "support/qt_printers.h"
#include "working_folder/keyword_list_editing.h"
#include "working_folder/startup_preparation.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks what happens when the user asks for the keyword list: openKeywordList makes a missing
// list, hands its path to the opener and reports a failure in a message box. The file system is
// real and works inside a temporary folder, while the recording message boxes and opener stand in
// for the desktop, so nothing is shown or launched. The members initialize in declaration order,
// each path being built from the one before. The folder itself does not exist until a test calls
// prepareWorkingFolder.
class KeywordListEditing : public testing::Test {
protected:
    QTemporaryDir root;
    QString folder = root.filePath("ISP");
    QString list = folder + "/list.txt";
    LocalFileSystem fileSystem;
    RecordingMessageBoxes messages;
    RecordingOpener opener;
};

TEST_F(KeywordListEditing, TheInstructionComesFirstThenTheListIsOpened)
{
    // The bytes expected below hold the default promotion address, so the test means nothing in a
    // build made for another host.
    SKIP_IN_A_BUILD_FOR_ANOTHER_PROMOTION_HOST();
    EXPECT_EQ(writeKeywordsNote(),
        (Message { MessageIcon::Information, "Write all your keywords one word or phrase per line" }));
    prepareWorkingFolder(fileSystem, folder);
    openKeywordList(folder, fileSystem, messages, opener);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(opener.opened, QStringList { list });
    EXPECT_EQ(fileBytes(list), "http://www.kwpages.test\r\n");
}

TEST_F(KeywordListEditing, RecreatesADeletedListEmptyBeforeOpeningIt)
{
    prepareWorkingFolder(fileSystem, folder);
    // The preparation has just written a list with the promotion address, so the empty file
    // expected below proves that a new one was made.
    QFile::remove(list);
    openKeywordList(folder, fileSystem, messages, opener);
    EXPECT_TRUE(QFileInfo(list).isFile());
    EXPECT_EQ(fileBytes(list), "");
    EXPECT_EQ(opener.opened, QStringList { list });
}

TEST_F(KeywordListEditing, NamesTheFileWhenTheDesktopCannotOpenIt)
{
    prepareWorkingFolder(fileSystem, folder);
    const std::pair<OpenFailure, QString> failures[] {
        { { OpenFailure::NoApplication, "xdg-open" },
            "no application is set to open text files (xdg-open found none)" },
        { { OpenFailure::NotStarted, "xdg-open" },
            "the desktop's program for opening documents (xdg-open) could not be started" },
        { { OpenFailure::FileNotFound, "xdg-open" },
            "the desktop's program for opening documents (xdg-open) did not find the file" },
        { { OpenFailure::ToolMissing, "xdg-open" },
            "the desktop's program for opening documents (xdg-open) is missing a tool it needs" },
        { { OpenFailure::EndedAbnormally, "xdg-open" },
            "the desktop's program for opening documents (xdg-open) broke off" },
        { { OpenFailure::Failed, "xdg-open", 7 },
            "the desktop's program for opening documents (xdg-open) failed with status 7" },
        { { OpenFailure::NoApplication, "Windows" }, "no application is set to open text files (Windows found none)" },
    };
    for (const auto& [failure, reason] : failures) {
        messages.shown.clear();
        opener.failure = failure;
        openKeywordList(folder, fileSystem, messages, opener);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0],
            (Message { MessageIcon::Exclamation,
                "The desktop could not open the keyword list: " + reason + ". Open " + nativePath(list)
                    + " with a text editor, write one keyword per line and save it." }));
    }
}

TEST_F(KeywordListEditing, SaysSoWhenAMissingListCannotBeMade)
{
    // Without prepareWorkingFolder the folder ISP is missing, so the list cannot be created in it,
    // and the opener must not be called.
    openKeywordList(folder, fileSystem, messages, opener);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Exclamation);
    EXPECT_TRUE(messages.shown[0].text.startsWith(
        "The keyword list " + nativePath(list) + " is missing and could not be created"));
    EXPECT_TRUE(opener.opened.isEmpty());
}

} // namespace
