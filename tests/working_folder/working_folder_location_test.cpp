// SPDX-License-Identifier: GPL-3.0-or-later
#include "working_folder/working_folder_location.h"

#include "page_generation/closing_message.h"
#include "page_generation/keyword_list.h"
#include "platform/system_folders.h"
#include "support/folder_files.h"
#include "support/qt_printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Checks how workingFolderInHome turns the bytes of a home folder's name into the path of its ISP
// folder, or into a reason not to start. A result carries either a folder or a problem, and the
// tests check that the other one is empty. A slash at the end of the home folder's name must not
// be doubled in the path. Outside Windows, a table of cases runs the same check on names that are
// not UTF-8, and the last test covers how a folder is put into words.
TEST(WorkingFolderLocation, IsTheFolderIspOfTheHomeFolder)
{
    QTemporaryDir home;
    const QByteArray name = QFile::encodeName(home.path());
    EXPECT_EQ(workingFolderInHome(name, "Keyword Pages").folder, home.path() + "/ISP");
    EXPECT_EQ(workingFolderInHome(name + "/", "Keyword Pages").folder, home.path() + "/ISP");
    EXPECT_TRUE(workingFolderInHome(name, "Keyword Pages").problem.isEmpty());
}

TEST(WorkingFolderLocation, NoHomeFolderIsAReasonNotToStart)
{
    QTemporaryDir root;
    writeFile(root.filePath("file"), "");
    const struct {
        QString home;
        QString problem;
    } cases[] = {
        { "",
            "There is no home folder: the session that started the program names none (its HOME variable is empty or "
            "not set)." },
        { root.filePath("missing"), "The home folder " + nativePath(root.filePath("missing")) + " does not exist." },
        { root.filePath("file"), "The home folder " + nativePath(root.filePath("file")) + " is not a folder." },
    };
    for (const auto& c : cases) {
        const WorkingFolderLocation location = workingFolderInHome(QFile::encodeName(c.home), "Keyword Pages");
        EXPECT_TRUE(location.folder.isEmpty()) << c.home.toStdString();
        EXPECT_TRUE(location.problem.startsWith(c.problem + "\n\n")) << location.problem.toStdString();
        EXPECT_TRUE(location.problem.endsWith("cannot start without it.")) << location.problem.toStdString();
    }
}

#ifndef Q_OS_WIN
// A name on Linux is bytes, which need not be UTF-8, and HOME holds them as they are. Qt names files in UTF-8: a
// home folder whose name is not cannot be used, and the message names it by its bytes.
enum class HomeEntry { Nothing, Folder, File, LinkToNothing };

const QString cannotStart = "\n\nKeyword Pages keeps its pages and its keyword list in the folder ISP of your home "
                            "folder, and cannot start without it.";
const QString doesNotExist = " does not exist." + cannotStart;
const QString isNotAFolder = " is not a folder." + cannotStart;
const QString isNotUtf8 = " has a name whose letters Keyword Pages cannot read, as they are written in an older way "
                          "than the system's (each \\xNN stands for a letter it could not read; the name is not "
                          "UTF-8)."
    + cannotStart
    + "\n\nRename the folder in a file manager, typing its name again, or start Keyword Pages with another home "
      "folder (HOME set to it).";

// One row of the table. The leaf is a QByteArray because a QString could not carry bytes such as
// \xE9 unchanged; shownLeaf is the readable form expected for it.
struct HomeCase {
    const char* name;
    QByteArray leaf; // the home folder's name, in a temporary folder
    HomeEntry entry; // what stands there
    QString shownLeaf; // the name as the folder or the message gives it
    QString problem; // what the message says after "The home folder PATH", or empty where the folder is used
};

// GoogleTest finds this by the argument's type and prints the short name in place of the raw
// contents of the struct.
void PrintTo(const HomeCase& home, std::ostream* os)
{
    *os << home.name;
}

// Puts the entry of one row on disk before the test and removes it afterwards. It calls the system
// directly with bytes, since Qt's file functions take a QString and could not make these names.
class HomeNamedInBytes : public testing::TestWithParam<HomeCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        // The leaf is appended after encoding, so its bytes reach the disk as the row gives them.
        home_ = QFile::encodeName(root_.path()) + '/' + GetParam().leaf;
        switch (GetParam().entry) {
        case HomeEntry::Nothing:
            break;
        case HomeEntry::Folder:
            ASSERT_EQ(::mkdir(home_.constData(), 0700), 0);
            break;
        case HomeEntry::File: {
            // Creating the file is enough; its contents play no part.
            const int file = ::open(home_.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
            ASSERT_GE(file, 0);
            ::close(file);
            break;
        }
        case HomeEntry::LinkToNothing:
            // The target is relative and nothing of that name is made, so the link exists but
            // leads nowhere.
            ASSERT_EQ(::symlink("gone", home_.constData()), 0);
            break;
        }
    }

    // QTemporaryDir goes through QString, and cannot remove a name that is not UTF-8.
    void TearDown() override
    {
        ::rmdir(home_.constData());
        ::unlink(home_.constData());
    }

    QTemporaryDir root_;
    // Kept for TearDown, which tries rmdir and then unlink: one fits a folder, the other a file or
    // a link, and the call that does not fit merely fails.
    QByteArray home_;
};

