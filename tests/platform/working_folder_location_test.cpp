/*
 * Checks where the working folder is placed and how it is told to the user. workingFolderInHome()
 * gives either a folder or a problem that explains why there is none, and is tried with temporary
 * home folders. defaultWorkingFolder() and folderInWords() depend on the platform, so their
 * expected results differ between Windows and other systems.
 */
#include "platform/working_folder_location.h"
#include "support/folder_files.h"
#include "support/qt_printers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(WorkingFolderLocation, IsTheFolderIspOfTheHomeFolder)
{
    QTemporaryDir home;
    EXPECT_EQ(workingFolderInHome(home.path(), "Keyword Pages").folder, home.path() + "/ISP");
    // A slash at the end of the home folder must not be doubled in the result.
    EXPECT_EQ(workingFolderInHome(home.path() + "/", "Keyword Pages").folder, home.path() + "/ISP");
    EXPECT_TRUE(workingFolderInHome(home.path(), "Keyword Pages").problem.isEmpty());
}

TEST(WorkingFolderLocation, NoHomeFolderIsAReasonNotToStart)
{
    QTemporaryDir root;
    // A path that exists without being a folder, for the last of the cases below.
    writeFile(root.filePath("file"), "");
    const struct {
        QString home;
        QString problem;
    } cases[] = {
        { "", "There is no home folder: HOME is not set." },
        { root.filePath("missing"), "The home folder " + nativePath(root.filePath("missing")) + " does not exist." },
        { root.filePath("file"), "The home folder " + nativePath(root.filePath("file")) + " is not a folder." },
    };
    for (const auto& c : cases) {
        const WorkingFolderLocation location = workingFolderInHome(c.home, "Keyword Pages");
        EXPECT_TRUE(location.folder.isEmpty()) << c.home.toStdString();
        // The reason is a paragraph of its own, followed by an empty line and the sentence that
        // the program cannot start.
        EXPECT_TRUE(location.problem.startsWith(c.problem + "\n\n")) << location.problem.toStdString();
        EXPECT_TRUE(location.problem.endsWith("cannot start without it.")) << location.problem.toStdString();
    }
}

// Only the message that asks for the list names a folder in words; a folder's path stays a path.
TEST(WorkingFolderLocation, WindowsUsersKnowTheirWorkingFolderByName)
{
    const QString folder = defaultWorkingFolder("Keyword Pages").folder;
#ifdef Q_OS_WIN
    EXPECT_EQ(folder, "C:/ISP");
    EXPECT_EQ(folderInWords(nativePath(folder)), "the ISP directory of the C drive");
#else
    // The folder itself is not compared here, as it depends on the home folder of whoever runs the
    // test.
    EXPECT_EQ(folderInWords(nativePath(folder)), nativePath(folder));
#endif
    EXPECT_EQ(folderInWords(nativePath("/srv/pages/ISP")), nativePath("/srv/pages/ISP"));
}

} // namespace
