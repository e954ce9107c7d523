// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/message_boxes.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QMessageBox;

// Real message boxes: modal to the window once it is shown, one OK button, the title they are given.
class QtMessageBoxes : public MessageBoxes {
public:
    explicit QtMessageBoxes(QString title)
        : title_(std::move(title))
    {
    }

    void setWindow(QWidget* window) { window_ = window; }
    void show(const Message& message) override;

    // The box that show() puts up for a message: a child of parent, or the caller's to delete without one.
    QMessageBox* box(const Message& message, QWidget* parent) const;

private:
    QString title_;
    QPointer<QWidget> window_;
};
