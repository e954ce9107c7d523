#include "page_generation/generation_run.h"

#include "page_generation/keyword_list.h"
#include "page_generation/page_encoding.h"
#include "page_generation/page_name.h"
#include "page_generation/product.h"
#include "platform/file_system.h"
#include "platform/process_memory.h"
#include "platform/random_source.h"
#include "text/text_lines.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr int largestSuffix = 10000;
// A line of more code units than this holds more than 255 characters in any encoding, as none spends more
// than four bytes on one: no file name can take it, and it is skipped without being decoded.
constexpr qsizetype longestLineOfAName = 4 * 255;
// Random draws before the numbers are tried in order; only a folder crowded with numbered pages gets that far.
constexpr int randomDrawsPerKeyword = 100;

// Writes each page whole under no name, then gives it the first free name: a page is seen whole or not at all.
class PageWriter {
public:
    // folder: the working folder held open, or nothing with the reason it could not be opened in error.
    PageWriter(std::unique_ptr<OpenFolder> folder, const QString& error, RandomSource& random,
        const PageTemplate& pageTemplate)
        : random_(random)
        , pageTemplate_(pageTemplate)
        , folder_(std::move(folder))
    {
        if (!folder_) {
            folderProblem_ = SkipReason::FolderNotOpened;
            folderError_ = error;
        }
    }

    // Writes the page for one keyword under the first free name; returns the stem last tried.
    QString write(const QString& keyword, KeywordOutcome& outcome)
    {
        if (const StemProblem problem = pageStemProblem(keyword); !problem.isNone()) {
            outcome.skipped = SkipReason::StemRefused;
            outcome.stemProblem = problem;
            return keyword;
        }
        if (!folderProblem_ && !folder_->stillAtItsPath()) {
            folderError_ = folder_->connectionLost();
            folderProblem_ = folderError_.isEmpty() ? SkipReason::FolderMoved : SkipReason::ConnectionLost;
        }
        if (folderProblem_) {
            outcome.skipped = folderProblem_;
            outcome.systemError = folderError_;
            return keyword;
        }
        // The first number not yet known to be taken; every number is taken once it passes the largest.
        const auto crowded = firstUnknownSuffix_.constFind(keyword);
        if (crowded != firstUnknownSuffix_.cend() && *crowded > largestSuffix) {
            // The draws the memo saves are still taken, so that later keywords get the names that a run without
            // the memo, trying every name again, would give them.
            for (int draw = 0; draw < randomDrawsPerKeyword; ++draw)
                random_.next();
            markEveryNameTaken(keyword, outcome);
            return keyword;
        }
        QString error;
        const std::unique_ptr<PendingFile> file
            = folder_->write(pageTemplate_.fileBytes(toPageEncoding(keyword)), error);
        if (!file) {
            notWritten(error, outcome);
            return keyword;
        }
        return name(*file, keyword, crowded == firstUnknownSuffix_.cend() ? 0 : *crowded, outcome);
    }

    bool wroteFilesInPlace() const { return folder_ && folder_->wroteFilesInPlace(); }

    // What was written is on the disk before the closing message says so.
    std::unique_ptr<FolderFlush> flush() { return folder_ ? folder_->flush() : std::make_unique<FinishedFlush>(); }

private:
    QString name(PendingFile& file, const QString& keyword, int firstUnknown, KeywordOutcome& outcome)
    {
        if (tryName(file, keyword, outcome))
            return keyword;
        for (int draw = 0; draw < randomDrawsPerKeyword; ++draw) {
            const int suffix = suffixForDraw(random_.next());
            if (suffix < firstUnknown)
                continue;
            if (QString stem = keyword + QString::number(suffix); tryNumberedName(file, stem, suffix, outcome))
                return stem;
        }
        for (int suffix = firstUnknown; suffix <= largestSuffix; ++suffix) {
            if (QString stem = keyword + QString::number(suffix); tryNumberedName(file, stem, suffix, outcome)) {
                firstUnknownSuffix_.insert(keyword, outcome.written() ? suffix + 1 : suffix);
                return stem;
            }
        }
        firstUnknownSuffix_.insert(keyword, largestSuffix + 1);
        markEveryNameTaken(keyword, outcome);
        return keyword;
    }

    static void markEveryNameTaken(const QString& keyword, KeywordOutcome& outcome)
    {
        outcome.skipped = fitsInAFileName(keyword + QString::number(largestSuffix))
            ? SkipReason::EveryNameTaken
            : SkipReason::TakenAndTooLongForANumber;
    }