TEST_P(HomeNamedInBytes, IsUsedByItsOwnNameOrRefusedSayingWhy)
{
    const WorkingFolderLocation location = workingFolderInHome(home_, "Keyword Pages");
    // The same readable path serves both outcomes: the folder that is used, or the name in the
    // message.
    const QString shownHome = root_.path() + '/' + GetParam().shownLeaf;
    if (GetParam().problem.isEmpty()) {
        EXPECT_EQ(location.folder, shownHome + "/ISP");
        // Encoding the result must give back the original bytes, or the program would work in a
        // different folder from the one HOME names.
        EXPECT_EQ(QFile::encodeName(location.folder), home_ + "/ISP");
        EXPECT_EQ(location.problem, "");
    } else {
        EXPECT_EQ(location.folder, "");
        EXPECT_EQ(location.problem, "The home folder " + shownHome + GetParam().problem);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HomeNamedInBytes,
    testing::Values(HomeCase { "Utf8WithAccents", "lat\xC3\xA9x \xE2\x82\xAC", HomeEntry::Folder, "latéx €", "" },
        HomeCase { "Utf8Missing", "lat\xC3\xA9x", HomeEntry::Nothing, "latéx", doesNotExist },
        HomeCase { "Latin1Folder", "lat\xE9x", HomeEntry::Folder, "lat\\xE9x", isNotUtf8 },
        HomeCase { "Latin1Missing", "lat\xE9x", HomeEntry::Nothing, "lat\\xE9x", doesNotExist },
        HomeCase { "Latin1File", "lat\xE9x", HomeEntry::File, "lat\\xE9x", isNotAFolder },
        HomeCase { "Latin1LinkToNothing", "lat\xE9x", HomeEntry::LinkToNothing, "lat\\xE9x", isNotAFolder },
        HomeCase { "BytesNeverInUtf8", "\xFF\xFE", HomeEntry::Folder, "\\xFF\\xFE", isNotUtf8 },
        HomeCase { "OverlongSlash", "a\xC0\xAF", HomeEntry::Folder, "a\\xC0\\xAF", isNotUtf8 },
        HomeCase { "SurrogateHalf", "\xED\xA0\x80", HomeEntry::Folder, "\\xED\\xA0\\x80", isNotUtf8 },
        HomeCase { "CharacterCutShort", "caf\xC3", HomeEntry::Folder, "caf\\xC3", isNotUtf8 },
        HomeCase { "StrayByteAmongUtf8", "caf\xC3\xA9-\xE9t\xC3\xA9", HomeEntry::Folder, "café-\\xE9té", isNotUtf8 },
        HomeCase { "ControlByteBesideStray", "a\x01\xE9", HomeEntry::Folder, "a\\x01\\xE9", isNotUtf8 },
        // A sign that does not show, or that turns the text around, is shown by its bytes as a control byte is.
        HomeCase {
            "InvisibleSignBesideStray", "a\xE2\x80\x8B\xE9", HomeEntry::Folder, "a\\xE2\\x80\\x8B\\xE9", isNotUtf8 },
        HomeCase { "DirectionOverrideBesideStray", "a\xE2\x80\xAE\xE9", HomeEntry::Folder, "a\\xE2\\x80\\xAE\\xE9",
            isNotUtf8 },
        HomeCase { "JoinerBesideStray", "a\xE2\x80\x8D\xE9", HomeEntry::Folder, "a\u200D\\xE9", isNotUtf8 }),
    [](const testing::TestParamInfo<HomeCase>& info) { return info.param.name; });
#endif

// Only the message that asks for the list names a folder in words; a folder's path stays a path.
TEST(WorkingFolderLocation, WindowsUsersKnowTheirWorkingFolderByName)
{
    // The folder depends on the platform: Windows has a fixed one, which alone is expected to be
    // put into words.
    const QString folder = defaultWorkingFolder("Keyword Pages").folder;
#ifdef Q_OS_WIN
    EXPECT_EQ(folder, "C:/ISP");
    EXPECT_EQ(folderInWords(nativePath(folder)), "the ISP directory of the C drive");
#else
    EXPECT_EQ(folderInWords(nativePath(folder)), nativePath(folder));
#endif
    // A path that merely ends in ISP must come back unchanged on every platform.
    EXPECT_EQ(folderInWords(nativePath("/srv/pages/ISP")), nativePath("/srv/pages/ISP"));
}

} // namespace
