// SPDX-License-Identifier: GPL-3.0-or-later
// The program's window over a working folder, on the offscreen platform, with the real file system and the
// program's own handling of termination requests, for tests that disturb a run from outside the process. It
// prints "ready" once the folder is prepared, clicks "Make HTML web pages" once (unless --no-run), prints every
// message the window shows followed by a line "--", and then waits, as the program does, until it is asked to
// end. With --watch-progress it also prints the progress dialog's text each time it changes, as a line
// "progress: TEXT", which only a window whose events are handled can do; with --cancel-when FILE it clicks the
// progress dialog's Cancel once FILE exists, and prints "progress: Cancel pressed" once the dialog
// hears the click. With --type NAME TEXT it replaces the text of the field of that object name with TEXT before
// the click, as a user typing would, and prints the field's text after every message, as a line "NAME: TEXT".
//
//   program_fault_driver FOLDER [--no-run] [--watch-progress] [--cancel-when FILE] [--type NAME TEXT]

#include "main_window/form1.h"
#include "main_window/termination.h"
#include "platform/document_opener.h"
#include "platform/file_system.h"
#include "platform/message_boxes.h"
#include "platform/random_source.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

class PrintedMessages : public MessageBoxes {
public:
    void show(const Message& message) override
    {
        std::printf("%s\n--\n", qPrintable(message.text));
        if (typedInto)
            std::printf("%s: %s\n", qPrintable(typedInto->objectName()), qPrintable(typedInto->text()));
        std::fflush(stdout);
    }
    QLineEdit* typedInto = nullptr;
};

class NoOpener : public DocumentOpener {
public:
    void open(const QString&, Failed) override { }
};

// Looks at the progress dialog as often as the window handles its events.
void watchProgress(QWidget* window, bool print, const QString& cancelWhen)
{
    auto* timer = new QTimer(window);
    QObject::connect(
        timer, &QTimer::timeout, window, [window, print, cancelWhen, shown = QString(), cancelled = false]() mutable {
            auto* dialog = window->findChild<QProgressDialog*>(QStringLiteral("RunProgress"));
            if (!dialog || !dialog->isVisible())
                return;
            if (print && dialog->labelText() != shown) {
                shown = dialog->labelText();
                std::printf("progress: %s\n", qPrintable(shown));
                std::fflush(stdout);
            }
            if (!cancelled && !cancelWhen.isEmpty() && QFileInfo::exists(cancelWhen))
                if (auto* cancel = dialog->findChild<QPushButton*>()) {
                    // Only a window whose events are handled gets here to press it.
                    cancel->click();
                    cancelled = true;
                    std::printf("progress: Cancel pressed\n");
                    std::fflush(stdout);
                }
        });
    timer->start(20);
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2)
        return 2;

    LocalFileSystem fileSystem;
    DefaultRandomSource random;
    PrintedMessages messages;
    NoOpener opener;
    Termination termination;
    auto owned = std::make_unique<Form1>(WindowServices { fileSystem, random, messages, opener }, args[1]);
    Form1& window = *owned;
    termination.setWindow(&window);
    if (!window.load())
        return termination.end(std::move(owned), 1);
    window.show();
    if (const qsizetype type = args.indexOf(QStringLiteral("--type")); type > 0 && type + 2 < args.size()) {
        messages.typedInto = window.findChild<QLineEdit*>(args[type + 1]);
        if (!messages.typedInto)
            return 2;
        messages.typedInto->selectAll();
        messages.typedInto->insert(args[type + 2]);
    }
    const qsizetype cancelWhen = args.indexOf(QStringLiteral("--cancel-when"));
    if (args.contains(QStringLiteral("--watch-progress")) || cancelWhen > 0)
        watchProgress(&window, args.contains(QStringLiteral("--watch-progress")),
            cancelWhen > 0 && cancelWhen + 1 < args.size() ? args[cancelWhen + 1] : QString());
    std::printf("ready\n");
    std::fflush(stdout);
    if (!args.contains(QStringLiteral("--no-run")))
        QTimer::singleShot(0, window.findChild<QPushButton*>(QStringLiteral("Command1")), &QPushButton::click);
    const int status = app.exec();
    return termination.end(std::move(owned), status);
}
