#pragma once

#include "page_generation/page_template.h"

#include <QString>
#include <QStringList>

#include <vector>

class FileSystem;
class RandomSource;

// Told after every keyword of a run; may ask the run to stop there.
class RunProgress {
public:
    virtual ~RunProgress() = default;
    // done of total keywords are dealt with; false stops the run after the page in hand.
    virtual bool keywordDone(qsizetype done, qsizetype total) = 0;
};

struct RunInputs {
    PageInputs page;
    bool noRefresh = true; // checked: pages without the refresh line
};

struct KeywordOutcome {
    int suffix = -1; // the number appended to the keyword to make its name free, or -1
    QString skipReason; // empty when the page was written

    bool written() const { return skipReason.isEmpty(); }
};

// What a run leaves for the window to show, and what became of every keyword.
struct RunResult {
    QString title; // the title the pages carry: the promotion URL when the field was empty
    bool listReadable = false;
    QStringList keywords; // the list as reloaded
    QString lastStem; // name stem of the last keyword's page; unset when the list had no keyword
    QString lastPage; // page text of the last keyword
    bool noRefresh = false; // the no-refresh option is cleared after every run
    std::vector<KeywordOutcome> outcomes; // one per keyword dealt with, in list order
    qsizetype pagesWritten = 0;
    bool cancelled = false; // stopped by the user; outcomes then cover the keywords dealt with
    QString flushError; // set when the disk reported a fault as the written pages were put on it

    qsizetype keywordsSkipped() const { return qsizetype(outcomes.size()) - pagesWritten; }
    // File name (stem + ".html") of the page written for keyword i.
    QString pageFileName(qsizetype i) const;
};

// Reloads the keyword list of the folder and writes one page per keyword into it. No existing file is
// replaced: a taken name gets a number appended, drawn again until a free name is found. Each page appears
// whole or not at all, only in the folder that was there when the run began, and is on the disk when the run
// returns.
RunResult runGeneration(const RunInputs& inputs, const QString& folder, FileSystem& fileSystem, RandomSource& random,
    RunProgress* progress = nullptr);

// The collision suffix for one draw of the random sequence: 0 to 10000, halves to the even neighbour.
int suffixForDraw(float draw);
