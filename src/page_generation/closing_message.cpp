// SPDX-License-Identifier: GPL-3.0-or-later
#include "page_generation/closing_message.h"

#include "page_generation/generation_run.h"
#include "page_generation/keyword_list.h"
#include "page_generation/page_name.h"
#include "page_generation/product.h"
#include "platform/system_error.h"
#include "platform/system_folders.h"

#include <QLocale>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

constexpr int skippedKeywordsNamed = 10;
// Ten keywords of this length, each with the longest reason, which names its keyword twice more, fit a box on
// a screen of 1024 × 768, its details open or not.
constexpr qsizetype longestKeywordInAMessage = 40;
// The details name this many, each as the window shows it: enough to copy a whole list of mistakes, and
// still a text a message box shows at once.
constexpr qsizetype skippedKeywordsInDetails = 1000;

// A count as the user's locale writes numbers: 38,663 in English.
QString localeNumber(qint64 count)
{
    return QLocale().toString(count);
}

QString counted(qsizetype count, const char* singular, const char* plural)
{
    return localeNumber(count) + u' ' + QLatin1StringView(count == 1 ? singular : plural);
}

// "59,364 pages written in /f", or "no page was written in /f".
QString writtenIn(qsizetype pages, const QString& nativeFolder)
{
    return (pages == 0 ? QStringLiteral("no page was") : counted(pages, "page", "pages"))
        + QStringLiteral(" written in ") + nativeFolder;
}

// What a system's error is about, told of the working folder's pages, of the folder itself, of list.txt, or of
// the folder or list that the start-up makes.
enum class Subject { Pages, Folder, List, Making };

// What a system's error means and what the user can do about it, as a sentence without its full stop; both empty
// when nothing is known beyond the system's own words.
struct ErrorInWords {
    QString meaning;
    QString advice;
};

ErrorInWords errorWords(const QString& error, Subject subject)
{
    using Kind = SystemErrorKind;
    const QString properties = subject == Subject::List ? QStringLiteral("file's") : QStringLiteral("folder's");
    switch (systemErrorKind(error)) {
    case Kind::Other:
        break;
    case Kind::DiskFull:
        return { QStringLiteral("the disk is full"), QStringLiteral("Free some space on it") };
    case Kind::QuotaExceeded:
        return { QStringLiteral("the disk space you may use is used up"),
            QStringLiteral("Free some of it, or ask whoever looks after this computer for more") };
    case Kind::FileTooLarge:
        return { QStringLiteral("a limit on the size of the files this program may write was met"),
            QStringLiteral("Start the program without that limit") };
    case Kind::AccessDenied:
        return { subject == Subject::Pages   ? QStringLiteral("you have no permission to write in the working folder")
                : subject == Subject::Folder ? QStringLiteral("you have no permission to open it")
                : subject == Subject::List   ? QStringLiteral("you have no permission to read it")
                                             : QStringLiteral("you have no permission to write in the folder that is "
                                                                "to hold it"),
            QStringLiteral("Give yourself that permission in the %1 properties, or ask whoever looks after this "
                           "computer")
                .arg(properties) };
    case Kind::ReadOnlyDisk:
        return { QStringLiteral("the disk takes no changes: it is read-only"),
            QStringLiteral("Make it writable (a memory card may have a lock switch on its side)") };
    case Kind::TooManyOpenFiles:
        return { QStringLiteral("this computer has too many files open at once"),
            QStringLiteral("Close other programs") };
    case Kind::LinkChain:
        return { QStringLiteral("the way to %1 leads through a chain of links that goes round in a circle or is too "
                                "long")
                     .arg(subject == Subject::Pages ? QStringLiteral("the working folder") : QStringLiteral("it")),
            subject == Subject::List ? QStringLiteral("Put the list itself in place of the link")
                                     : QStringLiteral("Put the folder itself in place of the link") };
    case Kind::DiskFault:
        return { QStringLiteral("the disk reported a fault"),
            QStringLiteral("Make sure the disk, or the server that holds it, works and answers") };
    case Kind::LostConnection:
        return { QStringLiteral("the connection to the server that holds it was lost"),
            QStringLiteral("Make sure the server answers again") };
    }
    return {};
}

