// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/text_lines.h"

#include "platform/eight_bit_text.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {

enum class TextEncoding { Utf8, Utf16LittleEndian, Utf16BigEndian, EightBit };

// A byte-order mark at the start of a later line is dropped, as the file's own is.
constexpr char16_t byteOrderMark = 0xFEFF;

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

void appendBreak(QByteArray& text)
{
    text.append('\n');
}

void appendBreak(QString& text)
{
    text.append(u'\n');
}

// The encoding that a byte-order mark names, and the mark's length.
struct MarkedEncoding {
    TextEncoding encoding;
    qsizetype length;
};

std::optional<MarkedEncoding> markOf(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return MarkedEncoding { TextEncoding::Utf8, 3 };
    if (bytes.startsWith("\xFF\xFE"))
        return MarkedEncoding { TextEncoding::Utf16LittleEndian, 2 };
    if (bytes.startsWith("\xFE\xFF"))
        return MarkedEncoding { TextEncoding::Utf16BigEndian, 2 };
    return std::nullopt;
}

bool isUtf16(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf16LittleEndian || encoding == TextEncoding::Utf16BigEndian;
}

// A place marked every few lines, and after every long stretch of text, so that any line is found by going
// through a few short lines only.
constexpr qsizetype linesPerMark = 64;
constexpr qsizetype unitsPerMark = 1 << 16;

} // namespace

struct TextLines::Storage {
    struct Mark {
        qsizetype line;
        qsizetype offset;
    };

    TextEncoding encoding = TextEncoding::Utf8;
    QByteArray bytes; // UTF-8 and 8-bit files
    QString units; // UTF-16 files, in this machine's byte order
    std::vector<Mark> marks { { 0, 0 } };
    qsizetype lines = 0;

    // The break that ends the line going on at from.
    qsizetype breakAfter(qsizetype from) const
    {
        if (isUtf16(encoding))
            return findChar(units.constData() + from, units.constData() + units.size(), '\n') - units.constData();
        return findChar(bytes.constData() + from, bytes.constData() + bytes.size(), '\n') - bytes.constData();
    }
};

TextLines::TextLines()
{
    static const std::shared_ptr<const Storage> empty = std::make_shared<const Storage>();
    storage_ = empty;
}

qsizetype TextLines::size() const
{
    return storage_->lines;
}

TextLines::Span TextLines::span(qsizetype line) const
{
    const std::vector<Storage::Mark>& marks = storage_->marks;
    const auto mark = std::prev(std::upper_bound(
        marks.begin(), marks.end(), line, [](qsizetype l, const Storage::Mark& m) { return l < m.line; }));
    qsizetype begin = mark->offset;
    for (qsizetype l = mark->line; l < line; ++l)
        begin = storage_->breakAfter(begin) + 1;
    return { begin, storage_->breakAfter(begin) };
}

TextLines::Span TextLines::next(Span line) const
{
    return { line.end + 1, storage_->breakAfter(line.end + 1) };
}

QString TextLines::text(Span line) const
{
    const Storage& s = *storage_;
    switch (s.encoding) {
    case TextEncoding::Utf8:
        // Qt's direct decoder drops one byte-order mark at the start, and costs far less than the general one,
        // which counts on lists of a million lines.
        return QString::fromUtf8(s.bytes.constData() + line.begin, line.size());
    case TextEncoding::EightBit:
        return eightBitToText(QByteArrayView(s.bytes.constData() + line.begin, line.size()));
    case TextEncoding::Utf16LittleEndian:
    case TextEncoding::Utf16BigEndian:
        break;
    }
    return fromUtf16Line(QStringView(s.units).sliced(line.begin, line.size()));
}

QString TextLines::textStart(Span line, qsizetype length, bool& more) const
{
    // Enough code units for one more UTF-16 unit than wanted, a mark before them included: no encoding spends
    // more than four bytes on one.
    const qsizetype enough = isUtf16(storage_->encoding) ? length + 2 : 4 * (length + 1) + 3;
    const Span start { line.begin, std::min(line.end, line.begin + enough) };
    QString text = this->text(start);
    more = start.end < line.end || text.size() > length;
    return leftWhole(std::move(text), length);
}

QString leftWhole(QString text, qsizetype length)
{
    if (text.size() > length)
        text.truncate(length > 0 && text.at(length - 1).isHighSurrogate() ? length - 1 : length);
    return text;
}

TextLinesReader::TextLinesReader(qint64 expectedSize)
    : storage_(std::make_shared<TextLines::Storage>())
    , expectedSize_(expectedSize)
{
}

TextLinesReader::~TextLinesReader() = default;

void TextLinesReader::add(QByteArrayView bytes)
{
    if (!started_) {
        const qsizetype take = std::min(3 - head_.size(), bytes.size());
        head_.append(bytes.first(take));
        bytes = bytes.sliced(take);
        if (head_.size() < 3)
            return;
        start(head_);
    }
    addUnits(bytes);
}

