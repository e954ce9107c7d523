// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_line/command_line.h"
#include "page_generation/product.h"
#include "support/qt_printers.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

const QString usage = QStringLiteral("Usage: keyword-pages [options]\n");
const QString version = QStringLiteral("Keyword Pages ") + Product::version.toString()
    + QStringLiteral("\nCopyright (C) 2026 Keyword Pages maintainers.\nLicense GPLv3+: GNU GPL version 3 or later "
                     "<https://gnu.org/licenses/gpl.html>.\n"
                     "This is free software: you are free to change and redistribute it.\n"
                     "There is NO WARRANTY, to the extent permitted by law.\n");
const QString qtOptionsAccepted = QStringLiteral("Qt's standard options");
const QString plainArgumentRefused = QStringLiteral(
    "Unexpected argument '%1'. The program takes no file: it reads its keywords from list.txt in its working folder.");
const WorkingFolderLocation annsFolder { QStringLiteral("/home/ann/ISP"), {} };
const QString installedHelp = QStringLiteral("/usr/share/doc/keyword-pages/help/search-engine-optimization.html");

std::optional<CommandLineAnswer> answer(const QStringList& arguments, const WorkingFolderLocation& folder = annsFolder)
{
    return answerCommandLine(
        QStringList { QStringLiteral("/usr/bin/keyword-pages") } + arguments, [&folder] { return folder; },
        [] { return installedHelp; });
}

struct CommandLineCase {
    const char* name;
    QStringList arguments; // after the program's path
    // Otherwise the expected exit status: 0 for help and version, 2 for arguments that are
    // refused.
    int status; // -1: the window starts
    // Only the beginning, as a refusal goes on with the usage after its own message.
    QString textStart;
    bool error = false;
};

class CommandLine : public testing::TestWithParam<CommandLineCase> { };

TEST_P(CommandLine, IsAnsweredOrStartsTheWindow)
{
    const CommandLineCase& c = GetParam();
    const std::optional<CommandLineAnswer> answered = answer(c.arguments);
    // The remaining fields mean nothing for a case that starts the window, so the test ends here.
    if (c.status < 0) {
        EXPECT_FALSE(answered.has_value());
        return;
    }
    // Must be an ASSERT: the lines below read the answer, which would be undefined if there were
    // none.
    ASSERT_TRUE(answered.has_value());
    EXPECT_EQ(answered->status, c.status);
    EXPECT_EQ(answered->error, c.error);
    EXPECT_TRUE(answered->text.startsWith(c.textStart)) << answered->text.toStdString();
    // Refusals carry the usage as well as help does. The version answers have status 0 and no
    // usage, so they skip this block.
    if (c.status != 0 || c.arguments.contains(QStringLiteral("--help"))) {
        // The usage lists the options the program answers, and none of Qt's that it lets through, which it
        // says are accepted.
        EXPECT_TRUE(answered->text.contains(usage)) << answered->text.toStdString();
        EXPECT_TRUE(answered->text.contains(QStringLiteral("-h, --help, -?"))) << answered->text.toStdString();
        EXPECT_TRUE(answered->text.contains(QStringLiteral("-v, --version"))) << answered->text.toStdString();
        // Searched from the usage onwards only, because the message before it may quote the
        // option: QtOptionWithoutItsValue is answered with "Missing value after '-platform'".
        EXPECT_FALSE(answered->text.sliced(answered->text.indexOf(usage)).contains(QStringLiteral("platform")));
        EXPECT_TRUE(answered->text.contains(qtOptionsAccepted)) << answered->text.toStdString();
        EXPECT_TRUE(answered->text.endsWith(u'\n'));
    }
}

