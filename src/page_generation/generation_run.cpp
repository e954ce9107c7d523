// SPDX-License-Identifier: GPL-3.0-or-later
#include "page_generation/generation_run.h"

#include "page_generation/keyword_list.h"
#include "page_generation/page_name.h"
#include "page_generation/product.h"
#include "platform/file_system.h"
#include "platform/random_source.h"
#include "text/text_lines.h"

#include <QHash>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Random draws before the numbers are tried in order; only a folder crowded with numbered pages gets that far.
constexpr int randomDrawsPerKeyword = 100;
// How long the run waits for the disk before it looks whether the wait is to end.
constexpr std::chrono::milliseconds lookAtTheDiskEvery { 20 };

// Writes each page whole under no name, then gives it the first free name: a page is seen whole or not at all.
class PageWriter {
public:
    // folder: the working folder held open, or nothing with the reason it could not be opened in error.
    PageWriter(OpenFolder* folder, const QString& error, RunControl& control, RandomSource& random,
        const PageTemplate& pageTemplate)
        : folder_(folder)
        , control_(control)
        , random_(random)
        , pageTemplate_(pageTemplate)
    {
        if (!folder_) {
            folderProblem_ = KeywordOutcome::FolderNotOpened;
            folderError_ = error;
        }
    }

    // The bytes of the keyword's page.
    QByteArray pageBytes(const QString& keyword) const { return pageTemplate_.fileBytes(toPageEncoding(keyword)); }

    // Whether write() would now write the keyword's page before it names it; it may still not, as a page before
    // it can leave the folder moved, or every name of the keyword taken.
    bool mayWrite(const QString& keyword) const
    {
        const auto crowded = firstUnknownSuffix_.constFind(keyword);
        return pageStemProblem(keyword).isNone() && !folderProblem_
            && (crowded == firstUnknownSuffix_.cend() || *crowded <= largestSuffix);
    }

    // Writes the page for one keyword under the first free name; stem is then the stem last tried and
    // systemError the system's reason where the outcome comes with one. writeBytes(error) writes the page's bytes
    // under no name (a file, or nothing with error set), or tells that the run ends here (nothing at all). The file
    // written, named or not, is left in file, for the caller to let go.
    template <typename WriteBytes>
    KeywordOutcome write(const QString& keyword, QString& stem, QString& systemError,
        std::unique_ptr<PendingFile>& file, WriteBytes writeBytes)
    {
        stem = keyword;
        if (!pageStemProblem(keyword).isNone())
            return KeywordOutcome::StemRefused;
        if (!folderProblem_ && !folder_->stillAtItsPath()) {
            folderError_ = folder_->connectionLost();
            folderProblem_ = folderError_.isEmpty() ? KeywordOutcome::FolderMoved : KeywordOutcome::ConnectionLost;
        }
        if (folderProblem_) {
            systemError = folderError_;
            return *folderProblem_;
        }
        // The first number not yet known to be taken; every number is taken once it passes the largest.
        const auto crowded = firstUnknownSuffix_.constFind(keyword);
        if (crowded != firstUnknownSuffix_.cend() && *crowded > largestSuffix) {
            // The draws the memo saves are still taken, so that later keywords get the names that a run without
            // the memo, trying every name again, would give them.
            for (int draw = 0; draw < randomDrawsPerKeyword; ++draw)
                control_.draw(random_);
            return everyNameTaken(keyword);
        }
        QString error;
        std::optional<std::unique_ptr<PendingFile>> written = writeBytes(error);
        if (!written)
            return KeywordOutcome::NotWritten; // the window gave up on the run: it ends here
        file = std::move(*written);
        if (!file)
            return notWritten(error, systemError);
        if (const std::optional<KeywordOutcome> settled = tryName(*file, keyword, systemError))
            return *settled;
        return nameWithANumber(*file, keyword, crowded == firstUnknownSuffix_.cend() ? 0 : *crowded, stem, systemError);
    }

private:
    // The keyword's own name is taken: the first free numbered one, its numbers drawn from the random sequence.
    KeywordOutcome nameWithANumber(
        PendingFile& file, const QString& keyword, int firstUnknown, QString& stem, QString& systemError)
    {
        std::optional<KeywordOutcome> settled;
        for (int draw = 0; draw < randomDrawsPerKeyword; ++draw) {
            const std::optional<float> drawn = control_.draw(random_);
            if (!drawn)
                return KeywordOutcome::NotWritten; // the window gave up on the run: it ends here
            const int suffix = suffixForDraw(*drawn);
            if (suffix < firstUnknown)
                continue;
            if (QString numbered = keyword + QString::number(suffix);
                (settled = tryNumberedName(file, numbered, systemError))) {
                stem = std::move(numbered);
                return *settled;
            }
        }
        for (int suffix = firstUnknown; suffix <= largestSuffix; ++suffix) {
            if (QString numbered = keyword + QString::number(suffix);
                (settled = tryNumberedName(file, numbered, systemError))) {
                firstUnknownSuffix_.insert(
                    keyword, *settled == KeywordOutcome::WrittenWithNumber ? suffix + 1 : suffix);
                stem = std::move(numbered);
                return *settled;
            }
        }
        firstUnknownSuffix_.insert(keyword, largestSuffix + 1);
        return everyNameTaken(keyword);
    }

