// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

enum class MessageIcon { Information, Critical, Exclamation };

struct Message {
    MessageIcon icon;
    QString text;
    QString details = {}; // longer text the user can open below the message and copy; none when empty

    friend bool operator==(const Message&, const Message&) = default;
};

// Modal message boxes with one OK button and the application's title as caption.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Returns when the user has closed the box.
    virtual void show(const Message& message) = 0;
};
