// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostile/hostile_list.h"

#include <random>

namespace {

const QByteArray byteOrderMark = "\xEF\xBB\xBF";

// Names that the hostile working folder already holds, as a page stem, a whole name or a numbered name.
const char* const existingNames[] = { "a", "a.html", "a1234", "COM", "dir", "dir.html", "link", "out", "notes",
    "notes.txt", "list", "list.txt", "inner", "ISP" };

const char* const plainFragments[] = { "garden", "shears", " ", ".", "-", "_", "caf\xC3\xA9",
    "\xE6\x97\xA5\xE6\x9C\xAC", "\xF0\x9F\x98\x80", "a", "7" };

// The {root} marker stays in the text until HostileList::bytes() puts a real path in its place, so
// one list fits any temporary folder. As C strings these entries can't carry a NUL byte; control()
// supplies that one.
const char* const hostileFragments[] = { "/", "\\", "..", "../", "..\\", "./", "/etc/passwd", "{root}/sibling/planted",
    "{root}/outside", "{root}/sibling", "C:", "C:\\ISP\\x", "D:/x", "c:x", "\\\\server\\share", "<", ">", ":", "\"",
    "|", "?", "*", "\x7F", "\xFF", "\xC3", "\xED\xA0\x80", "\xC0\xAF", "\xF8\x88\x80\x80\x80", "\xE2\x82",
    "\xEF\xBB\xBF", "%2e%2e%2f", "~", "$HOME", "\xE2\x80\x8B", "\xE2\x80\xAE", "\xC2\x85", "\xC2\xAD", "\xE2\x80\x8D",
    "\x92", "\x81" };

const char* const devices[] = { "CON", "PRN", "AUX", "NUL", "COM", "LPT" };

// Every choice draws from the one engine, so the seed alone settles the list. Adding, removing or
// reordering a draw changes the lists that known seeds give.
class Generator {
public:
    explicit Generator(quint64 seed)
        : random_(seed)
    {
    }

    HostileList list()
    {
        HostileList list;
        list.byteOrderMark = chance(10);
        const int count = int(below(41));
        for (int i = 0; i < count; ++i) {
            QByteArray text = line(list);
            const bool last = i == count - 1;
            // Only the last line may go without a break, as two lines would otherwise run
            // together. The entries still need not match the keywords read back: a line ending in
            // CR before an empty one ending in LF puts a single CR LF in the bytes.
            list.lines.push_back({ text, last && chance(40) ? QByteArray() : lineBreak() });
        }
        return list;
    }

private:
    // n must not be 0, as the remainder would be undefined.
    quint64 below(quint64 n) { return random_() % n; }
    bool chance(int percent) { return int(below(100)) < percent; }
    template <size_t N> QByteArray pick(const char* const (&items)[N]) { return items[below(N)]; }

    QByteArray lineBreak()
    {
        // CR LF stands here twice because pick() weighs entries equally: it gets half the draws,
        // LF and CR a quarter each.
        static const char* const breaks[] = { "\r\n", "\r\n", "\n", "\r" };
        return pick(breaks);
    }

    QByteArray device()
    {
        QByteArray name = pick(devices);
        if (name == "COM" || name == "LPT")
            name += char('0' + below(11)); // COM0 and COM: are valid names; ':' gets refused for itself
        for (char& c : name)
            if (chance(50))
                c = char(QChar::toLower(c));
        return name;
    }

    QByteArray control()
    {
        // Built by length, since a NUL taken from a C string would give an empty array.
        if (chance(30))
            return QByteArray(1, '\0');
        // Draws 1 to 31. CR and LF would split the keyword in two, so a tab replaces them.
        char c = char(1 + below(31));
        return c == '\r' || c == '\n' ? QByteArray("\t") : QByteArray(1, c);
    }

    QByteArray fragment()
    {
        switch (below(10)) {
        case 0:
        case 1:
            return pick(hostileFragments);
        case 2:
            return device();
        case 3:
            return control();
        default:
            return pick(plainFragments);
        }
    }

    // The length is a minimum in bytes, and the last fragment may overshoot it. The rest of
    // plainPercent goes to fragment(), itself plain six times in ten: at 95, about 2 in 100 pieces
    // are not plain.
    QByteArray longText(quint64 length, int plainPercent)
    {
        QByteArray text;
        while (quint64(text.size()) < length)
            text += chance(plainPercent) ? pick(plainFragments) : fragment();
        return text;
    }

    QByteArray line(const HostileList& list)
    {
        const int kind = int(below(100));
        if (kind < 8)
            return {};
        // Repeats an earlier line, so that keywords compete for one page name. On the first line
        // there is nothing to repeat, and kinds 8 to 17 fall through to an existing name.
        if (kind < 18 && !list.lines.empty())
            return list.lines[below(list.lines.size())].text;
        if (kind < 32)
            return pick(existingNames);
        if (kind < 40)
            return longText(300 + below(4701), 95); // longer than any file name: never a page
        if (kind < 46)
            return longText(60 + below(190), 99); // long, and most still name a page

        QByteArray text;
        for (int n = 1 + int(below(5)); n > 0; --n)
            text += fragment();
        return text;
    }

    std::mt19937_64 random_;
};

} // namespace

QByteArray HostileList::bytes(const QString& root) const
{
    QByteArray bytes = byteOrderMark ? ::byteOrderMark : QByteArray();
    const QByteArray rootBytes = root.toLocal8Bit();
    // Replaces in a copy, so the stored lines keep their marker and shrink() can try them under a
    // new root each time.
    for (const Line& line : lines)
        bytes += QByteArray(line.text).replace("{root}", rootBytes) + line.lineBreak;
    return bytes;
}

HostileList randomHostileList(quint64 seed)
{
    return Generator(seed).list();
}

QString keywordListFile(const QString& folder)
{
    return folder + QStringLiteral("/list.txt");
}

// The list passed in must already fail; a value from failure means that it still does, for
// whatever reason. With five lines of which only the fourth matters, pairs leave the third and
// fourth, then single lines leave the fourth.
HostileList shrink(HostileList list, const std::function<std::optional<QString>(const HostileList&)>& failure)
{
    for (size_t chunk = std::max<size_t>(list.lines.size() / 2, 1); chunk >= 1; chunk /= 2) {
        for (size_t start = 0; start < list.lines.size();) {
            HostileList smaller = list;
            const size_t end = std::min(start + chunk, smaller.lines.size());
            smaller.lines.erase(smaller.lines.begin() + qsizetype(start), smaller.lines.begin() + qsizetype(end));
            // After a drop, start stays put because the following lines have moved into the gap.
            if (failure(smaller))
                list = std::move(smaller);
            else
                start += chunk;
        }
        if (chunk == 1)
            break;
    }
    if (list.byteOrderMark) {
        HostileList withoutMark = list;
        withoutMark.byteOrderMark = false;
        if (failure(withoutMark))
            list = std::move(withoutMark);
    }
    return list;
}

std::string printable(const QByteArray& bytes)
{
    std::string text = "\"";
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        // Plain char may be signed, and bytes from 0x80 up would then count as negative.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n')
            text += i + 1 < bytes.size() ? "\\n\"\n\"" : "\\n";
        else if (c == '\r')
            text += "\\r";
        else if (c == '"' || c == '\\')
            text += std::string("\\") + c;
        else if (u >= 0x20 && u < 0x7F)
            text += c;
        else
            text += QStringLiteral("\\x%1").arg(u, 2, 16, QChar(u'0')).toStdString();
    }
    return text + "\"";
}
