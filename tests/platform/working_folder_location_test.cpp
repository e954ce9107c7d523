#include "platform/working_folder_location.h"
#include "support/folder_files.h"
#include "support/qt_printers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(WorkingFolderLocation, IsTheFolderIspOfTheHomeFolder)
{
    QTemporaryDir home;
    EXPECT_EQ(workingFolderInHome(home.path()).folder, home.path() + "/ISP");
    EXPECT_EQ(workingFolderInHome(home.path() + "/").folder, home.path() + "/ISP");
    EXPECT_TRUE(workingFolderInHome(home.path()).problem.isEmpty());
}

TEST(WorkingFolderLocation, NoHomeFolderIsAReasonNotToStart)
{
    QTemporaryDir root;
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
        const WorkingFolderLocation location = workingFolderInHome(c.home);
        EXPECT_TRUE(location.folder.isEmpty()) << c.home.toStdString();
        EXPECT_TRUE(location.problem.startsWith(c.problem + "\n\n")) << location.problem.toStdString();
        EXPECT_TRUE(location.problem.endsWith("cannot start without it.")) << location.problem.toStdString();
    }
}

} // namespace
