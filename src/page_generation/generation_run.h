#pragma once

#include "page_generation/keyword_list.h"
#include "page_generation/page_template.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

class FileSystem;
class RandomSource;

// Told as the list is read and after every keyword of a run; may ask the run to stop there.
class RunProgress : public ListReadProgress {
public:
    // done of total keywords are dealt with; false stops the run after the page in hand.
    virtual bool keywordDone(qsizetype done, qsizetype total) = 0;
};

struct RunInputs {
    PageInputs page;
    bool noRefresh = true; // checked: pages without the refresh line
    std::optional<std::uint64_t> memoryAvailable; // the system's free memory when unset
};

// What became of one keyword, as the page writer tells it.
struct KeywordOutcome {
    int suffix = -1; // the number appended to the keyword to make its name free, or -1
    QString skipReason; // why no page was written, never naming the keyword; empty when written
    bool everyNameTaken = false; // no page: its name and every numbered one were taken

    bool written() const { return skipReason.isEmpty() && !everyNameTaken; }
};

// The outcomes of a run, a byte a keyword: written, written under a number (the numbers held aside), or the
// reason it was skipped as an index into the few different reasons a run meets.
class RunOutcomes {
public:
    void reserve(qsizetype keywords) { codes_.reserve(size_t(keywords)); }
    void add(const KeywordOutcome& outcome);

    qsizetype size() const { return qsizetype(codes_.size()); }
    bool isEmpty() const { return codes_.empty(); }
    bool written(qsizetype i) const { return codes_.at(size_t(i)) <= writtenWithNumber; }
    // The number appended to keyword i's name, or -1.
    int suffix(qsizetype i) const;
    // Whether the reason keyword i was skipped for names the keyword.
    bool namesKeyword(qsizetype i) const { return codes_.at(size_t(i)) == everyNameTaken; }
    // Why keyword i was skipped, with keyword where the reason names it; empty when written.
    QString skipReason(qsizetype i, const QString& keyword) const;

private:
    enum : quint8 { writtenAsIs, writtenWithNumber, everyNameTaken, firstReason, otherReason = 255 };

    std::vector<quint8> codes_;
    std::vector<qsizetype> numbered_; // the keywords written under a number, in order, and their numbers
    std::vector<quint16> numbers_;
    QStringList reasons_;
    QHash<QString, quint8> reasonCodes_;
    std::vector<std::pair<qsizetype, QString>> otherReasons_; // once the table is full, by keyword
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
    QString flushError; // set when the disk reported a fault as the written pages were put on it

    qsizetype keywordsSkipped() const { return outcomes.size() - pagesWritten; }
    // File name (stem + ".html") of the page written for keyword i.
    QString pageFileName(qsizetype i) const;
    // Why keyword i was skipped, in full; empty when written.
    QString skipReason(qsizetype i) const;
};

// Reloads the keyword list of the folder and writes one page per keyword into it. No existing file is
// replaced: a taken name gets a number appended, drawn again until a free name is found. Each page appears
// whole or not at all, only in the folder that was there when the run began, and is on the disk when the run
// returns.
RunResult runGeneration(const RunInputs& inputs, const QString& folder, FileSystem& fileSystem, RandomSource& random,
    RunProgress* progress = nullptr);

// The collision suffix for one draw of the random sequence: 0 to 10000, halves to the even neighbour.
int suffixForDraw(float draw);