    static KeywordOutcome everyNameTaken(const QString& keyword)
    {
        return fitsInAFileName(keyword + QString::number(largestSuffix)) ? KeywordOutcome::EveryNameTaken
                                                                         : KeywordOutcome::TakenAndTooLongForANumber;
    }

    KeywordOutcome notWritten(const QString& error, QString& systemError)
    {
        // A folder whose connection was lost takes no more pages: this keyword and the rest are told so.
        if (QString lost = folder_->connectionLost(); !lost.isEmpty()) {
            folderProblem_ = KeywordOutcome::ConnectionLost;
            folderError_ = systemError = std::move(lost);
            return KeywordOutcome::ConnectionLost;
        }
        systemError = error;
        return KeywordOutcome::NotWritten;
    }

    std::optional<KeywordOutcome> tryNumberedName(PendingFile& file, const QString& stem, QString& systemError)
    {
        // "COM" with a number can make a device name that Windows refuses, and a number can make a name too
        // long: count such a name as taken.
        if (isReservedDeviceName(stem) || !fitsInAFileName(stem))
            return std::nullopt;
        const std::optional<KeywordOutcome> settled = tryName(file, stem, systemError);
        if (settled == KeywordOutcome::Written)
            return KeywordOutcome::WrittenWithNumber;
        return settled;
    }

    // The outcome once the name is settled: written, or failed for a reason other than being taken.
    std::optional<KeywordOutcome> tryName(PendingFile& file, const QString& stem, QString& systemError)
    {
        QString error;
        switch (file.name(stem + pageExtension, error)) {
        case NewFileResult::Written:
            return KeywordOutcome::Written;
        case NewFileResult::AlreadyExists:
            return std::nullopt;
        case NewFileResult::Failed:
            break;
        }
        return notWritten(error, systemError);
    }

    OpenFolder* folder_;
    RunControl& control_;
    RandomSource& random_;
    const PageTemplate& pageTemplate_;
    std::optional<KeywordOutcome> folderProblem_; // once set, every later keyword is skipped with it
    QString folderError_;
    // Keywords whose random draws all met taken names, with the first number not known to be taken: the numbers
    // below it are not tried again in this run.
    QHash<QString, int> firstUnknownSuffix_;
};

// Whether the folder keeps each write waiting on a server at a distance, told from the run's first pages. A local
// disk writes a page in tens of microseconds; a network or FUSE mount waits a round trip for each of the several
// calls a page's write makes, a quarter of a millisecond even from a server on the same machine, and tens of
// milliseconds from one at a distance: a quarter of a millisecond lies between.
class WriteTimes {
public:
    static constexpr std::chrono::microseconds slowWrite { 250 };
    static constexpr size_t pagesTimed = 7;

    bool timing() const { return times_.size() < pagesTimed; }
    // True once, as the last page timed shows the writes slow: half of them or more took longer than slowWrite.
    bool add(std::chrono::steady_clock::duration took)
    {
        times_.push_back(took);
        if (timing())
            return false;
        std::nth_element(times_.begin(), times_.begin() + pagesTimed / 2, times_.end());
        return times_[pagesTimed / 2] > slowWrite;
    }

private:
    std::vector<std::chrono::steady_clock::duration> times_;
};

// Writes pages' bytes into the folder under no name on a few threads of their own, ahead of the run's thread, which
// names them in list order as it would name pages it wrote itself, and lets them go on these threads again: a
// folder at a distance then works on several pages at once. A page not taken is dropped, and leaves nothing.
class PagesAhead {
public:
    static constexpr int workers = OpenFolder::lanes;
    // Pages taken from the list ahead of the one being named, so that memory stays bounded.
    static constexpr qsizetype inFlight = 2 * workers;

