#include "platform/text_file.h"

#include <QStringDecoder>

#include <optional>

#include <algorithm>
#include <cstring>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// A byte-order mark at the start of a later line is dropped, as the file's own is.
constexpr char16_t byteOrderMark = 0xFEFF;

#ifdef Q_OS_WIN
// The ANSI code page, called directly: Qt's own decoder drops a NUL that ends its input.
QString fromEightBit(QByteArrayView bytes)
{
    QString text;
    // In pieces that an int can count; a piece never ends inside a double-byte character.
    constexpr qsizetype pieceSize = 1 << 28;
    while (!bytes.isEmpty()) {
        qsizetype size = std::min(bytes.size(), pieceSize);
        if (size < bytes.size()) {
            qsizetype lead = 0; // the lead bytes just before the cut, each of which may start a character
            while (lead < size && IsDBCSLeadByte(BYTE(bytes[size - 1 - lead])))
                ++lead;
            size -= lead % 2;
        }
        const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(size), nullptr, 0);
        const qsizetype start = text.size();
        text.resize(start + length);
        MultiByteToWideChar(
            CP_ACP, 0, bytes.data(), int(size), reinterpret_cast<wchar_t*>(text.data() + start), length);
        bytes = bytes.sliced(size);
    }
    return text;
}
#else
QString fromEightBit(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes);
}
#endif

QString fromUtf8Line(QByteArrayView bytes)
{
    // Qt's direct decoder drops one byte-order mark at the start, and costs far less than the general one,
    // which counts on lists of a million lines.
    return QString::fromUtf8(bytes);
}

QString fromUtf16Line(QStringView line)
{
    if (line.startsWith(QChar(byteOrderMark)))
        line = line.sliced(1);
    return line.toString();
}

const char* findChar(const char* from, const char* end, char c)
{
    if (from == end) // an empty text may have no buffer at all, and memchr takes none
        return end;
    const void* found = std::memchr(from, c, size_t(end - from));
    return found ? static_cast<const char*>(found) : end;
}

const QChar* findChar(const QChar* from, const QChar* end, char c)
{
    const qsizetype at = QStringView(from, end).indexOf(QLatin1Char(c));
    return at < 0 ? end : from + at;
}

// Decodes every line of [begin, end) with decode(line) into a list. The next CR and the next LF are each
// found once and looked for again only when passed: one scan each over the whole text, however lines end.
template <typename Char, typename Decode> QStringList splitLines(const Char* begin, const Char* end, Decode decode)
{
    QStringList lines;
    // One allocation for the list instead of a growing one that moves every line it holds each time.
    lines.reserve(std::count(begin, end, Char('\n')) + 1);
    const Char* start = begin;
    const Char* nextCr = findChar(start, end, '\r');
    const Char* nextLf = findChar(start, end, '\n');
    while (start < end) {
        if (nextCr < start)
            nextCr = findChar(start, end, '\r');
        if (nextLf < start)
            nextLf = findChar(start, end, '\n');
        const Char* lineEnd = std::min(nextCr, nextLf);
        lines.append(decode(start, lineEnd));
        if (lineEnd == end)
            break;
        start = lineEnd + 1;
        if (lineEnd == nextCr && start == nextLf)
            ++start;
    }
    return lines;
}

QStringList splitEightBitLines(QByteArrayView bytes, QString (*decode)(QByteArrayView))
{
    const char* begin = bytes.data();
    return splitLines(begin, begin + bytes.size(), [decode](const char* from, const char* to) {
        return decode({ from, to });
    });
}

QStringList splitUtf16Lines(QByteArrayView bytes, QStringConverter::Encoding encoding)
{
    // The file's mark is gone already; a second one is the first line's, dropped below as every line's is. An
    // odd last byte becomes a replacement character rather than vanishing.
    const QString text = QStringDecoder(
        encoding, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom)(bytes);
    return splitLines(text.constData(), text.constData() + text.size(),
        [](const QChar* from, const QChar* to) { return fromUtf16Line(QStringView(from, to)); });
}

QByteArray toSystemEncoding(const QString& text)
{
#ifdef Q_OS_WIN
    return text.toLocal8Bit();
#else
    return text.toUtf8();
#endif
}

#ifdef Q_OS_WIN
// The text in the ANSI code page, or nothing when a character has no place in it. No best fit: "ā" must not
// quietly become "a". The bytes must also read back as the text: a converter may drop a character, such as a
// stray byte-order mark, without calling it lost.
std::optional<QByteArray> toAnsiExactly(QStringView text)
{
    if (text.isEmpty())
        return QByteArray();
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    const int length = int(text.size());
    BOOL lossy = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, length, nullptr, 0, nullptr, &lossy);
    if (size <= 0 || lossy)
        return std::nullopt;
    QByteArray bytes(size, Qt::Uninitialized);
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, length, bytes.data(), size, nullptr, nullptr);
    if (fromEightBit(bytes) != text)
        return std::nullopt;
    return bytes;
}
#endif

} // namespace

DetectedEncoding detectEncoding(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return { TextEncoding::Utf8, 3 };
    if (bytes.startsWith("\xFF\xFE"))
        return { TextEncoding::Utf16LittleEndian, 2 };
    if (bytes.startsWith("\xFE\xFF"))
        return { TextEncoding::Utf16BigEndian, 2 };
    return { bytes.isValidUtf8() ? TextEncoding::Utf8 : TextEncoding::EightBit, 0 };
}

QStringList decodeTextLines(QByteArrayView bytes)
{
    const DetectedEncoding detected = detectEncoding(bytes);
    const QByteArrayView text = bytes.sliced(detected.markLength);
    switch (detected.encoding) {
    case TextEncoding::Utf8:
        return splitEightBitLines(text, fromUtf8Line);
    case TextEncoding::Utf16LittleEndian:
        return splitUtf16Lines(text, QStringConverter::Utf16LE);
    case TextEncoding::Utf16BigEndian:
        return splitUtf16Lines(text, QStringConverter::Utf16BE);
    case TextEncoding::EightBit:
        break;
    }
    return splitEightBitLines(text, fromEightBit);
}

QByteArray toPageEncoding(const QString& text)
{
#ifdef Q_OS_WIN
    if (GetACP() == CP_UTF8) // a Windows set to use UTF-8 for its 8-bit text holds every character
        return text.toUtf8();
    if (std::optional<QByteArray> exact = toAnsiExactly(text))
        return *exact;
    // Character by character: what the code page holds as it is, the rest as references.
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length
            = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QStringView character = QStringView(text).sliced(i, length);
        if (std::optional<QByteArray> exact = toAnsiExactly(character))
            bytes += *exact;
        else
            bytes += "&#" + QByteArray::number(character.toUcs4().value(0, 0xFFFD)) + ';';
        i += length;
    }
    return bytes;
#else
    return text.toUtf8(); // UTF-8 holds every character
#endif
}

QByteArray encodeTextLine(const QString& text)
{
    return toSystemEncoding(text) + "\r\n";
}
