// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_line/command_line.h"

#include "page_generation/product.h"
#include "platform/command_line_output.h"
#include "platform/display.h"
#include "platform/system_folders.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

namespace {

// The options that Qt's application objects take from the command line themselves, those with a value first.
const QStringList qtOptionsWithValue { QStringLiteral("platform"), QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"), QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"),
    QStringLiteral("qwindowtitle"), QStringLiteral("qwindowicon"), QStringLiteral("geometry"), QStringLiteral("title"),
    QStringLiteral("icon"), QStringLiteral("display"), QStringLiteral("name"), QStringLiteral("visual"),
    QStringLiteral("ncols"), QStringLiteral("session"), QStringLiteral("style"), QStringLiteral("stylesheet"),
    QStringLiteral("qmljsdebugger") };
// These take no value, so the word after one is read on its own: "-style fusion" uses fusion up,
// while "-reverse list.txt" leaves list.txt as a plain argument, which is refused.
const QStringList qtSwitches { QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("testability"),
    QStringLiteral("nograb"), QStringLiteral("dograb"), QStringLiteral("cmap"), QStringLiteral("sync") };

// The working folder as the usage names it; where there is no home folder to name, where it belongs.
QString workingFolderNamed(const WorkingFolderLocation& location)
{
    return location.problem.isEmpty() ? nativePath(location.folder)
                                      : QStringLiteral("the folder ISP in your home folder (~/ISP)");
}

} // namespace

// The checks run in a fixed order and the first that applies answers: a parse error, a plain
// argument, help, version. So "--help extra" is refused with status 2 rather than answered with
// the help.
std::optional<CommandLineAnswer> answerCommandLine(const QStringList& arguments,
    const std::function<WorkingFolderLocation()>& workingFolder, const std::function<QString()>& helpPage)
{
    // Only parse() is used on it, which reports a failure to the caller. process() would print and
    // exit by itself, and needs an application object.
    QCommandLineParser parser;
    // Qt's own options are single words after one dash: "-platform" is not "-p -l -a ...".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(
        { QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?") }, QStringLiteral("Displays this help."));
    const QCommandLineOption version(
        { QStringLiteral("v"), QStringLiteral("version") }, QStringLiteral("Displays the version."));
    parser.addOption(help);
    parser.addOption(version);
    // Registered only so that parse() accepts them; their values are never read here. One given
    // last without its value still fails to parse and is refused.
    for (const QString& name : qtOptionsWithValue) {
        QCommandLineOption option(name, QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const QString& name : qtSwitches) {
        QCommandLineOption option(name);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    // The path is cut to its last part: "/usr/bin/abc" gives "abc". An empty argument list, which
    // argc 0 gives, falls back to a fixed name.
    const QString programName
        = arguments.isEmpty() ? QStringLiteral("keyword-pages") : QFileInfo(arguments.first()).fileName();
    // Captures the parser and both functions by reference, so it has to be called before this
    // function returns, and after the options are added, as helpText() lists those it finds then.
    const auto usage = [&] {
        parser.setApplicationDescription(
            QStringLiteral("Writes one HTML page per keyword of list.txt in its working folder, from the fields of "
                           "its window.\nIts working folder, which holds list.txt and the pages: ")
            + workingFolderNamed(workingFolder()) + QStringLiteral("\nThe help, on this computer: ") + helpPage());
        // Without an application object Qt cannot know the program's name for the usage line.
        QString text = parser.helpText();
        text.replace(QStringLiteral("<executable_name>"), programName);
        return text
            + QStringLiteral("\nQt's standard options, such as -style fusion or -reverse, are accepted as well:\n"
                             "the window starts with them.\n");
    };
    const auto refused = [&](const QString& why) {
        return CommandLineAnswer { 2, programName + QStringLiteral(": ") + why + QStringLiteral("\n\n") + usage(),
            true };
    };

    if (!parser.parse(arguments))
        return refused(parser.errorText());
    // Also catches whatever follows "--", which the parser takes as plain arguments. Only the
    // first one is named in the message.
    if (const QStringList plain = parser.positionalArguments(); !plain.isEmpty())
        return refused(QStringLiteral("Unexpected argument '%1'. The program takes no file: it reads its keywords "
                                      "from list.txt in its working folder.")
                           .arg(plain.first()));
    // Tested before the version, so a command line with both gets the help.
    if (parser.isSet(help))
        return CommandLineAnswer { 0, usage(), false };
    if (parser.isSet(version))
        return CommandLineAnswer { 0,
            Product::applicationTitle.toString() + u' ' + Product::version.toString() + u'\n'
                + Product::copyrightLine.toString() + u'\n' + Product::licenseLines.toString() + u'\n',
            false };
    return std::nullopt;
}

QString installedHelpPage()
{
    // Without a known program folder the page keeps its relative path. Otherwise cleanPath folds
    // the joined path as text: "/a/bin/../doc" becomes "/a/doc".
    const QString folder = programFolder();
    const QString page = Product::helpFromProgram.toString();
    return nativePath(folder.isEmpty() ? page : QDir::cleanPath(folder + u'/' + page));
}

std::optional<int> handleCommandLine(int argc, char* argv[])
{
    // Collected by hand, since QCoreApplication::arguments() needs the application object, which
    // main makes only after this returns nothing.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // The folder is looked up with the same title as when the window starts, so the usage names
    // the folder the window would use.
    const std::optional<CommandLineAnswer> answer = answerCommandLine(
        arguments, [] { return defaultWorkingFolder(Product::applicationTitle.toString()); }, installedHelpPage);
    // Answered before the display is looked for, so --help and --version work where no window
    // could open.
    if (answer) {
        showCommandLineText(Product::applicationTitle.toString(), answer->text, answer->error);
        return answer->status;
    }
    if (!displayCanBeHad(arguments)) {
        showCommandLineText(Product::applicationTitle.toString(), noDisplayText(), true);
        return noDisplayStatus;
    }
    return std::nullopt;
}

QString noDisplayText()
{
    return QStringLiteral("%1 needs the display of a desktop session for its window, and there is none here: start it "
                          "from the desktop, or over SSH with X forwarding (ssh -X).\n")
        .arg(Product::applicationTitle.toString());
}
