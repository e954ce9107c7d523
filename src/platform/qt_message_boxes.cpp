/*
 * Shows a message in a modal box and returns once the user has closed it. The window set
 * beforehand becomes the box's parent only while it exists and is visible.
 */
#include "platform/qt_message_boxes.h"

#include "page_generation/product.h"

#include <QMessageBox>

namespace {

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void QtMessageBoxes::show(const Message& message)
{
    // Before the window is first shown (a failed start) the box stands alone.
    QWidget* parent = window_ && window_->isVisible() ? window_.data() : nullptr;
    QMessageBox box(boxIcon(message.icon), Product::applicationTitle.toString(), message.text, QMessageBox::Ok, parent);
    // With a parent, only that window and those it belongs to are blocked; without one, the whole
    // application is.
    box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    // Runs an event loop of its own, so timers and other events are still handled while show()
    // waits.
    box.exec();
}
