// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/limited_text_edit.h"
#include "support/qt_printers.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every way text comes into the box, each as a user's one action.
struct Way {
    const char* name;
    // Puts the text in at the box's text cursor. A test sets the cursor first and then expects
    // every way to land there.
    std::function<void(LimitedTextEdit&, const QString&)> put;
};

void type(LimitedTextEdit& box, const QString& text)
{
    // A key press brings a whole character, as a keyboard layout or a compose key gives it.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    // The finder returns -1 once it has passed the last boundary, and that ends the loop.
    for (qsizetype at = 0, next = characters.toNextBoundary(); next > 0;
         at = next, next = characters.toNextBoundary()) {
        // A flag is four UTF-16 units but goes out as one key event, so the box has to take or
        // refuse it whole. Sent unit by unit, its first half could still fit.
        const QString character = text.mid(at, next - at);
        if (character == u'\n')
            QTest::keyClick(&box, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, &box, Qt::Key_A, character, Qt::NoModifier);
    }
}

void paste(LimitedTextEdit& box, const QString& text)
{
    QApplication::clipboard()->setText(text);
    box.paste();
}

void drop(LimitedTextEdit& box, const QString& text)
{
    // The events keep only a pointer to this data, so it has to outlive both of them.
    QMimeData data;
    data.setText(text);
    // cursorRect() is in viewport coordinates, which is why the events go to the viewport. Aiming
    // at the cursor makes the drop land where the other ways insert.
    const QPoint at = box.cursorRect().center();
    // QApplication hands a drop to the widget that accepted the drag enter, so the enter has to be
    // sent first.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box.viewport(), &enter);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box.viewport(), &dropped);
    ASSERT_TRUE(dropped.isAccepted());
}

void commitFromInputMethod(LimitedTextEdit& box, const QString& text)
{
    QInputMethodEvent composing(text, {}); // shown while composed, not yet in the text
    QApplication::sendEvent(&box, &composing);
    // This event has an empty preedit string, so the composed text goes away as the committed text
    // comes in.
    QInputMethodEvent committed;
    committed.setCommitString(text);
    QApplication::sendEvent(&box, &committed);
}

const Way ways[] = {
    { "Typing", type },
    { "Paste", paste },
    { "Drop", drop },
    { "InputMethod", commitFromInputMethod },
    { "Program", [](LimitedTextEdit& box, const QString& text) { box.insertPlainText(text); } },
};

struct Entry {
    const char* name;
    QString text;
    // What the box should hold afterwards under a limit of 150, where a break counts as two and
    // other text by its UTF-16 units. "ab\ncd\n" counts 4 + 2 * 2 = 8, which leaves room for 142
    // x. After 147 letters a flag would reach 151, and one of its two code points would fit at
    // 149, yet the whole flag is left out.
    QString kept;
};

// Defined ahead of the table because statics in one source file are initialized in order and the
// entries copy it.
const QString a149 = QString(149, u'a');
const Entry entries[] = {
    { "Fits", QString(150, u'a'), QString(150, u'a') },
    { "OneTooMany", QString(151, u'b'), QString(150, u'b') },
    { "BreaksCountTwice", "ab\ncd\n" + QString(200, u'x'), "ab\ncd\n" + QString(142, u'x') },
    { "ABreakThatDoesNotFitWhole", a149 + "\n", a149 },
    { "EmojiAtTheLimit", a149 + QStringLiteral("\U0001F600"), a149 },
    { "EmojiThatFits", QString(148, u'a') + QStringLiteral("\U0001F600z"),
        QString(148, u'a') + QStringLiteral("\U0001F600") },
    { "LetterWithItsAccent", a149 + QStringLiteral("e\u0301"), a149 },
    { "Flag", QString(147, u'a') + QStringLiteral("\U0001F1EB\U0001F1F7"), QString(147, u'a') },
};

class IntoTheEmptyBox : public testing::TestWithParam<std::tuple<Way, Entry>> { };

TEST_P(IntoTheEmptyBox, IsCutToTheLimitBetweenCharacters)
{
    const auto& [way, entry] = GetParam();
    LimitedTextEdit box(150);
    box.show();
    way.put(box, entry.text);
    EXPECT_EQ(box.toPlainText(), entry.kept);
    // Not always equal: a refused break leaves 149 and a refused flag 147.
    EXPECT_LE(box.countedLength(), 150);
}

INSTANTIATE_TEST_SUITE_P(Ways, IntoTheEmptyBox, testing::Combine(testing::ValuesIn(ways), testing::ValuesIn(entries)),
    [](const testing::TestParamInfo<std::tuple<Way, Entry>>& info) {
        // GoogleTest wants unique names of letters, digits and underscores, so the name fields
        // must keep to those. Paste with Flag becomes "PasteFlag".
        return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

class IntoTextThatIsThere : public testing::TestWithParam<Way> { };

// The cut falls at the end of what came in, wherever it came in; the text around it stays.
TEST_P(IntoTextThatIsThere, CutsWhatCameInAndKeepsTheRest)
{
    LimitedTextEdit box(150);
    box.show();
    box.setPlainText(QStringLiteral("abc\ndef"));
    QTextCursor cursor = box.textCursor();
    // Between "c" and the break. The text there counts 6 + 2 = 8, so 142 of the 200 y fit.
    cursor.setPosition(3);
    box.setTextCursor(cursor);
    GetParam().put(box, QString(200, u'y'));
    EXPECT_EQ(box.toPlainText(), "abc" + QString(142, u'y') + "\ndef");
    EXPECT_EQ(box.countedLength(), 150);

    // At the limit nothing more comes in, not even a break.
    GetParam().put(box, QStringLiteral("\n"));
    EXPECT_EQ(box.countedLength(), 150);
}

INSTANTIATE_TEST_SUITE_P(Ways, IntoTextThatIsThere, testing::ValuesIn(ways),
    [](const testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });

TEST(LimitedTextEdit, APasteOverASelectionGetsTheRoomItFrees)
{
    LimitedTextEdit box(150);
    box.show();
    box.setPlainText(QString(100, u'a') + QString(40, u'b'));
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(100);
    // Keeping the anchor at 100 selects the 40 b. Replacing them leaves 100 counted, so 50 c fit
    // instead of the 10 that would fit beside them.
    cursor.setPosition(140, QTextCursor::KeepAnchor);
    box.setTextCursor(cursor);
    paste(box, QString(200, u'c'));
    EXPECT_EQ(box.toPlainText(), QString(100, u'a') + QString(50, u'c'));

    box.undo();
    EXPECT_EQ(box.toPlainText(), QString(100, u'a') + QString(40, u'b')) << "one undo takes back the paste and its cut";
}

} // namespace
