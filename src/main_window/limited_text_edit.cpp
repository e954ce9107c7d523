#include "main_window/limited_text_edit.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

LimitedTextEdit::LimitedTextEdit(int maxLength, QWidget* parent)
    : QPlainTextEdit(parent)
    , maxLength_(maxLength)
{
    connect(document(), &QTextDocument::contentsChange, this, &LimitedTextEdit::cutOverflow);
}

int LimitedTextEdit::countedLength() const
{
    // characterCount() counts each block's separator once plus one for the end; a break counts twice.
    const QTextDocument* doc = document();
    return doc->characterCount() - 1 + (doc->blockCount() - 1);
}

void LimitedTextEdit::cutOverflow(int position, int, int charsAdded)
{
    int overflow = countedLength() - maxLength_;
    if (overflow <= 0 || charsAdded <= 0)
        return;
    // Remove the end of what was just added, counting breaks twice, until the text fits.
    QTextCursor cursor(document());
    const int addedEnd = position + charsAdded;
    int cut = 0;
    while (overflow > 0 && cut < charsAdded) {
        const QChar c = document()->characterAt(addedEnd - 1 - cut);
        overflow -= c == QChar::ParagraphSeparator ? 2 : 1;
        ++cut;
    }
    cursor.setPosition(addedEnd - cut);
    cursor.setPosition(addedEnd, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}
