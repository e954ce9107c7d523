// Keyword list reading: any bytes give lines without breaks, in the number the user sees, each decoded as
// the system decodes text.

#include "fuzz_check.h"
#include "platform/text_file.h"
#include "support/reference_rules.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

QString withoutLeadingMarks(QString line, int most)
{
    for (int i = 0; i < most && line.startsWith(QChar::ByteOrderMark); ++i)
        line.remove(0, 1);
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = decodeTextLines(bytes);

    for (const QString& line : lines)
        FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n'));
    FUZZ_CHECK(lines == referenceKeywordLines(bytes));

    // Written back with CR LF, the lines read the same again, but for byte-order marks that start a line:
    // reading drops one there (as it drops the mark of a list joined to the end of another), and one more at
    // the start of the file.
    QByteArray rewritten;
    QStringList expected;
    for (const QString& line : lines) {
        rewritten += encodeTextLine(line);
        expected.append(withoutLeadingMarks(line, expected.isEmpty() ? 2 : 1));
    }
    FUZZ_CHECK(decodeTextLines(rewritten) == expected);
    return 0;
}