// One case a line, as a table reads best.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Arguments, CommandLine,
    testing::Values(CommandLineCase { "None", {}, -1, {} },
        CommandLineCase { "Version", { "--version" }, 0, version },
        CommandLineCase { "VersionShort", { "-v" }, 0, version },
        CommandLineCase { "Help", { "--help" }, 0, usage },
        CommandLineCase { "HelpShort", { "-h" }, 0, usage },
        CommandLineCase { "HelpQuestionMark", { "-?" }, 0, usage },
        CommandLineCase { "UnknownLongOption", { "--frobnicate" }, 2, "keyword-pages: Unknown option 'frobnicate'.\n\n", true },
        CommandLineCase { "UnknownShortOption", { "-x" }, 2, "keyword-pages: Unknown option 'x'.\n\n", true },
        CommandLineCase { "UnknownBeforeHelp", { "--frobnicate", "--help" }, 2, "keyword-pages: Unknown option 'frobnicate'.", true },
        CommandLineCase { "ValueGivenToAnOption", { "--version=2" }, 2, "keyword-pages: Unexpected value after '--version'.", true },
        // A file named on the command line would be ignored: the list is always list.txt in the working folder.
        CommandLineCase { "PlainArgument", { "list.txt" }, 2, "keyword-pages: " + plainArgumentRefused.arg("list.txt") + "\n\n", true },
        CommandLineCase { "PlainArgumentBeforeHelp", { "list.txt", "--help" }, 2, "keyword-pages: " + plainArgumentRefused.arg("list.txt"), true },
        CommandLineCase { "PlainArgumentAfterQtOption", { "-platform", "offscreen", "keywords.txt" }, 2, "keyword-pages: " + plainArgumentRefused.arg("keywords.txt"), true },
        CommandLineCase { "OptionAfterDoubleDash", { "--", "-reverse" }, 2, "keyword-pages: " + plainArgumentRefused.arg("-reverse"), true },
        CommandLineCase { "EmptyArgument", { "" }, 2, "keyword-pages: " + plainArgumentRefused.arg(""), true },
        // Qt's own options are for the application object made afterwards.
        CommandLineCase { "QtPlatform", { "-platform", "offscreen" }, -1, {} },
        CommandLineCase { "QtStyle", { "-style=fusion", "-reverse" }, -1, {} },
        CommandLineCase { "QtOptionsWithTwoDashes", { "--style=fusion", "--reverse", "--platform", "offscreen" }, -1, {} },
        CommandLineCase { "QtStyleAsItsOwnArgument", { "-style", "fusion", "-stylesheet", "shop.qss" }, -1, {} },
        CommandLineCase { "QtOptionThenVersion", { "-platform", "offscreen", "--version" }, 0, version },
        CommandLineCase { "QtOptionWithoutItsValue", { "-platform" }, 2, "keyword-pages: Missing value after '-platform'.", true }),
    [](const testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(CommandLineVersion, IsTheVersionAndTheLicenceInTheWayOfGnuPrograms)
{
    // The table compares only the start of the text; here the whole of it must match, so nothing
    // may follow the licence lines.
    const std::optional<CommandLineAnswer> answered = answer({ QStringLiteral("--version") });
    ASSERT_TRUE(answered.has_value());
    EXPECT_EQ(answered->text, version);
}

struct WorkingFolderCase {
    const char* name;
    WorkingFolderLocation location;
    QString named; // as --help names the working folder
};

class CommandLineHelp : public testing::TestWithParam<WorkingFolderCase> { };

TEST_P(CommandLineHelp, NamesTheWorkingFolder)
{
    const WorkingFolderCase& c = GetParam();
    // One request for help and two refusals, an unknown option and a plain argument: all three
    // print the usage, so all three must name the folder.
    for (const char* asked : { "--help", "--frobnicate", "list.txt" }) {
        const std::optional<CommandLineAnswer> answered = answer({ QString::fromLatin1(asked) }, c.location);
        ASSERT_TRUE(answered.has_value()) << asked;
        // The line breaks at both ends make the whole line count: with /home/ann/ISP expected, a
        // line ending in /home/ann/ISP/pages would not match.
        EXPECT_TRUE(answered->text.contains(
            QStringLiteral("\nIts working folder, which holds list.txt and the pages: ") + c.named + u'\n'))
            << asked << ": " << answered->text.toStdString();
    }
}

// The help on the site may be out of reach (the site's host is fixed in each build); the copy installed with the
// program is not, and the usage names it wherever it shows.
TEST(CommandLineUsage, NamesTheHelpOnThisComputer)
{
    for (const char* asked : { "--help", "--frobnicate", "list.txt" }) {
        const std::optional<CommandLineAnswer> answered = answer({ QString::fromLatin1(asked) });
        ASSERT_TRUE(answered.has_value()) << asked;
        EXPECT_TRUE(answered->text.contains(QStringLiteral("\nThe help, on this computer: ") + installedHelp + u'\n'))
            << asked << ": " << answered->text.toStdString();
    }
}

// The help lies where the packages put it, found from the program's own folder.
TEST(CommandLineUsage, FindsTheInstalledHelpFromTheProgramsFolder)
{
    const QString page = installedHelpPage();
    EXPECT_TRUE(page.endsWith(QDir::toNativeSeparators(QStringLiteral("help/search-engine-optimization.html"))))
        << page.toStdString();
    EXPECT_TRUE(QDir::isAbsolutePath(page)) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral(".."))) << page.toStdString();
}

// The expected names go through toNativeSeparators, so C:/ISP is expected as C:\ISP on Windows and
// unchanged elsewhere. The last case has a problem and no folder, and expects a general
// description in place of a path.
INSTANTIATE_TEST_SUITE_P(Locations, CommandLineHelp,
    testing::Values(WorkingFolderCase { "InTheHomeFolder", annsFolder, QDir::toNativeSeparators(annsFolder.folder) },
        WorkingFolderCase { "FixedForEveryUser", { QStringLiteral("C:/ISP"), {} }, QDir::toNativeSeparators("C:/ISP") },
        // Without a home folder it can use, the program would not start; help says where the folder belongs.
        WorkingFolderCase { "WithoutAHomeFolder", { {}, QStringLiteral("There is no home folder: HOME is not set.") },
            QStringLiteral("the folder ISP in your home folder (~/ISP)") }),
    [](const testing::TestParamInfo<WorkingFolderCase>& info) { return std::string(info.param.name); });

// Where the working folder is, is asked only when the answer names it: a start of the window asks nothing yet.
TEST(CommandLineHelp, AsksForTheWorkingFolderOnlyToNameIt)
{
    int asked = 0;
    int helpAsked = 0;
    const auto folder = [&asked] {
        ++asked;
        return annsFolder;
    };
    const auto help = [&helpAsked] {
        ++helpAsked;
        return installedHelp;
    };
    const QString program = QStringLiteral("keyword-pages");
    EXPECT_FALSE(answerCommandLine({ program }, folder, help).has_value());
    EXPECT_TRUE(answerCommandLine({ program, QStringLiteral("--version") }, folder, help).has_value());
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(helpAsked, 0);
    EXPECT_TRUE(answerCommandLine({ program, QStringLiteral("--help") }, folder, help).has_value());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(helpAsked, 1);
}

} // namespace
