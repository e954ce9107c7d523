#pragma once

#include <QPlainTextEdit>

// A multi-line box that holds at most a given number of characters, each line break counting as two
// (CR LF, as the text goes into a page). Typing and pasting past the limit are cut off at the limit.
class LimitedTextEdit : public QPlainTextEdit {
public:
    explicit LimitedTextEdit(int maxLength, QWidget* parent = nullptr);

    // The length as it counts against the limit.
    int countedLength() const;

private:
    void cutOverflow(int position, int charsRemoved, int charsAdded);

    int maxLength_;
};
