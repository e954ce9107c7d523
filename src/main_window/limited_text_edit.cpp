// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/limited_text_edit.h"

#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

qsizetype countedLength(QStringView text)
{
    return text.size() + text.count(u'\n');
}

} // namespace

LimitedTextEdit::LimitedTextEdit(int maxLength, QWidget* parent)
    : QPlainTextEdit(parent)
    , maxLength_(maxLength)
{
    // After the change is whole: the positions a change reports count the document's last block separator,
    // which is not text, and on an empty document they reach past its end.
    connect(document(), &QTextDocument::contentsChanged, this, &LimitedTextEdit::cutOverflow);
}

int LimitedTextEdit::countedLength() const
{
    // characterCount() counts each block's separator once plus one for the end; a break counts twice.
    const QTextDocument* doc = document();
    return doc->characterCount() - 1 + (doc->blockCount() - 1);
}

void LimitedTextEdit::cutOverflow()
{
    if (cutting_)
        return;
    // Plain text has a character for each position of the document, a break as "\n".
    const QString text = toPlainText();
    if (::countedLength(text) <= maxLength_) {
        fitting_ = text;
        return;
    }
    // What came in is what differs from the text that fitted: the same start and end, another middle.
    const qsizetype shorter = std::min(text.size(), fitting_.size());
    qsizetype start = 0;
    while (start < shorter && text.at(start) == fitting_.at(start))
        ++start;
    qsizetype end = 0;
    while (end < shorter - start && text.at(text.size() - 1 - end) == fitting_.at(fitting_.size() - 1 - end))
        ++end;
    const QStringView added = QStringView(text).sliced(start, text.size() - start - end);
    const qsizetype room
        = maxLength_ - (::countedLength(QStringView(text).first(start)) + ::countedLength(QStringView(text).last(end)));
    // The longest start of what came in that fits and ends between two characters.
    qsizetype keep = 0;
    qsizetype counted = 0;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, added.toString());
    for (qsizetype next = characters.toNextBoundary(); next > 0; next = characters.toNextBoundary()) {
        counted += ::countedLength(added.sliced(keep, next - keep));
        if (counted > room)
            break;
        keep = next;
    }
    cutting_ = true;
    QTextCursor cursor(document());
    cursor.joinPreviousEditBlock(); // one undo takes back what came in and its cut alike
    cursor.setPosition(int(start + keep));
    cursor.setPosition(int(start + added.size()), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
    cutting_ = false;
    fitting_ = toPlainText();
}