// What the error means, with the system's own words after it, for a search.
QString errorInWords(const QString& error, Subject subject)
{
    const QString meaning = errorWords(error, subject).meaning;
    return meaning.isEmpty() ? error : meaning + QStringLiteral(" (") + error + u')';
}

QString adviceFor(const QString& error, Subject subject)
{
    return errorWords(error, subject).advice;
}

} // namespace

SystemErrorInWords makingErrorInWords(const QString& systemError)
{
    return { errorInWords(systemError, Subject::Making), adviceFor(systemError, Subject::Making) };
}

namespace {

QString dataSize(std::uint64_t bytes)
{
    // The C locale keeps the figures in step with the English text around them on every system:
    // 2500000 bytes become "2.5 MB".
    return QLocale::c().formattedDataSize(qint64(bytes), 1, QLocale::DataSizeSIFormat);
}

// The limit on memory that a list met, in words.
struct LimitInWords {
    QString of; // "the memory this computer has free"
    QString leaves; // "%1 is free"
    QString left; // the same as the run began
    QString advice; // "close other programs"
};

LimitInWords limitInWords(MemoryBound bound)
{
    switch (bound) {
    case MemoryBound::FreeMemory:
        break;
    case MemoryBound::AddressSpace:
        return { QStringLiteral("the memory this program may use"),
            QStringLiteral("a limit on the memory it may use (its address space) leaves it %1"),
            QStringLiteral("a limit on the memory it may use (its address space) left it %1"),
            QStringLiteral("start %1 without that limit").arg(Product::applicationTitle) };
    case MemoryBound::JobLimit:
        return { QStringLiteral("the memory this program may use"),
            QStringLiteral("a limit set on its memory (a job limit) leaves it %1"),
            QStringLiteral("a limit set on its memory (a job limit) left it %1"),
            QStringLiteral("start %1 without that limit").arg(Product::applicationTitle) };
    }
    return { QStringLiteral("the memory this computer has free"), QStringLiteral("%1 is free"),
        QStringLiteral("%1 was free"), QStringLiteral("close other programs") };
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
    // Replaces the characters in the whole keyword before it is shortened for display: "a/b" is
    // suggested as "a-b".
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
        return QStringLiteral("holds an invisible sign such as a tab (a control character), which a file name cannot "
                              "hold: take it out");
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

// Whether the outcome comes from the system rather than from the keyword: every keyword that meets it meets the
// same reason.
bool fromTheSystem(KeywordOutcome outcome)
{
    return outcome == KeywordOutcome::FolderNotOpened || outcome == KeywordOutcome::FolderMoved
        || outcome == KeywordOutcome::NotWritten || outcome == KeywordOutcome::ConnectionLost;
}

// The skipped keywords that met one reason of the system's.
struct SharedReason {
    KeywordOutcome outcome;
    QString systemError;
    qsizetype first; // the first keyword that met it
    qsizetype count;
};

// The reasons of the system's that skipped keywords met, in the order they were first met; at most as many as the
// message names keywords, the keywords of any further one counted with the rest.
std::vector<SharedReason> sharedReasons(const RunResult& result)
{
    std::vector<SharedReason> reasons;
    for (qsizetype i = 0; i < result.outcomes.size(); ++i) {
        const KeywordOutcome outcome = result.outcomes.at(i);
        if (!fromTheSystem(outcome))
            continue;
        const QString error = result.outcomes.systemError(i);
        const auto same = std::find_if(reasons.begin(), reasons.end(),
            [&](const SharedReason& r) { return r.outcome == outcome && r.systemError == error; });
        if (same != reasons.end())
            ++same->count;
        else if (qsizetype(reasons.size()) < skippedKeywordsNamed)
            reasons.push_back({ outcome, error, i, 1 });
    }
    return reasons;
}

// "85 keywords got no page: the disk is full (No space left on device). Free some space on it."
QString sharedReasonSentence(const RunResult& result, const SharedReason& reason)
{
    const TextLines& keywords = result.list.keywords;
    const QString who = reason.count == 1
        ? quotedKeyword(keywordShown(keywords, keywords.span(reason.first), longestKeywordInAMessage))
        : counted(reason.count, "keyword", "keywords");
    QString why;
    QString advice;
    switch (reason.outcome) {
    case KeywordOutcome::FolderNotOpened:
        why = QStringLiteral("the working folder cannot be opened: ")
            + errorInWords(reason.systemError, Subject::Folder);
        advice = adviceFor(reason.systemError, Subject::Folder);
        break;
    case KeywordOutcome::FolderMoved:
        why = QStringLiteral("the working folder was moved, deleted or replaced during the run");
        advice = QStringLiteral("Leave it in its place while a run goes on");
        break;
    case KeywordOutcome::ConnectionLost:
        why = QStringLiteral("the connection to the working folder was lost (") + reason.systemError + u')';
        advice = QStringLiteral("Make sure the server that holds it answers again");
        break;
    default:
        why = errorInWords(reason.systemError, Subject::Pages);
        advice = adviceFor(reason.systemError, Subject::Pages);
        break;
    }
    return who + QStringLiteral(" got no page: ") + why + (advice.isEmpty() ? QString() : QStringLiteral(". ") + advice)
        + u'.';
}

// The first `named` skipped keywords, a line each with its reason, and how many more there are; first, when
// `shared` holds them, a sentence for each reason of the system's, which then names none of its keywords.
QString skippedLines(
    const RunResult& result, qsizetype named, qsizetype keywordLength, const std::vector<SharedReason>& shared = {})
{
    const TextLines& keywords = result.list.keywords;
    QString text;
    qsizetype told = 0;
    for (const SharedReason& reason : shared) {
        text += u'\n' + sharedReasonSentence(result, reason);
        told += reason.count;
    }
    named -= qsizetype(shared.size());
    qsizetype listed = 0;
    for (qsizetype i = 0; i < result.outcomes.size() && listed < named; ++i) {
        if (result.outcomes.written(i) || (!shared.empty() && fromTheSystem(result.outcomes.at(i))))
            continue;
        text += u'\n' + quotedKeyword(keywordShown(keywords, keywords.span(i), keywordLength)) + QStringLiteral(": ")
            + skipReason(result, i, keywordLength);
        ++listed;
    }
    if (const qsizetype more = result.keywordsSkipped() - told - listed; more > 0)
        text += QStringLiteral("\nand %1 more.").arg(localeNumber(more));
    return text;
}

// "N keywords skipped:", a sentence for each reason of the system's, and the first of the others, each with its
// reason; every one of them in the details.
Message skippedMessage(const RunResult& result, const QString& before, const QString& after = {})
{
    const QString text = before + counted(result.keywordsSkipped(), "keyword", "keywords")
        + QStringLiteral(" skipped:\n")
        + skippedLines(result, skippedKeywordsNamed, longestKeywordInAMessage, sharedReasons(result)) + after;
    return { MessageIcon::Exclamation, text,
        skippedLines(result, skippedKeywordsInDetails, longestKeywordShown).sliced(1) };
}

// How many of the pages that got a number got it because an earlier line of the list holds the same keyword and
// its page took the name: the rest met files that were in the folder before. Keywords count as the same in any
// letter case, as on Windows and on FAT and exFAT disks, where "Shears" and "shears" name one file. Only the
// numbered keywords are kept in memory, by their texts' hashes.
qsizetype numberedAsRepeats(const RunResult& result)
{
    const TextLines& keywords = result.list.keywords;
    const auto name = [&keywords](qsizetype i) { return keywords.line(i).toCaseFolded(); };
    std::vector<std::pair<size_t, qsizetype>> numbered;
    numbered.reserve(size_t(result.pagesNumbered));
    for (qsizetype i = 0; i < result.outcomes.size(); ++i)
        if (result.outcomes.numbered(i))
            numbered.emplace_back(qHash(name(i)), i);
    std::sort(numbered.begin(), numbered.end());
    std::vector<bool> repeat(numbered.size());
    for (qsizetype j = 0; j < result.outcomes.size(); ++j) {
        if (result.outcomes.at(j) != KeywordOutcome::Written)
            continue;
        const QString keyword = name(j);
        const auto [from, to] = std::equal_range(numbered.begin(), numbered.end(), std::pair(qHash(keyword), j),
            [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto at = from; at != to; ++at)
            if (at->second > j && name(at->second) == keyword)
                repeat[size_t(at - numbered.begin())] = true;
    }
    return qsizetype(std::count(repeat.begin(), repeat.end(), true));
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
    const QString written = writtenIn(result.pagesWritten, nativeFolder);
    if (result.cancelled) {
        // A run over the whole list again would give every page written now a numbered copy: the rest of the
        // list alone makes the missing ones.
        const QString text
            = (result.memoryRanOut
                    ? QStringLiteral("The run stopped as the memory ran out after %1 of %2 keywords: %3. Close other "
                                     "programs, then delete the first %1 lines of list.txt and make the pages again: "
                                     "that makes the pages of the other keywords, where a run over the whole list "
                                     "would add a numbered copy of every page written now.")
                    : QStringLiteral("The run was cancelled after %1 of %2 keywords: %3."))
                  .arg(localeNumber(result.outcomes.size()), localeNumber(result.list.keywords.size()), written);
        if (result.keywordsSkipped() == 0)
            return { result.memoryRanOut ? MessageIcon::Exclamation : MessageIcon::Information, text };
        return skippedMessage(result, text + u' ');
    }
    if (result.keywordsSkipped() == 0)
        return { MessageIcon::Information,
            QStringLiteral("HTML files created in ") + nativeFolder + QStringLiteral(" directory.") };
    const QString again = result.pagesWritten == 0
        ? QString()
        : QStringLiteral("\n\nA run over the whole list again would add a numbered copy of every page written now: "
                         "to make only the missing pages, keep in list.txt just the keywords that got none, then "
                         "make the pages again.");
    return skippedMessage(result, written + QStringLiteral("; "), again);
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
        return QStringLiteral("a channel through which programs pass data (a named pipe)");
    case PathKind::Device:
        return QStringLiteral("a device");
    case PathKind::Socket:
        return QStringLiteral("a point through which programs talk to each other (a socket)");
    }
    return {};
}

QString folderInWords(const QString& nativeFolder)
{
    const QString fixed = fixedWorkingFolder();
    // The fixed folder is turned into its native form first, as nativeFolder comes in that form.
    // An empty fixed folder matches nothing, and the comparison is exact, so another spelling of
    // the same folder is shown as a path.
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
            + errorInWords(result.outcomes.systemError(i), Subject::Folder);
    case KeywordOutcome::FolderMoved:
        return QStringLiteral("not written: the working folder was moved, deleted or replaced during the run");
    case KeywordOutcome::NotWritten:
        return QStringLiteral("could not be written: ") + errorInWords(result.outcomes.systemError(i), Subject::Pages);
    case KeywordOutcome::EveryNameTaken:
        return QStringLiteral("its name, and its name with every number from 0 to %1, are taken: move some of those "
                              "pages out of the folder")
            .arg(localeNumber(largestSuffix));
    case KeywordOutcome::TakenAndTooLongForANumber:
        return QStringLiteral("its name is taken, and too long for a file name once a number is added: make it "
                              "shorter");
    case KeywordOutcome::ConnectionLost:
        return QStringLiteral("could not be written: the connection to the working folder was lost (")
            + result.outcomes.systemError(i) + u')';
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
    case ListStatus::Unreadable: {
        const QString advice = adviceFor(list.readError, Subject::List);
        const QString why = errorInWords(list.readError, Subject::List);
        return Message { MessageIcon::Critical,
            QStringLiteral("list.txt in %1 could not be read%2, so no page was written.%3")
                .arg(nativeFolder,
                    why == list.readError ? QStringLiteral(" (%1)").arg(why) : QStringLiteral(": ") + why,
                    advice.isEmpty() ? QString() : QStringLiteral(" %1, then make the pages again.").arg(advice)) };
    }
    case ListStatus::NotAFile:
        return Message { MessageIcon::Critical,
            QStringLiteral("list.txt in %1 is %2, not a file, so no page was written. %3 reads its keywords only "
                           "from a plain text file: put one of that name in its place, with one keyword per line.")
                .arg(nativeFolder, pathKindText(list.whatItIs), Product::applicationTitle) };
    case ListStatus::TooLarge: {
        const LimitInWords limit = limitInWords(list.memoryAvailable.bound);
        const QString needs
            = QStringLiteral("list.txt in %1 is too large for %2: its %3 of keywords may need up to %4")
                  .arg(nativeFolder, limit.of, dataSize(std::uint64_t(list.fileSize)), dataSize(list.memoryNeeded));
        const QString advice = QStringLiteral(" No page was written. Split the list into smaller ones, or %1 and try "
                                              "again.")
                                   .arg(limit.advice);
        if (!list.memoryRanOut)
            return Message { MessageIcon::Critical,
                needs + QStringLiteral(", and ") + limit.leaves.arg(dataSize(list.memoryAvailable.bytes)) + u'.'
                    + advice };
        // Other programs may have taken the memory that was free as the run began.
        const QString before = list.memoryAvailable.bytes == std::numeric_limits<std::uint64_t>::max()
            ? QStringLiteral(", and")
            : QStringLiteral("; %1 as the run began, but").arg(limit.left.arg(dataSize(list.memoryAvailable.bytes)));
        return Message { MessageIcon::Critical,
            needs + before + QStringLiteral(" the memory ran out as it was used.") + advice };
    }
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
    if (result.pagesNumbered > 0) {
        const qsizetype repeats = numberedAsRepeats(result);
        if (repeats > 0)
            message.text += repeats == 1
                ? QStringLiteral("\n\n1 page got a number added to its name, because list.txt holds its keyword more "
                                 "than once and the page of an earlier line has the name.")
                : QStringLiteral("\n\n%1 pages got a number added to their names, because list.txt holds their "
                                 "keywords more than once and the pages of earlier lines have the names.")
                      .arg(localeNumber(repeats));
        if (const qsizetype found = result.pagesNumbered - repeats; found > 0)
            message.text += found == 1
                ? QStringLiteral("\n\n1 page got a number added to its name, because a file of that name was already "
                                 "in the folder (from an earlier run, say).")
                : QStringLiteral("\n\n%1 pages got a number added to their names, because files of those names were "
                                 "already in the folder (from an earlier run, say).")
                      .arg(localeNumber(found));
    }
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
        message.text += QStringLiteral("\n\nPages were written straight under their own names, as the disk or "
                                       "server that holds this folder offers no safer way (as on USB sticks and memory "
                                       "cards, whose file system is FAT or exFAT, and on some network folders): if the "
                                       "program is ever stopped by force, the disk removed or the connection lost "
                                       "during a run, the page being written may be left incomplete.");
    return message;
}

Message workNotStartedMessage()
{
    return { MessageIcon::Critical,
        QStringLiteral("Nothing was done: the system would not start the work (too many programs may be running, or "
                       "too little memory is free). Close other programs and try again.") };
}
