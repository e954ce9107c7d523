// SPDX-License-Identifier: GPL-3.0-or-later
#include "page_generation/closing_message.h"

#include "page_generation/generation_run.h"
#include "page_generation/keyword_list.h"
#include "page_generation/page_name.h"
#include "page_generation/product.h"
#include "platform/system_folders.h"

#include <QLocale>

#include <limits>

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

QString dataSize(std::uint64_t bytes)
{
    return QLocale::c().formattedDataSize(qint64(bytes), 1, QLocale::DataSizeSIFormat);
}

// A keyword as it can stand in a message: control characters would break the box's layout, and a sign that turns
// the text's direction would turn the message's.
QString quotedKeyword(QString shown)
{
    for (QChar& c : shown)
        if (isRefusedSign(c.unicode()))
            c = QChar::ReplacementCharacter;
    return u'"' + shown + u'"';
}

// The keyword with a hyphen for every character that no file name holds: a way it could be written instead.
QString writtenAnotherWay(QString keyword, qsizetype length)
{
    for (QChar& c : keyword)
        if (c == u'/' || c == u'\\' || StemProblem::refusedCharacters.contains(c))
            c = u'-';
    return keywordShown(keyword, length);
}

QString stemProblemText(const StemProblem& problem, const QString& keyword, qsizetype length)
{
    using Kind = StemProblem::Kind;
    switch (problem.kind) {
    case Kind::None:
        break;
    case Kind::TooLong:
        break;
    case Kind::PathSeparator:
    case Kind::RefusedCharacter:
        return QStringLiteral("holds a %1, which a file name cannot hold: write it another way (%2)")
            .arg(problem.character, writtenAnotherWay(keyword, length));
    case Kind::ControlCharacter:
        return QStringLiteral("holds a control character (a tab, say), which a file name cannot hold: take it out");
    case Kind::InvisibleSign:
        return QStringLiteral("holds an invisible sign (U+%1), which a page's name must not hold: take it out")
            .arg(QString::number(problem.character.unicode(), 16).toUpper().rightJustified(4, u'0'));
    case Kind::ReservedDeviceName:
        return QStringLiteral("is a name that Windows keeps for a device: add a letter or a word to it");
    case Kind::BrokenCharacter:
        return QStringLiteral("holds a broken character, which no file name can hold: type the keyword again in "
                              "your editor");
    }
    return QStringLiteral("is too long for a file name: make it shorter");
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
        text += u'\n' + quotedKeyword(keywordShown(keywords, keywords.span(i), keywordLength)) + QStringLiteral(": ")
            + skipReason(result, i, keywordLength);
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
    if (std::optional<Message> problem = listMessage(result.list, nativeFolder))
        return *problem;
    if (result.list.keywords.isEmpty())
        return { MessageIcon::Information,
            QStringLiteral("The keyword list holds no keywords, so no page was written. Write your keywords "
                           "into list.txt in %1, one per line.")
                .arg(nativeFolder) };
    const QString written
        = counted(result.pagesWritten, "page", "pages") + QStringLiteral(" written in ") + nativeFolder;
    if (result.cancelled) {
        const QString text
            = (result.memoryRanOut
                    ? QStringLiteral("The run stopped as the memory ran out after %1 of %2 keywords: %3. Close other "
                                     "programs, then make the pages of the other keywords in another run.")
                    : QStringLiteral("The run was cancelled after %1 of %2 keywords: %3."))
                  .arg(QString::number(result.outcomes.size()), QString::number(result.list.keywords.size()), written);
        if (result.keywordsSkipped() == 0)
            return { result.memoryRanOut ? MessageIcon::Exclamation : MessageIcon::Information, text };
        return skippedMessage(result, text + u' ');
    }
    if (result.keywordsSkipped() == 0)
        return { MessageIcon::Information,
            QStringLiteral("HTML files created in ") + nativeFolder + QStringLiteral(" directory.") };
    return skippedMessage(result, written + QStringLiteral("; "));
}

} // namespace

QString pathKindText(PathKind kind)
{
    switch (kind) {
    case PathKind::Missing:
        return QStringLiteral("nothing");
    case PathKind::File:
        return QStringLiteral("a file");
    case PathKind::Folder:
        return QStringLiteral("a folder");
    case PathKind::LinkToNothing:
        return QStringLiteral("a link to nothing");
    case PathKind::Pipe:
        return QStringLiteral("a named pipe");
    case PathKind::Device:
        return QStringLiteral("a device");
    case PathKind::Socket:
        return QStringLiteral("a socket");
    }
    return {};
}

QString folderInWords(const QString& nativeFolder)
{
    const QString fixed = fixedWorkingFolder();
    return !fixed.isEmpty() && nativeFolder == nativePath(fixed) ? QStringLiteral("the ISP directory of the C drive")
                                                                 : nativeFolder;
}

QString keywordListMissingText(const QString& nativeFolder)
{
    return QStringLiteral("Make sure a file called list.txt exists in ") + folderInWords(nativeFolder)
        + QStringLiteral("; also ensure that there is at least one keyword listed in this file.");
}

