// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_line/command_line.h"
#include "main_window/form1.h"
#include "main_window/qt_message_boxes.h"
#include "main_window/termination.h"
#include "page_generation/product.h"
#include "platform/desktop_document_opener.h"
#include "platform/file_system.h"
#include "platform/random_source.h"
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
bool start(
    std::unique_ptr<Form1>& window, const WindowServices& services, QtMessageBoxes& messages, Termination& termination)
{
    const WorkingFolderLocation location = defaultWorkingFolder(Product::applicationTitle.toString());
    if (!location.problem.isEmpty()) {
        messages.show({ MessageIcon::Critical, location.problem });
        return false;
    }
    window = std::make_unique<Form1>(services, location.folder);
    messages.setWindow(window.get());
    termination.setWindow(window.get());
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
    Termination termination;
    // The start runs inside the event loop, so that a request to end the program ends a box it shows too.
    QTimer::singleShot(0, [&] {
        started = start(window, { fileSystem, random, messages, opener }, messages, termination);
        if (!started)
            QCoreApplication::exit(1);
    });
    const int status = app.exec();
    return termination.end(std::move(window), started ? status : 1);
}
