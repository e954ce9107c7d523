/*
 * Converts the text in one go when the encoding holds all of it, and only otherwise goes through
 * it character by character.
 */
#include "page_generation/page_encoding.h"

#include "platform/eight_bit_text.h"

#include <QList>

#include <optional>

QByteArray toPageEncoding(const QString& text)
{
    if (std::optional<QByteArray> exact = textToPageBytes(text))
        return *exact;
    // Character by character: what the encoding holds as it is, the rest as references.
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair counts as one character, so U+1F600 gives the single reference
        // &#128512; and the loop steps over both halves.
        const qsizetype length
            = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QStringView character = QStringView(text).sliced(i, length);
        if (std::optional<QByteArray> exact = textToPageBytes(character))
            bytes += *exact;
        else
            bytes += "&#" + QByteArray::number(character.toUcs4().value(0, 0xFFFD)) + ';';
        i += length;
    }
    return bytes;
}
