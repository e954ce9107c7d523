// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "working_folder/working_folder_location.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the program answers on its command line instead of starting its window.
struct CommandLineAnswer {
    int status = 0; // the program's exit status: 0 for --help and --version, 2 for a command line it refuses
    QString text;
    bool error = false; // for standard error rather than standard output
};

// The answer to --help, --version, an option the program does not know or an argument that is no option; nothing
// when the window is to start. arguments are the program's, its path first. Qt's own options (-platform, -style
// ...) are let through for the application object, which is made only afterwards: answering needs no display.
// workingFolder tells where the program keeps its list and pages, and helpPage where the help installed with it
// lies, for the usage; each is asked only for an answer that shows the usage.
std::optional<CommandLineAnswer> answerCommandLine(const QStringList& arguments,
    const std::function<WorkingFolderLocation()>& workingFolder, const std::function<QString()>& helpPage);

// The help page installed with the program, as the system writes its path, found from where the program lies.
QString installedHelpPage();

// The one line the program says, and its exit status, when its window can have no display (started over SSH
// without X forwarding, say), instead of letting Qt end it with a core dump.
inline constexpr int noDisplayStatus = 1;
QString noDisplayText();

// Answers the command line as answerCommandLine does, through the system's way of showing it, and gives the
// exit status; then, for a window that can have no display, says so and gives noDisplayStatus. Nothing when the
// window is to start.
std::optional<int> handleCommandLine(int argc, char* argv[]);
