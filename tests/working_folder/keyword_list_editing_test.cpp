#include "platform/file_system.h"
#include "platform/working_folder_location.h"
#include "support/default_promotion_host.h"
#include "support/fakes.h"
#include "support/folder_files.h"
#include "support/qt_printers.h"
#include "working_folder/keyword_list_editing.h"
#include "working_folder/startup_preparation.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class KeywordListEditing : public testing::Test {
protected:
    QTemporaryDir root;
    QString folder = root.filePath("ISP");
    QString list = folder + "/list.txt";
    LocalFileSystem fileSystem;
    RecordingMessageBoxes messages;
    RecordingOpener opener;
};

TEST_F(KeywordListEditing, ShowsTheInstructionThenOpensTheList)
{
    SKIP_IN_A_BUILD_FOR_ANOTHER_PROMOTION_HOST();
    prepareWorkingFolder(fileSystem, folder);
    editKeywordList(folder, fileSystem, messages, opener);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0],
        (Message { MessageIcon::Information, "Write all your keywords one word or phrase per line" }));
    EXPECT_EQ(opener.opened, QStringList { list });
    EXPECT_EQ(fileBytes(list), "http://www.kwpages.test\r\n");
}

TEST_F(KeywordListEditing, RecreatesADeletedListEmptyBeforeOpeningIt)
{
    prepareWorkingFolder(fileSystem, folder);
    QFile::remove(list);
    editKeywordList(folder, fileSystem, messages, opener);
    EXPECT_TRUE(QFileInfo(list).isFile());
    EXPECT_EQ(fileBytes(list), "");
    EXPECT_EQ(opener.opened, QStringList { list });
}

TEST_F(KeywordListEditing, NamesTheFileWhenTheDesktopCannotOpenIt)
{
    prepareWorkingFolder(fileSystem, folder);
    opener.failure = "xdg-open found no application that could open it";
    editKeywordList(folder, fileSystem, messages, opener);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1],
        (Message { MessageIcon::Exclamation,
            "The desktop could not open the keyword list: xdg-open found no application that could open it. Open "
                + nativePath(list) + " with a text editor, write one keyword per line and save it." }));
}

TEST_F(KeywordListEditing, SaysSoWhenAMissingListCannotBeMade)
{
    editKeywordList(folder, fileSystem, messages, opener);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].icon, MessageIcon::Exclamation);
    EXPECT_TRUE(messages.shown[1].text.startsWith(
        "The keyword list " + nativePath(list) + " is missing and could not be created"));
    EXPECT_TRUE(opener.opened.isEmpty());
}

} // namespace
