// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "page_generation/keyword_list.h"
#include "page_generation/page_template.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class FileSystem;
class RandomSource;

struct RunInputs {
    PageInputs page;
    PageForm form = PageForm::Plain; // plain while the no-refresh option is checked
    // The memory the list and the run may take: the window passes what the system leaves it; no limit unless set.
    AvailableMemory memoryAvailable;
};

// What became of one keyword: its page written, or why it got none.
enum class KeywordOutcome : quint8 {
    Written,
    WrittenWithNumber, // its name was taken, so a number was appended to it
    StemRefused, // the keyword cannot name a file (pageStemProblem() says why)
    FolderNotOpened, // with the system's error
    FolderMoved,
    NotWritten, // with the system's error
    EveryNameTaken, // its name and every numbered one
    TakenAndTooLongForANumber,
    ConnectionLost, // with the system's error: the folder of a network or FUSE mount cannot be reached any more
};

// The outcomes of a run, a byte a keyword, in list order. The system's errors are held once for each stretch of
// keywords that met the same one, so that a disk that fills up costs one text however many keywords it refuses.
class RunOutcomes {
public:
    void reserve(qsizetype keywords) { outcomes_.reserve(size_t(keywords)); }
    // systemError: for the outcomes that come with one.
    void add(KeywordOutcome outcome, const QString& systemError = {});
    // The outcomes of the keywords after these.
    void append(const RunOutcomes& later);

    qsizetype size() const { return qsizetype(outcomes_.size()); }
    bool isEmpty() const { return outcomes_.empty(); }
    KeywordOutcome at(qsizetype i) const { return outcomes_.at(size_t(i)); }
    bool written(qsizetype i) const { return at(i) <= KeywordOutcome::WrittenWithNumber; }
    bool numbered(qsizetype i) const { return at(i) == KeywordOutcome::WrittenWithNumber; }
    // The system's error that keyword i met; empty for an outcome without one.
    QString systemError(qsizetype i) const;

private:
    std::vector<KeywordOutcome> outcomes_;
    // The first keyword of every stretch that met another system error than the stretch before, and the error.
    std::vector<std::pair<qsizetype, QString>> systemErrors_;
};

// What a run has told since the window last took its news. A list comes before the outcomes of its keywords, with
// the room they take in memory.
struct RunNews {
    std::optional<QString> title;
    std::optional<KeywordList> list;
    RunOutcomes outcomes; // of the keywords dealt with since, in list order
    std::optional<QString> lastStem; // the name stem last tried, once a keyword was dealt with since
    bool pagesWrittenInPlace = false;
    bool cancelled = false;
    bool memoryRanOut = false;
    QString flushError;
    bool flushUnconfirmed = false;
};

// What the window knows of a run: what the run told it, in order.
struct RunResult {
    QString title; // the title the pages carry: the promotion URL when the field was empty
    KeywordList list; // the list as reloaded
    QString lastStem; // name stem of the last keyword's page; cut as the window shows it by fillInLastPage()
    QString lastPage; // page text of the last keyword, once fillInLastPage() made it
    RunOutcomes outcomes; // one per keyword dealt with, in list order
    qsizetype pagesWritten = 0;
    qsizetype pagesNumbered = 0; // written under a number, as a file of their own name was in the folder
    bool cancelled = false; // stopped by the user; outcomes then cover the keywords dealt with
    bool memoryRanOut = false; // cancelled as an allocation failed, after pages were written
    QString flushError; // set when the disk reported a fault as the written pages were put on it
    // Some page was written under its own name from its first byte, the file system offering no better way.
    bool pagesWrittenInPlace = false;
    bool flushUnconfirmed = false; // the wait for the disk was ended before it had taken the pages written
    // The window stopped waiting for the run as its folder kept it waiting (a stalled server): the outcomes cover the
    // keywords the run told of until then.
    bool folderStoppedAnswering = false;

    qsizetype keywordsSkipped() const { return outcomes.size() - pagesWritten; }
    void add(RunNews&& news);
    // The window stopped listening to a run that had not ended: what it told is all there will be, and it stands as
    // a run stopped there would have left it.
    void endWithoutTheRun();

private:
    bool listTold_ = false;
};

