#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the program answers on its command line instead of starting its window.
struct CommandLineAnswer {
    int status = 0; // the program's exit status: 0 for --help and --version, 2 for a command line it refuses
    QString text;
    bool error = false; // for standard error rather than standard output
};

// The answer to --help, --version or an option the program does not know; nothing when the window is to
// start. arguments are the program's, its path first. Qt's own options (-platform, -style ...) are let
// through for the application object, which is made only afterwards: answering needs no display.
std::optional<CommandLineAnswer> answerCommandLine(const QStringList& arguments);

// Answers the command line as answerCommandLine does, through the system's way of showing it, and gives the
// exit status; nothing when the window is to start.
std::optional<int> handleCommandLine(int argc, char* argv[]);