    struct Page {
        QByteArray bytes;
        // Once done, what the write gave.
        std::unique_ptr<PendingFile> file;
        QString error;
        bool outOfMemory = false;
        bool done = false;
    };

    explicit PagesAhead(OpenFolder& folder)
        : folder_(folder)
    {
    }
    // The pages not begun are dropped; the writes under way and the pages let go are waited for, so that nothing
    // touches the folder after.
    ~PagesAhead()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
            queue_.clear();
        }
        work_.notify_all();
        for (std::thread& worker : workers_)
            worker.join();
    }
    PagesAhead(const PagesAhead&) = delete;
    PagesAhead& operator=(const PagesAhead&) = delete;

    // False when no thread could be had: the pages are then written by the run's thread.
    bool start()
    {
        try {
            while (workers_.size() < size_t(workers))
                workers_.emplace_back([this, lane = int(workers_.size()) + 1] { work(lane); });
        } catch (const std::system_error&) {
        }
        return !workers_.empty();
    }

    std::shared_ptr<Page> add(QByteArray bytes)
    {
        auto page = std::make_shared<Page>();
        page->bytes = std::move(bytes);
        {
            const std::lock_guard lock(mutex_);
            queue_.push_back(page);
        }
        work_.notify_one();
        return page;
    }

    // Waits until the page is written; out of memory as its write was.
    std::unique_ptr<PendingFile> take(Page& page, QString& error)
    {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&page] { return page.done; });
        if (page.outOfMemory)
            throw std::bad_alloc();
        error = std::move(page.error);
        return std::move(page.file);
    }

    // A page named, or given no name, is let go on a worker: what is left of it can wait on the folder too.
    void letGo(std::unique_ptr<PendingFile> file)
    {
        {
            const std::lock_guard lock(mutex_);
            letGo_.push_back(std::move(file));
        }
        work_.notify_one();
    }

private:
    void work(int lane)
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            work_.wait(lock, [this] { return stopping_ || !queue_.empty() || !letGo_.empty(); });
            if (!letGo_.empty()) {
                std::unique_ptr<PendingFile> file = std::move(letGo_.front());
                letGo_.pop_front();
                lock.unlock();
                file.reset();
                lock.lock();
                continue;
            }
            if (queue_.empty())
                return;
            const std::shared_ptr<Page> page = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            std::unique_ptr<PendingFile> file;
            QString error;
            bool outOfMemory = false;
            try {
                file = folder_.write(page->bytes, error, lane);
            } catch (const std::bad_alloc&) {
                outOfMemory = true;
            }
            lock.lock();
            page->file = std::move(file);
            page->error = std::move(error);
            page->outOfMemory = outOfMemory;
            page->done = true;
            done_.notify_all();
        }
    }

    OpenFolder& folder_;
    std::mutex mutex_;
    std::condition_variable work_; // a page to write, or the end
    std::condition_variable done_; // a page written
    std::deque<std::shared_ptr<Page>> queue_;
    std::deque<std::unique_ptr<PendingFile>> letGo_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

// The title the pages carry: the title field, or the promotion URL when it is empty.
QString titleOfPages(const QString& titleField)
{
    return titleField.isEmpty() ? Product::promotionUrl() : titleField;
}

// Reads list.txt of the folder held open, or by its path where none is held, telling the control how far it is;
// a stop asked of the control ends the reading.
KeywordList readListTelling(
    FileSystem& fileSystem, const QString& folder, OpenFolder* held, AvailableMemory memory, RunControl& control)
{
    control.setProgress(RunControl::Stage::Reading, 0, 0);
    return reloadKeywordList(fileSystem, folder, held, memory, [&control](qint64 done, qint64 total) {
        control.setProgress(RunControl::Stage::Reading, done, total);
        return !control.stopWritingAsked();
    });
}

// One run, step by step, telling the window as it goes; it ends as soon as the window stops listening.
class Run {
public:
    Run(const RunInputs& inputs, RandomSource& random, RunControl& control)
        : inputs_(inputs)
        , random_(random)
        , control_(control)
    {
    }

