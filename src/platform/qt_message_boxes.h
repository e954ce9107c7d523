#pragma once

#include "platform/message_boxes.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QMessageBox;

// Real message boxes: modal to the window once it is shown, one OK button, the application's title.
class QtMessageBoxes : public MessageBoxes {
public:
    void setWindow(QWidget* window) { window_ = window; }
    void show(const Message& message) override;

    // The box that show() puts up for a message.
    static std::unique_ptr<QMessageBox> box(const Message& message, QWidget* parent);

private:
    QPointer<QWidget> window_;
};
