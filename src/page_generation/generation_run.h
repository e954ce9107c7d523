#pragma once

#include "page_generation/keyword_list.h"
#include "page_generation/page_name.h"
#include "page_generation/page_template.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

class FileSystem;
class RandomSource;
class RunHold;

// Told as the list is read and after every keyword of a run; may ask the run to stop there.
class RunProgress : public ListReadProgress {
public:
    // done of total keywords are dealt with; false stops the run after the page in hand.
    virtual bool keywordDone(qsizetype done, qsizetype total) = 0;
    // Told every few hundredths of a second while the run waits for the disk to take the pages written; false
    // ends the wait, and the pages are then told as not yet confirmed by the disk.
    virtual bool savingToDisk() { return true; }
};

struct RunInputs {
    PageInputs page;
    bool noRefresh = true; // checked: pages without the refresh line
    // The memory the list and the run may take: the window passes the system's free memory; no limit unless set.
    std::uint64_t memoryAvailable = std::numeric_limits<std::uint64_t>::max();
    // Told the file name of every page written, with its keyword's place in the list. The run itself keeps only
    // whether a page got a number, in the keyword's byte, not the number.
    std::function<void(qsizetype keyword, const QString& fileName)> pageWritten;
};

// Why a keyword got no page.
enum class SkipReason : quint8 {
    StemRefused, // the keyword cannot name a file (KeywordOutcome::stemProblem says why)
    FolderNotOpened, // with the system's error
    FolderMoved,
    NotWritten, // with the system's error
    EveryNameTaken, // its name and every numbered one
    TakenAndTooLongForANumber,
    ConnectionLost, // with the system's error: the folder of a network or FUSE mount cannot be reached any more
};

// What became of one keyword, as the page writer tells it.
struct KeywordOutcome {
    int suffix = -1; // the number appended to the keyword to make its name free, or -1
    std::optional<SkipReason> skipped; // unset when written
    StemProblem stemProblem; // StemRefused: why
    QString systemError; // FolderNotOpened, NotWritten and ConnectionLost: the system's reason

    bool written() const { return !skipped; }
};

// The outcomes of a run, a byte a keyword: written, written under a number, or the reason it was skipped. The system's
// errors are held once for each stretch of keywords that met the same one, so that a disk that fills up costs one text
// however many keywords it refuses.
class RunOutcomes {
public:
    void reserve(qsizetype keywords) { codes_.reserve(size_t(keywords)); }
    void add(const KeywordOutcome& outcome);

    qsizetype size() const { return qsizetype(codes_.size()); }
    bool isEmpty() const { return codes_.empty(); }
    bool written(qsizetype i) const { return codes_.at(size_t(i)) <= writtenWithNumber; }
    // Whether keyword i was written under its name with a number appended.
    bool numbered(qsizetype i) const { return codes_.at(size_t(i)) == writtenWithNumber; }
    // Whether the reason keyword i was skipped for names the keyword.
    bool namesKeyword(qsizetype i) const;
    // Why keyword i was skipped, with keyword where the reason names it; empty when written.
    QString skipReason(qsizetype i, const QString& keyword) const;

private:
    // A keyword's byte: written as is, written under a number, skipped for a reason, or skipped because its stem
    // holds a character file names cannot hold (which one is told by the byte too).
    enum : quint8 {
        writtenAsIs,
        writtenWithNumber,
        skippedFor, // + SkipReason, but for StemRefused
        stemRefusedFor = skippedFor + 8, // + StemProblem::Kind, but for RefusedCharacter
        refusedCharacter = stemRefusedFor + 8, // + its place among StemProblem::refusedCharacters
    };
    // Each range holds every value of its kind (the last of SkipReason and StemProblem::Kind named here).
    static_assert(quint8(SkipReason::ConnectionLost) < stemRefusedFor - skippedFor,
        "every reason fits below the stem problems");
    static_assert(quint8(StemProblem::Kind::ReservedDeviceName) < refusedCharacter - stemRefusedFor,
        "every stem problem fits below the refused characters");
    static_assert(refusedCharacter + StemProblem::refusedCharacters.size() - 1 <= 255,
        "every refused character fits in the byte");

    std::vector<quint8> codes_;
    // The first keyword of every stretch that met another system error than the stretch before, and the error.
    std::vector<std::pair<qsizetype, QString>> systemErrors_;
};

// What a run leaves for the window to show, and what became of every keyword.
struct RunResult {
    QString title; // the title the pages carry: the promotion URL when the field was empty
    KeywordList list; // the list as reloaded
    QString lastStem; // name stem of the last keyword's page, cut as the window shows it; unset without keywords
    QString lastPage; // page text of the last keyword
    bool noRefresh = false; // the no-refresh option is cleared after every run
    RunOutcomes outcomes; // one per keyword dealt with, in list order
    qsizetype pagesWritten = 0;
    bool cancelled = false; // stopped by the user; outcomes then cover the keywords dealt with
    bool memoryRanOut = false; // cancelled as an allocation failed, after pages were written
    QString flushError; // set when the disk reported a fault as the written pages were put on it
    // Some page was written under its own name from its first byte, the file system offering no better way.
    bool pagesWrittenInPlace = false;
    bool flushUnconfirmed = false; // the wait for the disk was ended before it had taken the pages written
    // The window stopped waiting for the run as its folder kept it waiting (a stalled server): the outcomes cover the
    // keywords dealt with until then.
    bool folderStoppedAnswering = false;

    qsizetype keywordsSkipped() const { return outcomes.size() - pagesWritten; }
    // Why keyword i was skipped, in full; empty when written.
    QString skipReason(qsizetype i) const;
};

// Reloads the keyword list of the folder and writes one page per keyword into it. No existing file is
// replaced: a taken name gets a number appended, drawn again until a free name is found. Each page appears
// whole or not at all, only in the folder that was there when the run began, and is on the disk when the run
// returns, unless the progress ended the wait for the disk (RunResult::flushUnconfirmed).
RunResult runGeneration(const RunInputs& inputs, const QString& folder, FileSystem& fileSystem, RandomSource& random,
    RunProgress* progress = nullptr);
// The same run on a thread of its own: its result goes to hold, through which the window may give up on it while it
// waits on its folder (background_run.h).
void runGeneration(const RunInputs& inputs, const QString& folder, FileSystem& fileSystem, RandomSource& random,
    RunProgress* progress, RunHold& hold);

// The title the pages carry: the title field, or the promotion URL when it is empty.
QString titleOfPages(const QString& titleField);

// The collision suffix for one draw of the random sequence: 0 to 10000, halves to the even neighbour.
int suffixForDraw(float draw);
