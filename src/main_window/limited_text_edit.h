// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPlainTextEdit>
#include <QString>

// A multi-line box that holds at most a given number of characters, each line break counting as two
// (CR LF, as the text goes into a page). Whatever puts text into it (typing, paste, drop, an input method, the
// program) is cut to fit at the end of what came in, and never inside a character: not between the halves of
// a surrogate pair, nor inside a character made of several, as a letter with its accent or a flag.
class LimitedTextEdit : public QPlainTextEdit {
public:
    explicit LimitedTextEdit(int maxLength, QWidget* parent = nullptr);

    // The length as it counts against the limit.
    int countedLength() const;

private:
    void cutOverflow();

    int maxLength_;
    QString fitting_; // the text as it was after the last change, which fitted
    bool cutting_ = false;
};