// The last keyword dealt with and its page, as the window shows them. A keyword too long for a file name was never
// decoded whole, and stands as the window shows it in both.
void fillInLastPage(RunResult& result, const PageTemplate& pageTemplate);

// The template of a run's pages: the title field, or the promotion URL when it is empty, stands in the title.
PageTemplate pageTemplateFor(const RunInputs& inputs);

// A run on a thread of its own and the window that shows it. The run tells its stage and figures through atomics,
// and its news through a mailbox it fills and the window empties, each for a moment at a time; the window asks it to
// stop through atomics. A window that gives up on the run stops listening: the run draws no more random numbers
// and ends after the step in hand, and what it tells then is never taken.
class RunControl {
public:
    enum class Stage { Opening, Reading, Writing, Saving };

    // The window's side, on any thread.
    Stage stage() const { return stage_.load(std::memory_order_relaxed); }
    qint64 done() const { return done_.load(std::memory_order_relaxed); }
    qint64 total() const { return total_.load(std::memory_order_relaxed); }
    // Grows with every step the run makes (a piece of the list read, a call its folder answered, a keyword dealt
    // with, a look at the disk), so that a run which stopped answering is told from one that works slowly.
    quint64 steps() const { return steps_.load(std::memory_order_relaxed); }
    // The user's Cancel: while pages are written, the run stops after the page in hand (a list being read is read
    // no further); while they are saved, the wait for the disk ends.
    void cancel();
    void stopWriting() { stopWriting_ = true; }
    void stopWaiting() { stopWaiting_ = true; }
    // What the run told since the last time.
    RunNews takeNews();
    // Once this returns, the run draws no more and tells nothing more.
    void stopListening();

    // The run's side.
    void setProgress(Stage stage, qint64 done, qint64 total);
    // The steps, for the folder to count each call it gets answered to as one.
    std::atomic<quint64>& stepCounter() { return steps_; }
    bool stopWritingAsked() const { return stopWriting_; }
    bool stopWaitingAsked() const { return stopWaiting_; }
    bool listening() const { return draws_.load(std::memory_order_relaxed) != Draws::Stopped; }
    // Add to the news the window will take; nothing once the window stopped listening.
    void tell(RunNews&& news); // the title, the list, how the writing and the wait for the disk ended
    void tellOutcome(KeywordOutcome outcome, const QString& systemError, QString&& stem, bool pagesWrittenInPlace);
    // The next draw of the random source; nothing once the window stopped listening.
    std::optional<float> draw(RandomSource& random);

private:
    // A draw and the window's stopListening() exclude each other: a draw takes nanoseconds and waits on nothing.
    enum class Draws { Allowed, Drawing, Stopped };

    std::atomic<Stage> stage_ { Stage::Opening };
    std::atomic<qint64> done_ { 0 };
    std::atomic<qint64> total_ { 0 };
    std::atomic<quint64> steps_ { 0 };
    std::atomic<bool> stopWriting_ { false };
    std::atomic<bool> stopWaiting_ { false };
    std::atomic<Draws> draws_ { Draws::Allowed };

    std::mutex newsMutex_;
    RunNews news_;
};

// Reloads the keyword list of the folder and writes one page per keyword into it. No existing file is
// replaced: a taken name gets a number appended, drawn again until a free name is found. Each page appears
// whole or not at all, only in the folder that was there when the run began, and is on the disk when the run
// ends (on a network mount that caches writes, in its cache, which sends it on a moment later), unless the wait
// for the disk was ended (RunResult::flushUnconfirmed).
void runGeneration(
    const RunInputs& inputs, const QString& folder, FileSystem& fileSystem, RandomSource& random, RunControl& control);

// The reload alone, as the hidden button "Put into listbox from file" does it: the list is its news.
void runReload(const QString& folder, FileSystem& fileSystem, AvailableMemory memoryAvailable, RunControl& control);

// The collision suffix for one draw of the random sequence: 0 to 10000, halves to the even neighbour.
int suffixForDraw(float draw);
inline constexpr int largestSuffix = 10000;