    void go(const QString& folder, FileSystem& fileSystem)
    {
        if (openFolder(folder, fileSystem) && readList(folder, fileSystem) && writePages())
            waitForTheDisk();
        // Letting go of the folder can wait on it too, as its last writes are closed.
        folder_.reset();
    }

private:
    // The folder is held before its list is read, so that the whole run, its list included, belongs to the folder
    // that was there when it began. One that cannot be opened gets no page; its list is still read, by its path, for
    // the message to name every keyword.
    bool openFolder(const QString& folder, FileSystem& fileSystem)
    {
        pageTemplate_.emplace(pageTemplateFor(inputs_));
        RunNews title;
        title.title = titleOfPages(inputs_.page.title);
        control_.tell(std::move(title));
        if (!control_.listening())
            return false;
        folder_ = fileSystem.openFolder(folder, folderError_);
        if (folder_)
            folder_->countAnswersIn(control_.stepCounter());
        return true;
    }

    bool readList(const QString& folder, FileSystem& fileSystem)
    {
        RunNews news;
        news.list = readListTelling(fileSystem, folder, folder_.get(), inputs_.memoryAvailable, control_);
        list_ = *news.list;
        keywords_ = list_.keywords;
        // A byte a keyword; the memory that seemed enough for the list can be taken meanwhile, and the list is then
        // refused as too large.
        bool reserved = true;
        try {
            news.outcomes.reserve(keywords_.size());
        } catch (const std::bad_alloc&) {
            refuseForMemory(*news.list);
            keywords_ = {};
            reserved = false;
        }
        control_.tell(std::move(news));
        control_.setProgress(RunControl::Stage::Writing, 0, keywords_.size());
        return reserved && control_.listening();
    }

    // Writes a page per keyword until the list ends or the run is asked to stop. False when the run is to end here:
    // given up, or out of memory before any page was written, when the list is refused as too large.
    bool writePages()
    {
        PageWriter writer(folder_.get(), folderError_, control_, random_, *pageTemplate_);
        const qsizetype total = keywords_.size();
        try {
            // The keywords taken from the list and not yet dealt with, in order; with pages written ahead, theirs.
            std::deque<Upcoming> upcoming;
            std::optional<PagesAhead> ahead; // destroyed first: no page is written once the run leaves here
            WriteTimes times;
            qsizetype taken = 0;
            TextLines::Span last;
            const auto takeKeyword = [&] {
                last = taken++ == 0 ? keywords_.span(0) : keywords_.next(last);
                Upcoming keyword { last, {}, {} };
                if (last.size() <= longestLineOfAName)
                    keyword.text = keywords_.text(last);
                return keyword;
            };
            for (qsizetype i = 0; i < total; ++i) {
                // The keyword in hand, and with workers the pages after it, so many at most.
                while (taken < total
                    && (upcoming.empty() || (ahead && qsizetype(upcoming.size()) <= PagesAhead::inFlight))) {
                    Upcoming next = takeKeyword();
                    if (ahead && next.span.size() <= longestLineOfAName && writer.mayWrite(next.text))
                        next.page = ahead->add(writer.pageBytes(next.text));
                    upcoming.push_back(std::move(next));
                }
                const Upcoming keyword = std::move(upcoming.front());
                upcoming.pop_front();
                QString stem;
                QString systemError;
                KeywordOutcome outcome = KeywordOutcome::StemRefused;
                bool timed = false;
                std::unique_ptr<PendingFile> file;
                if (keyword.page) { // only a keyword that can name a file is written ahead
                    outcome = writer.write(keyword.text, stem, systemError, file,
                        [&](QString& error) -> std::optional<std::unique_ptr<PendingFile>> {
                            std::unique_ptr<PendingFile> written = ahead->take(*keyword.page, error);
                            // A window that gave up while the page was written is told of no page after.
                            if (!control_.listening())
                                return std::nullopt;
                            return written;
                        });
                    if (file)
                        ahead->letGo(std::move(file));
                } else if (keyword.span.size() <= longestLineOfAName) {
                    outcome = writer.write(keyword.text, stem, systemError, file,
                        [&](QString& error) -> std::optional<std::unique_ptr<PendingFile>> {
                            const QByteArray bytes = writer.pageBytes(keyword.text);
                            const auto start = std::chrono::steady_clock::now();
                            std::unique_ptr<PendingFile> written = folder_->write(bytes, error);
                            if (!ahead && times.timing())
                                timed = times.add(std::chrono::steady_clock::now() - start);
                            return written;
                        });
                }
                if (timed) {
                    ahead.emplace(*folder_);
                    if (!ahead->start())
                        ahead.reset();
                }
                if (outcome <= KeywordOutcome::WrittenWithNumber)
                    ++pagesWritten_;
                control_.tellOutcome(outcome, systemError, std::move(stem), folder_ && folder_->wroteFilesInPlace());
                if (!control_.listening())
                    return false;
                control_.setProgress(RunControl::Stage::Writing, i + 1, total);
                if (control_.stopWritingAsked() && i + 1 < total) {
                    RunNews cancelled;
                    cancelled.cancelled = true;
                    control_.tell(std::move(cancelled));
                    return true;
                }
            }
        } catch (const std::bad_alloc&) {
            // The pages written so far are whole; the run ends there as a cancelled one does. Without any, the list
            // is refused as too large, and what it told of its keywords goes with it.
            RunNews ended;
            if (pagesWritten_ > 0) {
                ended.memoryRanOut = ended.cancelled = true;
            } else {
                keywords_ = {};
                ended.list = std::move(list_);
                refuseForMemory(*ended.list);
            }
            control_.tell(std::move(ended));
            return pagesWritten_ > 0;
        }
        return true;
    }

