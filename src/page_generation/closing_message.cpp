#include "page_generation/closing_message.h"

#include "page_generation/generation_run.h"
#include "page_generation/keyword_list.h"

namespace {

constexpr int skippedKeywordsNamed = 10;
// Ten keywords of this length, each with the longest reason, which names its keyword twice more, fit a box on
// a screen of 1024 × 768, its details open or not.
constexpr qsizetype longestKeywordInAMessage = 40;
// The details name this many, each as the window shows it: enough to copy a whole list of mistakes, and
// still a text a message box shows at once.
constexpr qsizetype skippedKeywordsInDetails = 1000;

QString counted(qsizetype count, const char* singular, const char* plural)
{
    return QString::number(count) + u' ' + QLatin1StringView(count == 1 ? singular : plural);
}

// A keyword as it can stand in a message: control characters would break the box's layout.
QString quotedKeyword(QString shown)
{
    for (QChar& c : shown)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QChar::ReplacementCharacter;
    return u'"' + shown + u'"';
}

// The first `named` skipped keywords, a line each with its reason, and how many more there are.
QString skippedLines(const RunResult& result, qsizetype named, qsizetype keywordLength)
{
    const TextLines& keywords = result.list.keywords;
    QString text;
    qsizetype listed = 0;
    for (qsizetype i = 0; i < result.outcomes.size() && listed < named; ++i) {
        if (result.outcomes.written(i))
            continue;
        const QString keyword = keywordShown(keywords, keywords.span(i), keywordLength);
        text += u'\n' + quotedKeyword(keyword) + QStringLiteral(": ")
            + result.outcomes.skipReason(i, result.outcomes.namesKeyword(i) ? keyword : QString());
        ++listed;
    }
    if (const qsizetype more = result.keywordsSkipped() - listed; more > 0)
        text += QStringLiteral("\nand %1 more.").arg(more);
    return text;
}

// "N keywords skipped:" and the first of them, each with its reason; every one of them in the details.
Message skippedMessage(const RunResult& result, const QString& before)
{
    const QString text = before + counted(result.keywordsSkipped(), "keyword", "keywords")
        + QStringLiteral(" skipped:\n") + skippedLines(result, skippedKeywordsNamed, longestKeywordInAMessage);
    return { MessageIcon::Exclamation, text,
        skippedLines(result, skippedKeywordsInDetails, longestKeywordShown).sliced(1) };
}

Message runMessage(const RunResult& result, const QString& nativeFolder)
{
    if (std::optional<Message> problem = keywordListProblem(result.list, nativeFolder))
        return *problem;
    if (result.list.keywords.isEmpty())
        return { MessageIcon::Information,
            QStringLiteral("The keyword list holds no keywords, so no page was written. Write your keywords "
                           "into list.txt in %1, one per line.")
                .arg(nativeFolder) };
    if (result.cancelled) {
        const QString text = (result.memoryRanOut
                ? QStringLiteral("The run stopped as the memory ran out: %1 of %2 pages written in %3. Close other "
                                 "programs, then make the pages of the other keywords in another run.")
                : QStringLiteral("The run was cancelled: %1 of %2 pages written in %3."))
                                 .arg(QString::number(result.pagesWritten),
                                     QString::number(result.list.keywords.size()), nativeFolder);
        if (result.keywordsSkipped() == 0)
            return { result.memoryRanOut ? MessageIcon::Exclamation : MessageIcon::Information, text };
        return skippedMessage(result, text + u' ');
    }
    if (result.keywordsSkipped() == 0)
        return { MessageIcon::Information,
            QStringLiteral("HTML files created in ") + nativeFolder + QStringLiteral(" directory.") };
    return skippedMessage(result,
        counted(result.pagesWritten, "page", "pages") + QStringLiteral(" written in ") + nativeFolder
            + QStringLiteral("; "));
}

} // namespace

Message closingMessage(const RunResult& result, const QString& nativeFolder)
{
    Message message = runMessage(result, nativeFolder);
    if (result.folderStoppedAnswering) {
        message.icon = MessageIcon::Exclamation;
        message.text += QStringLiteral("\n\nThe working folder stopped answering (its disk or server does not "
                                       "respond), so the run did not wait for it: the page it was writing may still "
                                       "appear once the folder answers again.");
    }
    if (!result.flushError.isEmpty()) {
        message.icon = MessageIcon::Exclamation;
        message.text += QStringLiteral("\n\nThe disk reported a fault as the pages were saved to it (%1): some of "
                                       "them may be incomplete or missing.")
                            .arg(result.flushError);
    }
    if (result.flushUnconfirmed) {
        const bool one = result.pagesWritten == 1;
        message.icon = MessageIcon::Exclamation;
        message.text += QStringLiteral("\n\nThe disk had not yet confirmed the %1 written when the wait for it "
                                       "was ended: the system goes on saving %2, and until it has, a power cut "
                                       "can still cost %3.")
                            .arg(counted(result.pagesWritten, "page", "pages"), QLatin1StringView(one ? "it" : "them"),
                                QLatin1StringView(one ? "it" : "some of them"));
    }
    if (result.pagesWrittenInPlace)
        message.text += QStringLiteral("\n\nPages were written straight under their own names, as this disk's file "
                                       "system (FAT or exFAT, say) offers no safer way: if the program is ever stopped "
                                       "by force or the disk removed during a run, the page being written may be left "
                                       "incomplete.");
    return message;
}
