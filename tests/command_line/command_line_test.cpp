#include "command_line/command_line.h"
#include "page_generation/product.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

const QString usage = QStringLiteral("Usage: keyword-pages [options]\n");
const QString version = QStringLiteral("Keyword Pages ") + Product::version.toString() + u'\n';

struct CommandLineCase {
    const char* name;
    QStringList arguments; // after the program's path
    int status; // -1: the window starts
    QString textStart;
    bool error = false;
};

class CommandLine : public testing::TestWithParam<CommandLineCase> { };

TEST_P(CommandLine, IsAnsweredOrStartsTheWindow)
{
    const CommandLineCase& c = GetParam();
    const std::optional<CommandLineAnswer> answer
        = answerCommandLine(QStringList { QStringLiteral("/usr/bin/keyword-pages") } + c.arguments);
    if (c.status < 0) {
        EXPECT_FALSE(answer.has_value());
        return;
    }
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, c.status);
    EXPECT_EQ(answer->error, c.error);
    EXPECT_TRUE(answer->text.startsWith(c.textStart)) << answer->text.toStdString();
    if (c.status != 0 || c.arguments.contains(QStringLiteral("--help"))) {
        // The usage lists the options the program answers, and none of Qt's that it lets through.
        EXPECT_TRUE(answer->text.contains(usage)) << answer->text.toStdString();
        EXPECT_TRUE(answer->text.contains(QStringLiteral("-h, --help, -?"))) << answer->text.toStdString();
        EXPECT_TRUE(answer->text.contains(QStringLiteral("-v, --version"))) << answer->text.toStdString();
        EXPECT_FALSE(answer->text.sliced(answer->text.indexOf(usage)).contains(QStringLiteral("platform")));
        EXPECT_TRUE(answer->text.endsWith(u'\n'));
    }
}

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
        // Qt's own options are for the application object made afterwards.
        CommandLineCase { "QtPlatform", { "-platform", "offscreen" }, -1, {} },
        CommandLineCase { "QtStyle", { "-style=fusion", "-reverse" }, -1, {} },
        CommandLineCase { "QtOptionThenVersion", { "-platform", "offscreen", "--version" }, 0, version },
        CommandLineCase { "QtOptionWithoutItsValue", { "-platform" }, 2, "keyword-pages: Missing value after '-platform'.", true }),
    [](const testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

} // namespace
