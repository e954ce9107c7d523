#include "page_generation/closing_message.h"

#include "page_generation/generation_run.h"
#include "page_generation/keyword_list.h"

#include <algorithm>

namespace {

constexpr int skippedKeywordsNamed = 10;
constexpr qsizetype longestKeywordShown = 60;

QString counted(qsizetype count, const char* singular, const char* plural)
{
    return QString::number(count) + u' ' + QLatin1StringView(count == 1 ? singular : plural);
}

// A keyword as it can stand in a message: control characters would break the box's layout, and a very
// long line would fill the screen.
QString shownKeyword(const QString& keyword)
{
    qsizetype length = std::min(keyword.size(), longestKeywordShown);
    if (length < keyword.size() && keyword.at(length - 1).isHighSurrogate())
        --length; // never half a character
    QString shown = keyword.left(length);
    for (QChar& c : shown)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QChar::ReplacementCharacter;
    if (length < keyword.size())
        shown += QChar(0x2026);
    return u'"' + shown + u'"';
}

// "N keywords skipped:" and the first of them, each with its reason.
QString skippedText(const RunResult& result)
{
    QString text = counted(result.keywordsSkipped(), "keyword", "keywords") + QStringLiteral(" skipped:\n");
    int named = 0;
    for (size_t i = 0; i < result.outcomes.size() && named < skippedKeywordsNamed; ++i) {
        const KeywordOutcome& outcome = result.outcomes[i];
        if (outcome.written())
            continue;
        text += QStringLiteral("\n") + shownKeyword(result.keywords.at(qsizetype(i))) + QStringLiteral(": ")
            + outcome.skipReason;
        ++named;
    }
    if (const qsizetype more = result.keywordsSkipped() - named; more > 0)
        text += QStringLiteral("\nand %1 more.").arg(more);
    return text;
}

Message runMessage(const RunResult& result, const QString& nativeFolder)
{
    if (!result.listReadable)
        return { MessageIcon::Critical, keywordListUnreadableText(nativeFolder) };
    if (result.keywords.isEmpty())
        return { MessageIcon::Information,
            QStringLiteral("The keyword list holds no keywords, so no page was written. Write your keywords "
                           "into list.txt in %1, one per line.")
                .arg(nativeFolder) };
    if (result.cancelled) {
        const QString text
            = QStringLiteral("The run was cancelled: %1 of %2 pages written in %3.")
                  .arg(QString::number(result.pagesWritten), QString::number(result.keywords.size()), nativeFolder);
        if (result.keywordsSkipped() == 0)
            return { MessageIcon::Information, text };
        return { MessageIcon::Exclamation, text + u' ' + skippedText(result) };
    }
    if (result.keywordsSkipped() == 0)
        return { MessageIcon::Information,
            QStringLiteral("HTML files created in ") + nativeFolder + QStringLiteral(" directory.") };
    return { MessageIcon::Exclamation,
        counted(result.pagesWritten, "page", "pages") + QStringLiteral(" written in ") + nativeFolder
            + QStringLiteral("; ") + skippedText(result) };
}

} // namespace

Message closingMessage(const RunResult& result, const QString& nativeFolder)
{
    Message message = runMessage(result, nativeFolder);
    if (!result.flushError.isEmpty()) {
        message.icon = MessageIcon::Exclamation;
        message.text += QStringLiteral("\n\nThe disk reported a fault as the pages were saved to it (%1): some of "
                                       "them may be incomplete or missing.")
                            .arg(result.flushError);
    }
    return message;
}
