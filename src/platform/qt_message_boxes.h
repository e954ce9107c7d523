#pragma once

#include "platform/message_boxes.h"

#include <QPointer>
#include <QWidget>

// Real message boxes: modal to the window once it is shown, one OK button, the application's title.
class QtMessageBoxes : public MessageBoxes {
public:
    void setWindow(QWidget* window) { window_ = window; }
    void show(const Message& message) override;

private:
    QPointer<QWidget> window_;
};
