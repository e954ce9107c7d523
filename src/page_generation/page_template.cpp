// SPDX-License-Identifier: GPL-3.0-or-later
#include "page_generation/page_template.h"

#include "page_generation/product.h"

#include <QStringView>

namespace {

// Builds pages as three fixed pieces around two copies of the keyword. The constructor assembles
// the pieces as text and then encodes each once, so that a page costs only appends. page() joins
// the text pieces and fileBytes() the encoded ones, without changing the keyword that either is
// given.
const QString crlf = QStringLiteral("\r\n");

// A value as it can stand between the page's double quotes, which a " in it would close early. The rest of the
// value stays as typed.
QString inQuotes(QString value)
{
    return value.replace(u'"', QStringLiteral("&quot;"));
}

} // namespace

QByteArray toPageEncoding(QStringView text)
{
    QByteArray bytes;
    // Enough for pure ASCII text; references take more bytes than the units they replace, and the
    // array then grows.
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit < 0x80) {
            bytes.append(char(unit));
            continue;
        }
        char32_t character = unit;
        // The low half is consumed here by ++i, so the pair D83D DE00 becomes one reference,
        // &#128512;, and the loop goes on after it.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            character = QChar::surrogateToUcs4(unit, text.at(++i).unicode());
        else if (QChar::isSurrogate(unit))
            character = QChar::ReplacementCharacter; // half a character stands for none

        bytes.append("&#").append(QByteArray::number(quint32(character))).append(';');
    }
    return bytes;
}

QString linkAddress(const QString& linkTarget)
{
    // An address copied from a browser's address bar comes with its scheme.
    for (const QLatin1String scheme : { QLatin1String("http://"), QLatin1String("https://") }) {
        if (linkTarget.startsWith(scheme, Qt::CaseInsensitive))
            return linkTarget;
    }
    return QStringLiteral("http://") + linkTarget;
}

QString withCrLfBreaks(const QString& text)
{
    QString result;
    result.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            // The LF of a CR LF is skipped, so the pair yields one break rather than two, while LF
            // CR yields two.
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            result += crlf;
        } else if (c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
            result += crlf;
        } else {
            result += c;
        }
    }
    return result;
}

PageTemplate::PageTemplate(const PageInputs& in, PageForm form)
{
    const QString& q = in.quote;
    // The link address goes into the href and the refresh line's content, both between quotes.
    const QString url = inQuotes(linkAddress(in.linkTarget));

    beforeKeyword_ = QStringLiteral("<html>") + crlf + QStringLiteral("<head>") + crlf + QStringLiteral("<title>")
        + in.title + QStringLiteral("</title>") + crlf + QStringLiteral("<META name=") + q
        + QStringLiteral("Description") + q + QStringLiteral(" content=") + q + inQuotes(withCrLfBreaks(in.description))
        + q + QStringLiteral(">") + crlf + QStringLiteral("<META name=") + q + QStringLiteral("keywords") + q
        + QStringLiteral(" content=") + q;

    betweenKeywords_ = q + QStringLiteral(">") + crlf + crlf + QStringLiteral("</head>") + crlf
        + QStringLiteral("<BODY>") + crlf + crlf + QStringLiteral("<H1>");

    // The keyword heading's end tag is split over the line break: "</H1" CR LF ">".
    afterKeyword_ = QStringLiteral("</H1") + crlf + QStringLiteral("><a href=") + q + url + q + QStringLiteral(">")
        + in.linkText + QStringLiteral("</a>") + crlf + QStringLiteral("<H1>") + in.message + QStringLiteral("</H1")
        + QStringLiteral(">") + crlf + QStringLiteral("</body>") + crlf + QStringLiteral("</html>") + crlf;
    if (form == PageForm::Refresh) {
        const QString refreshContent = QStringLiteral("0; URL=") + url;
        afterKeyword_ += QStringLiteral("<META HTTP-EQUIV=") + q + QStringLiteral("Refresh") + q
            + QStringLiteral("CONTENT=") + q + refreshContent + q + QStringLiteral(">") + crlf;
    }
    afterKeyword_ += crlf + QStringLiteral("<a href=") + q + Product::promotionUrl() + q + QStringLiteral("><img src=")
        + q + Product::bannerImageAddress() + q + QStringLiteral(" width=") + q + QStringLiteral("300") + q
        + QStringLiteral(" height=") + q + QStringLiteral("200") + q + QStringLiteral(" border=") + q
        + QStringLiteral("0") + q + QStringLiteral("></a> ");

    encodedBeforeKeyword_ = toPageEncoding(beforeKeyword_);
    encodedBetweenKeywords_ = toPageEncoding(betweenKeywords_);
    encodedAfterKeywordWithBreak_ = toPageEncoding(afterKeyword_ + crlf);
}

QString PageTemplate::page(const QString& keyword) const
{
    return beforeKeyword_ + keyword + betweenKeywords_ + keyword + afterKeyword_;
}

QByteArray PageTemplate::fileBytes(QByteArrayView encodedKeyword) const
{
    QByteArray bytes;
    // The keyword counts twice because it stands in both the keywords attribute and the heading;
    // with pieces of 300, 200 and 500 bytes and a keyword of 10, this reserves 1020, so the
    // appends need no further allocation.
    bytes.reserve(encodedBeforeKeyword_.size() + encodedBetweenKeywords_.size() + encodedAfterKeywordWithBreak_.size()
        + 2 * encodedKeyword.size());
    bytes.append(encodedBeforeKeyword_)
        .append(encodedKeyword)
        .append(encodedBetweenKeywords_)
        .append(encodedKeyword)
        .append(encodedAfterKeywordWithBreak_);
    return bytes;
}