    void notWritten(const QString& error, KeywordOutcome& outcome)
    {
        outcome.skipped = SkipReason::NotWritten;
        outcome.systemError = error;
        // A folder whose connection was lost takes no more pages: this keyword and the rest are told so.
        if (QString lost = folder_->connectionLost(); !lost.isEmpty()) {
            folderProblem_ = outcome.skipped = SkipReason::ConnectionLost;
            folderError_ = outcome.systemError = std::move(lost);
        }
    }

    bool tryNumberedName(PendingFile& file, const QString& stem, int suffix, KeywordOutcome& outcome)
    {
        // "COM" with a number can make a device name that Windows refuses, and a number can make a name too
        // long: count such a name as taken.
        if (isReservedDeviceName(stem) || !fitsInAFileName(stem))
            return false;
        const bool done = tryName(file, stem, outcome);
        if (done && outcome.written())
            outcome.suffix = suffix;
        return done;
    }

    // True when the name is settled: written, or failed for a reason other than being taken.
    bool tryName(PendingFile& file, const QString& stem, KeywordOutcome& outcome)
    {
        QString error;
        switch (file.name(stem + pageExtension, error)) {
        case NewFileResult::Written:
            return true;
        case NewFileResult::AlreadyExists:
            return false;
        case NewFileResult::Failed:
            notWritten(error, outcome);
            return true;
        }
        return true;
    }

    RandomSource& random_;
    const PageTemplate& pageTemplate_;
    std::unique_ptr<OpenFolder> folder_;
    std::optional<SkipReason> folderProblem_; // once set, every later keyword is skipped with it
    QString folderError_;
    // Keywords whose random draws all met taken names, with the first number not known to be taken: the numbers
    // below it are not tried again in this run.
    QHash<QString, int> firstUnknownSuffix_;
};

// The flush goes on off the window's thread; the progress is told meanwhile, so that the window stays alive and
// the wait can be ended.
void waitForTheDisk(FolderFlush& flush, RunProgress* progress, RunResult& result)
{
    constexpr std::chrono::milliseconds lookEvery { 20 };
    while (!flush.wait(lookEvery, result.flushError)) {
        if (progress && !progress->savingToDisk()) {
            result.flushUnconfirmed = true;
            return;
        }
    }
}

} // namespace

int suffixForDraw(float draw)
{
    const float scaled = draw * 10000.0f;
    return static_cast<int>(std::nearbyint(scaled));
}

void RunOutcomes::add(const KeywordOutcome& outcome)
{
    if (outcome.written()) {
        codes_.push_back(outcome.suffix >= 0 ? writtenWithNumber : writtenAsIs);
        return;
    }
    if (*outcome.skipped != SkipReason::StemRefused) {
        const bool withError = outcome.skipped == SkipReason::FolderNotOpened
            || outcome.skipped == SkipReason::NotWritten || outcome.skipped == SkipReason::ConnectionLost;
        if (withError && (systemErrors_.empty() || systemErrors_.back().second != outcome.systemError))
            systemErrors_.emplace_back(size(), outcome.systemError);
        codes_.push_back(quint8(skippedFor + quint8(*outcome.skipped)));
        return;
    }
    const StemProblem& problem = outcome.stemProblem;
    if (problem.kind == StemProblem::Kind::RefusedCharacter)
        codes_.push_back(quint8(refusedCharacter + StemProblem::refusedCharacters.indexOf(problem.character)));
    else
        codes_.push_back(quint8(stemRefusedFor + quint8(problem.kind)));
}

bool RunOutcomes::namesKeyword(qsizetype i) const
{
    return codes_.at(size_t(i)) == skippedFor + quint8(SkipReason::EveryNameTaken);
}