    void waitForTheDisk()
    {
        if (pagesWritten_ == 0)
            return;
        control_.setProgress(RunControl::Stage::Saving, 0, 0);
        RunNews flushed;
        while (!folder_->flush(lookAtTheDiskEvery, flushed.flushError)) {
            control_.setProgress(RunControl::Stage::Saving, 0, 0);
            if (control_.stopWaitingAsked()) {
                flushed.flushUnconfirmed = true;
                break;
            }
        }
        control_.tell(std::move(flushed));
    }

    // A keyword taken from the list, decoded unless it is too long to name a file, and its page where it is written
    // ahead.
    struct Upcoming {
        TextLines::Span span;
        QString text;
        std::shared_ptr<PagesAhead::Page> page;
    };

    const RunInputs& inputs_;
    RandomSource& random_;
    RunControl& control_;
    std::optional<PageTemplate> pageTemplate_;
    std::unique_ptr<OpenFolder> folder_;
    QString folderError_;
    KeywordList list_; // shares its lines with the news
    TextLines keywords_;
    qsizetype pagesWritten_ = 0;
};

} // namespace

int suffixForDraw(float draw)
{
    const float scaled = draw * 10000.0f;
    return static_cast<int>(std::nearbyint(scaled));
}

namespace {

bool comesWithASystemError(KeywordOutcome outcome)
{
    return outcome == KeywordOutcome::FolderNotOpened || outcome == KeywordOutcome::NotWritten
        || outcome == KeywordOutcome::ConnectionLost;
}

} // namespace

void RunOutcomes::add(KeywordOutcome outcome, const QString& systemError)
{
    if (comesWithASystemError(outcome) && (systemErrors_.empty() || systemErrors_.back().second != systemError))
        systemErrors_.emplace_back(size(), systemError);
    outcomes_.push_back(outcome);
}

QString RunOutcomes::systemError(qsizetype i) const
{
    if (!comesWithASystemError(at(i)))
        return {};
    // The stretch this keyword belongs to began at the last change of error before it.
    const auto after = std::upper_bound(systemErrors_.begin(), systemErrors_.end(), i,
        [](qsizetype row, const std::pair<qsizetype, QString>& stretch) { return row < stretch.first; });
    return std::prev(after)->second;
}

namespace {

// How the writing and the wait for the disk ended, as news tell it, added to what was told before.
template <typename Told> void addHowItEnded(Told& told, RunNews& news)
{
    told.cancelled = told.cancelled || news.cancelled;
    told.memoryRanOut = told.memoryRanOut || news.memoryRanOut;
    if (!news.flushError.isEmpty())
        told.flushError = std::move(news.flushError);
    told.flushUnconfirmed = told.flushUnconfirmed || news.flushUnconfirmed;
}

} // namespace

void RunOutcomes::append(const RunOutcomes& later)
{
    for (const auto& [first, error] : later.systemErrors_)
        if (systemErrors_.empty() || systemErrors_.back().second != error)
            systemErrors_.emplace_back(size() + first, error);
    outcomes_.insert(outcomes_.end(), later.outcomes_.begin(), later.outcomes_.end());
}

