#include "page_generation/generation_run.h"

#include "page_generation/background_run.h"

#include "page_generation/keyword_list.h"
#include "page_generation/page_encoding.h"
#include "page_generation/page_name.h"
#include "page_generation/product.h"
#include "platform/file_system.h"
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

// The flush goes on in a process of its own; the progress is told meanwhile, so that the wait can be ended. True once
// the disk has taken the pages or reported a fault (in error); false when the progress ended the wait first.
bool waitForTheDisk(FolderFlush& flush, RunProgress* progress, QString& error)
{
    constexpr std::chrono::milliseconds lookEvery { 20 };
    while (!flush.wait(lookEvery, error)) {
        if (progress && !progress->savingToDisk())
            return false;
    }
    return true;
}

// Draws for a run on a thread of its own, which draws while it waits on its folder: each draw goes through the hold,
// so that a run given up draws no more and the next run has the sequence to itself.
class HeldRandom : public RandomSource {
public:
    HeldRandom(RandomSource& random, RunHold& hold)
        : random_(random)
        , hold_(hold)
    {
    }
    float next() override
    {
        hold_.takeBack();
        const float draw = random_.next();
        hold_.letGo();
        return draw;
    }

private:
    RandomSource& random_;
    RunHold& hold_;
};

// Only the last page is built as text: the window shows it, the files need only its bytes. A keyword too long for a
// file name was never decoded whole, and stands as the window shows it in both.
void showLastPage(RunResult& result, TextLines::Span keyword, const PageTemplate& pageTemplate)
{
    const QString lastShown = keywordShown(result.list.keywords, keyword, longestKeywordShown);
    result.lastStem
        = keyword.size() > longestLineOfAName ? lastShown : keywordShown(result.lastStem, longestKeywordShown);
    result.lastPage = pageTemplate.page(lastShown);
}

// One run, step by step. With a hold (a run on a thread of its own), the run works on its result only while it holds
// it, and lets go while it waits on its folder.
class Run {
public:
    Run(const RunInputs& inputs, RandomSource& random, RunProgress* progress, RunHold* hold)
        : inputs_(inputs)
        , progress_(progress)
        , hold_(hold)
        , random_(hold ? heldRandom_.emplace(random, *hold) : random)
    {
        if (hold_)
            hold_->take([this] { return resultSoFar(); });
    }

    void go(const QString& folder, FileSystem& fileSystem)
    {
        steps(folder, fileSystem);
        // Letting go of the folder can wait on it too, as its last writes are closed.
        waitingOnTheFolder([&] { writer_.reset(); });
    }

    RunResult takeResult() { return std::move(result_); }

private:
    enum class Stage { ReadingList, Writing, Saving };

    void steps(const QString& folder, FileSystem& fileSystem)
    {
        PageInputs page = inputs_.page;
        page.title = result_.title = titleOfPages(page.title);
        pageTemplate_.emplace(page, inputs_.noRefresh ? PageForm::Plain : PageForm::Refresh);
        QString folderError;
        std::unique_ptr<OpenFolder> openFolder = holdFolder(folder, fileSystem, folderError);
        readList(openFolder.get(), folder, fileSystem);
        writer_.emplace(std::move(openFolder), folderError, random_, *pageTemplate_);
        if (!reserveOutcomes())
            return;
        TextLines::Span lastKeyword;
        if (!writePages(lastKeyword))
            return;
        if (!result_.outcomes.isEmpty())
            showLastPage(result_, lastKeyword, *pageTemplate_);
        waitForTheDisk();
        result_.noRefresh = false;
    }

    // The folder is held before its list is read, so that the whole run, its list included, belongs to the folder
    // that was there when it began. One that cannot be opened gets no page; its list is still read, by its path, for
    // the message to name every keyword.
    std::unique_ptr<OpenFolder> holdFolder(const QString& folder, FileSystem& fileSystem, QString& error)
    {
        std::unique_ptr<OpenFolder> openFolder;
        waitingOnTheFolder([&] { openFolder = fileSystem.openFolder(folder, error); });
        return openFolder;
    }

    void readList(OpenFolder* openFolder, const QString& folder, FileSystem& fileSystem)
    {
        const std::uint64_t memory = inputs_.memoryAvailable;
        KeywordList list;
        waitingOnTheFolder([&] {
            list = openFolder ? reloadKeywordList(*openFolder, progress_, memory)
                              : reloadKeywordList(fileSystem, folder, progress_, memory);
        });
        result_.list = std::move(list);
        stage_ = Stage::Writing;
    }

    // A byte a keyword; the memory that seemed enough for the list can be taken meanwhile, and the list is then
    // refused as too large.
    bool reserveOutcomes()
    {
        try {
            result_.outcomes.reserve(result_.list.keywords.size());
        } catch (const std::bad_alloc&) {
            refuseForMemory(result_.list);
            return false;
        }
        return true;
    }

