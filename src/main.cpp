// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_line/command_line.h"
#include "main_window/background_run.h"
#include "main_window/form1.h"
#include "main_window/qt_message_boxes.h"
#include "page_generation/product.h"
#include "platform/desktop_document_opener.h"
#include "platform/file_system.h"
#include "platform/random_source.h"
#include "platform/termination_signals.h"
#include "working_folder/working_folder_location.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

// Prepares the working folder and shows the window; false, after telling the user why, when the program cannot
// start.
bool start(std::unique_ptr<Form1>& window, const WindowServices& services, QtMessageBoxes& messages)
{
    const WorkingFolderLocation location = defaultWorkingFolder(Product::applicationTitle.toString());
    if (!location.problem.isEmpty()) {
        messages.show({ MessageIcon::Critical, location.problem });
        return false;
    }
    window = std::make_unique<Form1>(services, location.folder);
    messages.setWindow(window.get());
    if (!window->load())
        return false;
    window->move(window->screen()->availableGeometry().center() - window->rect().center());
    window->show();
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (const std::optional<int> status = handleCommandLine(argc, argv))
        return *status;
    QApplication app(argc, argv);
    QApplication::setApplicationName(Product::applicationTitle.toString());
    QApplication::setApplicationVersion(Product::version.toString());
    // Ties the window to its desktop entry, so that the desktop shows the installed icon and name.
    QGuiApplication::setDesktopFileName(Product::applicationId.toString());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/keyword-pages-256.png")));

    LocalFileSystem fileSystem;
    DefaultRandomSource random;
    QtMessageBoxes messages(Product::applicationTitle.toString());
    DesktopDocumentOpener opener;
    std::unique_ptr<Form1> window;
    bool started = false;
    // The window decides what a request to end the program does; before it exists, the program just ends.
    hearTerminationSignals([&window] {
        if (window)
            window->endOnRequest();
        else
            QCoreApplication::exit(1);
    });
    // The start runs inside the event loop, so that a request to end the program ends a box it shows too.
    QTimer::singleShot(0, [&] {
        started = start(window, { fileSystem, random, messages, opener }, messages);
        if (!started)
            QCoreApplication::exit(1);
    });
    const int exitStatus = app.exec();
    const int status = started ? exitStatus : 1;
    if (BackgroundRun::anyGoing()) {
        // A thread that waits in the kernel on a stalled server keeps the process until the server answers: the
        // window goes now.
        window.reset();
        QCoreApplication::processEvents();
    }
    BackgroundRun::exitNowIfAnyGoing(status);
    return status;
}
