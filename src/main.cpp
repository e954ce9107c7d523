#include "main_window/form1.h"
#include "main_window/qt_message_boxes.h"
#include "page_generation/product.h"
#include "platform/desktop_document_opener.h"
#include "platform/file_system.h"
#include "platform/random_source.h"
#include "platform/termination_requests.h"
#include "platform/working_folder_location.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(Product::applicationTitle.toString());
    QApplication::setApplicationVersion(Product::version.toString());
    // Ties the window to its desktop entry, so that the desktop shows the installed icon and name.
    QGuiApplication::setDesktopFileName(Product::applicationId.toString());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/keyword-pages-256.png")));
    handleTerminationRequests();

    LocalFileSystem fileSystem;
    DefaultRandomSource random;
    QtMessageBoxes messages(Product::applicationTitle.toString());
    DesktopDocumentOpener opener;
    const WorkingFolderLocation location = defaultWorkingFolder(Product::applicationTitle.toString());
    if (!location.problem.isEmpty()) {
        messages.show({ MessageIcon::Critical, location.problem });
        return 1;
    }
    Form1 window({ fileSystem, random, messages, opener }, location.folder);
    messages.setWindow(&window);
    if (!window.load())
        return 1;

    window.move(window.screen()->availableGeometry().center() - window.rect().center());
    window.show();
    return app.exec();
}
