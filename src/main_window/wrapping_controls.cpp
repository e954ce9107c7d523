// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/wrapping_controls.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

constexpr int captionMargin = 3;
constexpr int wrapped = Qt::TextWordWrap | Qt::TextShowMnemonic;

} // namespace

// The style draws only the square; the caption is drawn apart from it, as the text option alone
// makes it wrap.
void WrappingCheckBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.rect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, option);

    // With a square 13 pixels wide at x 0, right() is 12, so the caption starts at 12 + 1 + 3 =
    // 16.
    const QRect caption = rect().adjusted(option.rect.right() + 1 + captionMargin, 0, 0, 0);
    painter.drawItemText(
        caption, Qt::AlignLeft | Qt::AlignVCenter | wrapped, palette(), isEnabled(), text(), QPalette::WindowText);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // Measured with the flags the caption is drawn with, or the frame would not fit the
        // wrapped lines.
        focus.rect = style()->itemTextRect(
            fontMetrics(), caption, Qt::AlignLeft | Qt::AlignVCenter | wrapped, isEnabled(), text());
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

bool WrappingCheckBox::hitButton(const QPoint& pos) const
{
    // The base class takes clicks only on the area its style works out for the square and caption.
    return rect().contains(pos);
}

void WrappingButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Left in, the text would be drawn a second time, unwrapped, under the caption below.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect caption = rect().adjusted(captionMargin, captionMargin, -captionMargin, -captionMargin);
    painter.drawItemText(caption, Qt::AlignCenter | wrapped, palette(), isEnabled(), text(), QPalette::ButtonText);
}