void RunResult::add(RunNews&& news)
{
    if (news.title)
        title = std::move(*news.title);
    qsizetype counted = outcomes.size();
    if (news.list) {
        // The outcomes told belong to the list told before; the room for this one's comes with it.
        list = std::move(*news.list);
        listTold_ = true;
        outcomes = std::move(news.outcomes);
        pagesWritten = pagesNumbered = counted = 0;
    } else {
        outcomes.append(news.outcomes);
    }
    for (qsizetype i = counted; i < outcomes.size(); ++i) {
        pagesWritten += outcomes.written(i);
        pagesNumbered += outcomes.numbered(i);
    }
    if (news.lastStem)
        lastStem = std::move(*news.lastStem);
    pagesWrittenInPlace = pagesWrittenInPlace || news.pagesWrittenInPlace;
    addHowItEnded(*this, news);
}

void RunResult::endWithoutTheRun()
{
    folderStoppedAnswering = true;
    if (!listTold_) {
        list.status = ListStatus::Cancelled;
        return;
    }
    cancelled = cancelled || outcomes.size() < list.keywords.size();
    // The pages written were never confirmed: the disk may hold them only in its cache.
    flushUnconfirmed = pagesWritten > 0;
}

void fillInLastPage(RunResult& result, const PageTemplate& pageTemplate)
{
    if (result.outcomes.isEmpty())
        return;
    const TextLines::Span keyword = result.list.keywords.span(result.outcomes.size() - 1);
    const QString lastShown = keywordShown(result.list.keywords, keyword, longestKeywordShown);
    result.lastStem
        = keyword.size() > longestLineOfAName ? lastShown : keywordShown(result.lastStem, longestKeywordShown);
    result.lastPage = pageTemplate.page(lastShown);
}

PageTemplate pageTemplateFor(const RunInputs& inputs)
{
    PageInputs page = inputs.page;
    page.title = titleOfPages(page.title);
    return PageTemplate(page, inputs.form);
}

void RunControl::cancel()
{
    if (stage() == Stage::Saving)
        stopWaiting();
    else
        stopWriting();
}

RunNews RunControl::takeNews()
{
    const std::lock_guard lock(newsMutex_);
    return std::exchange(news_, {});
}

void RunControl::stopListening()
{
    for (Draws expected = Draws::Allowed; !draws_.compare_exchange_weak(expected, Draws::Stopped);) {
        if (expected == Draws::Stopped)
            return;
        expected = Draws::Allowed; // a draw under way: it ends within nanoseconds
    }
}

void RunControl::setProgress(Stage stage, qint64 done, qint64 total)
{
    done_.store(done, std::memory_order_relaxed);
    total_.store(total, std::memory_order_relaxed);
    stage_.store(stage, std::memory_order_relaxed);
    steps_.fetch_add(1, std::memory_order_relaxed);
}

void RunControl::tell(RunNews&& news)
{
    const std::lock_guard lock(newsMutex_);
    if (!listening())
        return;
    // Only the list comes apart from what was told before: it comes once, before its outcomes.
    if (news.title)
        news_.title = std::move(news.title);
    if (news.list) {
        news_.list = std::move(news.list);
        news_.outcomes = std::move(news.outcomes);
    }
    addHowItEnded(news_, news);
}

void RunControl::tellOutcome(
    KeywordOutcome outcome, const QString& systemError, QString&& stem, bool pagesWrittenInPlace)
{
    const std::lock_guard lock(newsMutex_);
    if (!listening())
        return;
    news_.outcomes.add(outcome, systemError);
    news_.lastStem = std::move(stem);
    news_.pagesWrittenInPlace = news_.pagesWrittenInPlace || pagesWrittenInPlace;
}

std::optional<float> RunControl::draw(RandomSource& random)
{
    Draws expected = Draws::Allowed;
    if (!draws_.compare_exchange_strong(expected, Draws::Drawing))
        return std::nullopt;
    const float drawn = random.next();
    draws_.store(Draws::Allowed);
    return drawn;
}

void runGeneration(
    const RunInputs& inputs, const QString& folder, FileSystem& fileSystem, RandomSource& random, RunControl& control)
{
    Run(inputs, random, control).go(folder, fileSystem);
}

void runReload(const QString& folder, FileSystem& fileSystem, AvailableMemory memoryAvailable, RunControl& control)
{
    QString error;
    const std::unique_ptr<OpenFolder> held = fileSystem.openFolder(folder, error);
    RunNews news;
    news.list = readListTelling(fileSystem, folder, held.get(), memoryAvailable, control);
    control.tell(std::move(news));
}
