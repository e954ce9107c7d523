// The program's window over a working folder, on the offscreen platform, with the real file system and the
// program's own handling of termination requests, for tests that disturb a run from outside the process. It
// prints "ready" once the folder is prepared, clicks "Make HTML web pages" once (unless --no-run), prints every
// message the window shows followed by a line "--", and then waits, as the program does, until it is asked to
// end.
//
//   program_fault_driver FOLDER [--no-run]

#include "main_window/form1.h"
#include "page_generation/message_boxes.h"
#include "platform/document_opener.h"
#include "platform/file_system.h"
#include "platform/random_source.h"
#include "platform/termination_requests.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {

class PrintedMessages : public MessageBoxes {
public:
    void show(const Message& message) override
    {
        std::printf("%s\n--\n", qPrintable(message.text));
        std::fflush(stdout);
    }
};

class NoOpener : public DocumentOpener {
public:
    void open(const QString&, Failed) override { }
};

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    handleTerminationRequests();
    const QStringList args = QApplication::arguments();
    if (args.size() < 2)
        return 2;

    LocalFileSystem fileSystem;
    DefaultRandomSource random;
    PrintedMessages messages;
    NoOpener opener;
    Form1 window({ fileSystem, random, messages, opener }, args[1]);
    if (!window.load())
        return 1;
    window.show();
    std::printf("ready\n");
    std::fflush(stdout);
    if (!args.contains(QStringLiteral("--no-run")))
        QTimer::singleShot(0, window.findChild<QPushButton*>(QStringLiteral("Command1")), &QPushButton::click);
    return app.exec();
}