    // Writes a page per keyword until the list ends or the progress stops the run; lastKeyword is then the last keyword
    // dealt with. False when the memory ran out before any page was written: the list is then refused as too large.
    bool writePages(TextLines::Span& lastKeyword)
    {
        const TextLines& keywords = result_.list.keywords;
        const qsizetype total = keywords.size();
        TextLines::Span keyword;
        try {
            for (qsizetype i = 0; i < total; ++i) {
                keyword = i == 0 ? keywords.span(0) : keywords.next(keyword);
                record(i, write(keywords, keyword));
                if (progress_ && !progress_->keywordDone(i + 1, total) && i + 1 < total) {
                    result_.cancelled = true;
                    break;
                }
            }
        } catch (const std::bad_alloc&) {
            // The pages written so far are whole; the run ends there as a cancelled one does.
            result_.memoryRanOut = true;
            result_.cancelled = true;
            if (result_.pagesWritten == 0) {
                result_.outcomes = {};
                refuseForMemory(result_.list);
                return false;
            }
            keyword = keywords.span(result_.outcomes.size() - 1); // the last keyword dealt with
        }
        lastKeyword = keyword;
        return true;
    }

    KeywordOutcome write(const TextLines& keywords, TextLines::Span keyword)
    {
        KeywordOutcome outcome;
        if (keyword.size() > longestLineOfAName) {
            outcome.skipped = SkipReason::StemRefused;
            outcome.stemProblem = { StemProblem::Kind::TooLong };
            return outcome;
        }
        const QString text = keywords.text(keyword);
        QString stem;
        waitingOnTheFolder([&] { stem = writer_->write(text, outcome); });
        result_.lastStem = std::move(stem);
        return outcome;
    }

    void record(qsizetype keyword, const KeywordOutcome& outcome)
    {
        result_.outcomes.add(outcome);
        if (!outcome.written())
            return;
        ++result_.pagesWritten;
        if (hold_) // for a window that gives up on the run before its end
            result_.pagesWrittenInPlace = writer_->wroteFilesInPlace();
        if (inputs_.pageWritten)
            inputs_.pageWritten(keyword, result_.lastStem + pageExtension);
    }

    void waitForTheDisk()
    {
        if (result_.pagesWritten > 0) {
            stage_ = Stage::Saving;
            QString error;
            bool confirmed = true;
            waitingOnTheFolder([&] { confirmed = ::waitForTheDisk(*writer_->flush(), progress_, error); });
            result_.flushError = error;
            result_.flushUnconfirmed = !confirmed;
        }
        result_.pagesWrittenInPlace = writer_->wroteFilesInPlace();
    }

    // What the run leaves when the window gives up on it, told under the hold.
    RunResult resultSoFar()
    {
        RunResult result = std::move(result_);
        switch (stage_) {
        case Stage::ReadingList:
            result.list.status = ListStatus::Cancelled;
            break;
        case Stage::Writing:
            result.cancelled = true;
            if (!result.outcomes.isEmpty())
                showLastPage(result, result.list.keywords.span(result.outcomes.size() - 1), *pageTemplate_);
            break;
        case Stage::Saving:
            result.flushUnconfirmed = true;
            break;
        }
        return result;
    }

    // Runs wait, which waits on the folder, without the hold.
    template <typename Wait> void waitingOnTheFolder(Wait wait)
    {
        if (!hold_) {
            wait();
            return;
        }
        hold_->letGo();
        try {
            wait();
        } catch (const RunHold::GivenUp&) {
            throw;
        } catch (...) {
            hold_->takeBack();
            throw;
        }
        hold_->takeBack();
    }

    const RunInputs& inputs_;
    RunProgress* progress_;
    RunHold* hold_;
    std::optional<HeldRandom> heldRandom_;
    RandomSource& random_;
    std::optional<PageTemplate> pageTemplate_;
    std::optional<PageWriter> writer_;
    RunResult result_;
    Stage stage_ = Stage::ReadingList;
};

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

QString titleOfPages(const QString& titleField)
{
    return titleField.isEmpty() ? Product::promotionUrl() : titleField;
}

RunResult runGeneration(
    const RunInputs& inputs, const QString& folder, FileSystem& fileSystem, RandomSource& random, RunProgress* progress)
{
    Run run(inputs, random, progress, nullptr);
    run.go(folder, fileSystem);
    return run.takeResult();
}

void runGeneration(const RunInputs& inputs, const QString& folder, FileSystem& fileSystem, RandomSource& random,
    RunProgress* progress, RunHold& hold)
{
    try {
        Run run(inputs, random, progress, &hold);
        run.go(folder, fileSystem);
        hold.finish(run.takeResult());
    } catch (const RunHold::GivenUp&) {
        // The window has told the outcome as it stood and gone on without this run.
    }
}