QString RunOutcomes::skipReason(qsizetype i, const QString& keyword) const
{
    const quint8 code = codes_.at(size_t(i));
    if (code <= writtenWithNumber)
        return {};
    if (code >= refusedCharacter)
        return StemProblem { StemProblem::Kind::RefusedCharacter,
            StemProblem::refusedCharacters.at(code - refusedCharacter) }
            .text();
    if (code >= stemRefusedFor)
        return StemProblem { StemProblem::Kind(code - stemRefusedFor) }.text();
    // The error of the stretch this keyword belongs to.
    const auto systemError = [&] {
        return std::prev(
            std::upper_bound(systemErrors_.begin(), systemErrors_.end(), i,
                [](qsizetype row, const std::pair<qsizetype, QString>& stretch) { return row < stretch.first; }))
            ->second;
    };
    switch (SkipReason(code - skippedFor)) {
    case SkipReason::StemRefused:
        break;
    case SkipReason::FolderNotOpened:
        return QStringLiteral("could not be written: the working folder cannot be opened: ") + systemError();
    case SkipReason::FolderMoved:
        return QStringLiteral("not written: the working folder was moved, deleted or replaced during the run");
    case SkipReason::NotWritten:
        return QStringLiteral("could not be written: ") + systemError();
    case SkipReason::EveryNameTaken:
        return QStringLiteral("every name from %1%2.html to %1%3.html is taken")
            .arg(keyword, QString::number(0), QString::number(largestSuffix));
    case SkipReason::TakenAndTooLongForANumber:
        return QStringLiteral("its name is taken, and too long for a file name once a number is added");
    case SkipReason::ConnectionLost:
        return QStringLiteral("could not be written: the connection to the working folder was lost: ") + systemError();
    }
    return {};
}

QString RunResult::skipReason(qsizetype i) const
{
    return outcomes.skipReason(i, outcomes.namesKeyword(i) ? list.keywords.line(i) : QString());
}

RunResult runGeneration(
    const RunInputs& inputs, const QString& folder, FileSystem& fileSystem, RandomSource& random, RunProgress* progress)
{
    RunResult result;
    PageInputs page = inputs.page;
    if (page.title.isEmpty())
        page.title = Product::promotionUrl();
    result.title = page.title;

    // The folder is held before its list is read, so that the whole run, its list included, belongs to the
    // folder that was there when it began. One that cannot be opened gets no page; its list is still read, by
    // its path, for the message to name every keyword.
    QString folderError;
    std::unique_ptr<OpenFolder> openFolder = fileSystem.openFolder(folder, folderError);
    const std::uint64_t memoryAvailable = inputs.memoryAvailable.value_or(availableMemoryBytes());
    result.list = openFolder ? reloadKeywordList(*openFolder, progress, memoryAvailable)
                             : reloadKeywordList(fileSystem, folder, progress, memoryAvailable);
    const TextLines& keywords = result.list.keywords;

    const PageForm form = inputs.noRefresh ? PageForm::Plain : PageForm::Refresh;
    const PageTemplate pageTemplate(page, form);
    PageWriter writer(std::move(openFolder), folderError, random, pageTemplate);

    const qsizetype total = keywords.size();
    try {
        result.outcomes.reserve(total);
    } catch (const std::bad_alloc&) {
        refuseForMemory(result.list);
        return result;
    }
    TextLines::Span keyword;
    try {
        for (qsizetype i = 0; i < total; ++i) {
            keyword = i == 0 ? keywords.span(0) : keywords.next(keyword);
            KeywordOutcome outcome;
            if (keyword.size() > longestLineOfAName) {
                outcome.skipped = SkipReason::StemRefused;
                outcome.stemProblem = { StemProblem::Kind::TooLong };
            } else
                result.lastStem = writer.write(keywords.text(keyword), outcome);
            result.outcomes.add(outcome);
            if (outcome.written()) {
                ++result.pagesWritten;
                if (inputs.pageWritten)
                    inputs.pageWritten(i, result.lastStem + pageExtension);
            }
            if (progress && !progress->keywordDone(i + 1, total) && i + 1 < total) {
                result.cancelled = true;
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        // The pages written so far are whole; the run ends there as a cancelled one does.
        result.memoryRanOut = true;
        result.cancelled = true;
        if (result.pagesWritten == 0) {
            result.outcomes = {};
            refuseForMemory(result.list);
            return result;
        }
        keyword = keywords.span(result.outcomes.size() - 1); // the last keyword dealt with
    }
    if (result.pagesWritten > 0)
        waitForTheDisk(*writer.flush(), progress, result);
    result.pagesWrittenInPlace = writer.wroteFilesInPlace();
    // Only the last page is built as text: the window shows it, the files need only its bytes. A keyword too
    // long for a file name was never decoded whole, and stands as the window shows it in both.
    if (!result.outcomes.isEmpty()) {
        const QString lastShown = keywordShown(keywords, keyword, longestKeywordShown);
        result.lastStem
            = keyword.size() > longestLineOfAName ? lastShown : keywordShown(result.lastStem, longestKeywordShown);
        result.lastPage = pageTemplate.page(lastShown);
    }
    result.noRefresh = false;
    return result;
}
