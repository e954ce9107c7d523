// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/qt_message_boxes.h"

#include <QMessageBox>
#include <QPointer>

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

QMessageBox* QtMessageBoxes::box(const Message& message, QWidget* parent) const
{
    auto* box = new QMessageBox(boxIcon(message.icon), title_, message.text, QMessageBox::Ok, parent);
    box->setDetailedText(message.details);
    // Its text can be selected and copied too, as a native box's can on Windows: it may name keywords or a path.
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    return box;
}

void QtMessageBoxes::show(const Message& message)
{
    // Before the window is first shown (a failed start) the box stands alone.
    const QPointer<QMessageBox> shown = box(message, window_ && window_->isVisible() ? window_.data() : nullptr);
    shown->exec();
    delete shown.data(); // unless the window went while it was open, and took its box with it
}