void TextLinesReader::start(QByteArrayView head)
{
    started_ = true;
    const std::optional<MarkedEncoding> mark = markOf(head);
    sniffUtf8_ = !mark;
    storage_->encoding = mark ? mark->encoding : TextEncoding::Utf8;
    if (isUtf16(storage_->encoding))
        storage_->units.reserve(qsizetype(expectedSize_ / 2));
    else
        storage_->bytes.reserve(qsizetype(expectedSize_));
    addUnits(head.sliced(mark ? mark->length : 0));
}

void TextLinesReader::addUnits(QByteArrayView bytes)
{
    if (!isUtf16(storage_->encoding)) {
        split(storage_->bytes, bytes.data(), bytes.data() + bytes.size());
        // Only whole lines are checked: a piece may end inside a character.
        checkUtf8(lineStart_);
        return;
    }
    units_.resize(bytes.size() / 2 + 1);
    char16_t* out = reinterpret_cast<char16_t*>(units_.data());
    const bool bigEndian = storage_->encoding == TextEncoding::Utf16BigEndian;
    if (oddByte_ && !bytes.isEmpty()) {
        const char unit[2] = { *oddByte_, bytes.front() };
        *out++ = bigEndian ? qFromBigEndian<char16_t>(unit) : qFromLittleEndian<char16_t>(unit);
        bytes = bytes.sliced(1);
        oddByte_.reset();
    }
    const qsizetype whole = bytes.size() / 2;
    if (bigEndian)
        qFromBigEndian<char16_t>(bytes.data(), whole, out);
    else
        qFromLittleEndian<char16_t>(bytes.data(), whole, out);
    out += whole;
    if (bytes.size() % 2)
        oddByte_ = bytes.back();
    split(storage_->units, units_.constData(), reinterpret_cast<const QChar*>(out));
}

// The next CR and the next LF are each found once and looked for again only when passed: one scan each over
// the text, however lines end.
template <typename Text, typename Char> void TextLinesReader::split(Text& text, const Char* from, const Char* end)
{
    if (afterCr_ && from < end) {
        if (*from == Char('\n'))
            ++from;
        afterCr_ = false;
    }
    const Char* nextCr = findChar(from, end, '\r');
    const Char* nextLf = findChar(from, end, '\n');
    while (from < end) {
        if (nextCr < from)
            nextCr = findChar(from, end, '\r');
        if (nextLf < from)
            nextLf = findChar(from, end, '\n');
        const Char* lineEnd = std::min(nextCr, nextLf);
        if (lineEnd > from) {
            text.append(from, lineEnd - from);
            lineOpen_ = true;
        }
        if (lineEnd == end)
            break;
        endLine(text);
        from = lineEnd + 1;
        if (lineEnd == nextCr) {
            if (from == end)
                afterCr_ = true;
            else if (from == nextLf)
                ++from;
        }
    }
}

template <typename Text> void TextLinesReader::endLine(Text& text)
{
    appendBreak(text);
    lineOpen_ = false;
    lineStart_ = text.size();
    TextLines::Storage& s = *storage_;
    ++s.lines;
    const TextLines::Storage::Mark& last = s.marks.back();
    if (s.lines - last.line >= linesPerMark || lineStart_ - last.offset >= unitsPerMark)
        s.marks.push_back({ s.lines, lineStart_ });
}

// Bytes without a mark are UTF-8 only if all of them are: checked a stretch of whole lines at a time, as the
// breaks between lines are never part of a character.
void TextLinesReader::checkUtf8(qsizetype upTo)
{
    if (!sniffUtf8_ || !valid_ || upTo <= checkedUpTo_)
        return;
    valid_ = QByteArrayView(storage_->bytes).sliced(checkedUpTo_, upTo - checkedUpTo_).isValidUtf8();
    checkedUpTo_ = upTo;
}

TextLines TextLinesReader::finish()
{
    if (!started_)
        start(head_); // a file too short to hold a whole mark
    TextLines::Storage& s = *storage_;
    if (oddByte_) {
        // An odd last byte of UTF-16 becomes a replacement character rather than vanishing.
        s.units.append(QChar::ReplacementCharacter);
        lineOpen_ = true;
        oddByte_.reset();
    }
    if (lineOpen_) {
        if (isUtf16(s.encoding))
            endLine(s.units);
        else
            endLine(s.bytes);
    }
    checkUtf8(s.bytes.size());
    if (sniffUtf8_ && !valid_)
        s.encoding = TextEncoding::EightBit;
    TextLines lines;
    lines.storage_ = std::move(storage_);
    return lines;
}

QByteArray encodeTextLine(const QString& text)
{
    return textToSystemEightBit(text).value_or(text.toUtf8()) + "\r\n";
}