QString skipReason(const RunResult& result, qsizetype i, qsizetype keywordLength)
{
    const TextLines& keywords = result.list.keywords;
    switch (result.outcomes.at(i)) {
    case KeywordOutcome::Written:
    case KeywordOutcome::WrittenWithNumber:
        break;
    case KeywordOutcome::StemRefused: {
        // Why, asked again of the keyword; one too long for any name is never decoded whole.
        const TextLines::Span keyword = keywords.span(i);
        if (keyword.size() > longestLineOfAName)
            return stemProblemText({ StemProblem::Kind::TooLong }, {}, keywordLength);
        const QString text = keywords.text(keyword);
        return stemProblemText(pageStemProblem(text), text, keywordLength);
    }
    case KeywordOutcome::FolderNotOpened:
        return QStringLiteral("could not be written: the working folder cannot be opened: ")
            + result.outcomes.systemError(i);
    case KeywordOutcome::FolderMoved:
        return QStringLiteral("not written: the working folder was moved, deleted or replaced during the run");
    case KeywordOutcome::NotWritten:
        return QStringLiteral("could not be written: ") + result.outcomes.systemError(i);
    case KeywordOutcome::EveryNameTaken:
        return QStringLiteral("its name, and its name with every number from 0 to %1, are taken: move some of those "
                              "pages out of the folder")
            .arg(largestSuffix);
    case KeywordOutcome::TakenAndTooLongForANumber:
        return QStringLiteral("its name is taken, and too long for a file name once a number is added: make it "
                              "shorter");
    case KeywordOutcome::ConnectionLost:
        return QStringLiteral("could not be written: the connection to the working folder was lost: ")
            + result.outcomes.systemError(i);
    }
    return {};
}

std::optional<Message> listMessage(const KeywordList& list, const QString& nativeFolder)
{
    switch (list.status) {
    case ListStatus::Read:
        return std::nullopt;
    case ListStatus::Missing:
        break;
    case ListStatus::Unreadable:
        return Message { MessageIcon::Critical,
            QStringLiteral("list.txt in %1 could not be read (%2), so no page was written. Make sure the disk "
                           "or the server that holds it answers, then make the pages again.")
                .arg(nativeFolder, list.readError) };
    case ListStatus::NotAFile:
        return Message { MessageIcon::Critical,
            QStringLiteral("list.txt in %1 is %2, not a file, so no page was written. %3 reads its keywords only "
                           "from a plain text file: put one of that name in its place, with one keyword per line.")
                .arg(nativeFolder, pathKindText(list.whatItIs), Product::applicationTitle) };
    case ListStatus::TooLarge:
        if (list.memoryRanOut) {
            // Other programs may have taken the memory that was free as the run began.
            const QString free = list.memoryAvailable == std::numeric_limits<std::uint64_t>::max()
                ? QString()
                : QStringLiteral("; %1 was free as the run began, but").arg(dataSize(list.memoryAvailable));
            return Message { MessageIcon::Critical,
                QStringLiteral("list.txt in %1 is too large for the memory this computer has free: its %2 of "
                               "keywords may need up to %3%4 the memory ran out as it was used. No page was "
                               "written. Split the list into smaller ones, or close other programs and try again.")
                    .arg(nativeFolder, dataSize(std::uint64_t(list.fileSize)), dataSize(list.memoryNeeded),
                        free.isEmpty() ? QStringLiteral(", and") : free) };
        }
        return Message { MessageIcon::Critical,
            QStringLiteral("list.txt in %1 is too large for the memory this computer has free: its %2 of "
                           "keywords may need up to %3, and %4 is free. No page was written. Split the list "
                           "into smaller ones, or close other programs and try again.")
                .arg(nativeFolder, dataSize(std::uint64_t(list.fileSize)), dataSize(list.memoryNeeded),
                    dataSize(list.memoryAvailable)) };
    case ListStatus::Cancelled:
        return Message { MessageIcon::Information,
            QStringLiteral("Reading the keyword list was cancelled, so no page was written.") };
    case ListStatus::Changed:
        return Message { MessageIcon::Exclamation,
            QStringLiteral("list.txt in %1 changed while it was read, so no page was written. Wait until the "
                           "program that writes it has saved it, then make the pages again.")
                .arg(nativeFolder) };
    }
    return Message { MessageIcon::Critical, keywordListMissingText(nativeFolder) };
}

Message closingMessage(const RunResult& result, const QString& nativeFolder)
{
    Message message = runMessage(result, nativeFolder);
    if (result.pagesNumbered > 0)
        message.text += result.pagesNumbered == 1
            ? QStringLiteral("\n\n1 page got a number added to its name, because a file of that name was already in "
                             "the folder (from an earlier run, say).")
            : QStringLiteral("\n\n%1 pages got a number added to their names, because files of those names were "
                             "already in the folder (from an earlier run, say).")
                  .arg(result.pagesNumbered);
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
        message.text += QStringLiteral("\n\nPages were written straight under their own names, as the file system "
                                       "of this folder (FAT or exFAT, or a network folder's) offers no safer way: if "
                                       "the program is ever stopped by force, the disk removed or the connection lost "
                                       "during a run, the page being written may be left incomplete.");
    return message;
}
