#include "platform/text_file.h"

#include <algorithm>
#include <cstring>

QString fromSystemEncoding(QByteArrayView bytes)
{
#ifdef Q_OS_WIN
    return QString::fromLocal8Bit(bytes);
#else
    // Qt takes the 8-bit encoding to be UTF-8 on every other system; its direct decoder is far cheaper
    // than the general one, which counts on lists of a million lines.
    return QString::fromUtf8(bytes);
#endif
}

QByteArray toSystemEncoding(const QString& text)
{
#ifdef Q_OS_WIN
    return text.toLocal8Bit();
#else
    return text.toUtf8();
#endif
}

QStringList decodeTextLines(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);

    QStringList lines;
    // One allocation for the list instead of a growing one that moves every line it holds each time.
    lines.reserve(std::count(bytes.begin(), bytes.end(), '\n') + 1);
    const char* const end = bytes.data() + bytes.size();
    // The next CR and LF, each found with memchr and looked for again only once passed: one scan each
    // over the whole text, however the lines end.
    const auto next = [end](const char* from, char c) {
        if (from == end) // an empty text may have no buffer at all, and memchr takes none
            return end;
        const void* found = std::memchr(from, c, size_t(end - from));
        return found ? static_cast<const char*>(found) : end;
    };
    const char* start = bytes.data();
    const char* nextCr = next(start, '\r');
    const char* nextLf = next(start, '\n');
    while (start < end) {
        if (nextCr < start)
            nextCr = next(start, '\r');
        if (nextLf < start)
            nextLf = next(start, '\n');
        const char* lineEnd = std::min(nextCr, nextLf);
        lines.append(fromSystemEncoding(QByteArrayView(start, lineEnd - start)));
        if (lineEnd == end)
            break;
        start = lineEnd + 1;
        if (lineEnd == nextCr && start == nextLf)
            ++start;
    }
    return lines;
}

QByteArray encodeTextLine(const QString& text)
{
    return toSystemEncoding(text) + "\r\n";
}
