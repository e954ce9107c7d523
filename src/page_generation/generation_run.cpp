#include "page_generation/generation_run.h"

#include "page_generation/keyword_list.h"
#include "page_generation/page_name.h"
#include "page_generation/product.h"
#include "platform/file_system.h"
#include "platform/process_memory.h"
#include "platform/random_source.h"
#include "platform/text_file.h"

#include <QHash>

#include <algorithm>
#include <cmath>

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
    PageWriter(const QString& folder, FileSystem& fileSystem, RandomSource& random, const PageTemplate& pageTemplate)
        : random_(random)
        , pageTemplate_(pageTemplate)
    {
        QString error;
        folder_ = fileSystem.openFolder(folder, error);
        if (!folder_)
            folderProblem_ = QStringLiteral("could not be written: the working folder cannot be opened: ") + error;
    }

    // Writes the page for one keyword under the first free name; returns the stem last tried.
    QString write(const QString& keyword, KeywordOutcome& outcome)
    {
        if (QString problem = pageStemProblem(keyword); !problem.isEmpty()) {
            outcome.skipReason = problem;
            return keyword;
        }
        if (folderProblem_.isEmpty() && !folder_->stillAtItsPath())
            folderProblem_ = QStringLiteral("not written: the working folder was moved, deleted or replaced during "
                                            "the run");
        if (!folderProblem_.isEmpty()) {
            outcome.skipReason = folderProblem_;
            return keyword;
        }
        // The first number not yet known to be taken; every number is taken once it passes the largest.
        const auto crowded = firstUnknownSuffix_.constFind(keyword);
        if (crowded != firstUnknownSuffix_.cend() && *crowded > largestSuffix) {
            for (int draw = 0; draw < randomDrawsPerKeyword; ++draw)
                random_.next(); // the names of later keywords stay those of a run that tried them all
            markEveryNameTaken(keyword, outcome);
            return keyword;
        }
        QString error;
        const std::unique_ptr<PendingFile> file
            = folder_->write(pageTemplate_.fileBytes(toPageEncoding(keyword)), error);
        if (!file) {
            outcome.skipReason = QStringLiteral("could not be written: ") + error;
            return keyword;
        }
        return name(*file, keyword, crowded == firstUnknownSuffix_.cend() ? 0 : *crowded, outcome);
    }

    // What was written is on the disk before the closing message says so.
    QString flush()
    {
        QString error;
        return folder_ && !folder_->flush(error) ? error : QString();
    }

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
        if (fitsInAFileName(keyword + QString::number(largestSuffix)))
            outcome.everyNameTaken = true;
        else
            outcome.skipReason
                = QStringLiteral("its name is taken, and too long for a file name once a number is added");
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
            outcome.skipReason = QStringLiteral("could not be written: ") + error;
            return true;
        }
        return true;
    }

    RandomSource& random_;
    const PageTemplate& pageTemplate_;
    std::unique_ptr<OpenFolder> folder_;
    QString folderProblem_; // once set, every later keyword is skipped with it
    // Keywords whose random draws all met taken names, with the first number not known to be taken: the numbers
    // below it are not tried again in this run.
    QHash<QString, int> firstUnknownSuffix_;
};

} // namespace

int suffixForDraw(float draw)
{
    const float scaled = draw * 10000.0f;
    return static_cast<int>(std::nearbyint(scaled));
}

void RunOutcomes::add(const KeywordOutcome& outcome)
{
    if (outcome.written() && outcome.suffix >= 0) {
        numbered_.push_back(size());
        numbers_.push_back(quint16(outcome.suffix));
        codes_.push_back(writtenWithNumber);
    } else if (outcome.written()) {
        codes_.push_back(writtenAsIs);
    } else if (outcome.everyNameTaken) {
        codes_.push_back(everyNameTaken);
    } else if (const auto known = reasonCodes_.constFind(outcome.skipReason); known != reasonCodes_.cend()) {
        codes_.push_back(*known);
    } else if (firstReason + reasons_.size() < otherReason) {
        const auto code = quint8(firstReason + reasons_.size());
        reasons_.append(outcome.skipReason);
        reasonCodes_.insert(outcome.skipReason, code);
        codes_.push_back(code);
    } else {
        otherReasons_.emplace_back(size(), outcome.skipReason);
        codes_.push_back(otherReason);
    }
}

int RunOutcomes::suffix(qsizetype i) const
{
    if (codes_.at(size_t(i)) != writtenWithNumber)
        return -1;
    return numbers_[size_t(std::lower_bound(numbered_.begin(), numbered_.end(), i) - numbered_.begin())];
}

QString RunOutcomes::skipReason(qsizetype i, const QString& keyword) const
{
    const quint8 code = codes_.at(size_t(i));
    switch (code) {
    case writtenAsIs:
    case writtenWithNumber:
        return {};
    case everyNameTaken:
        return QStringLiteral("every name from %1%2.html to %1%3.html is taken")
            .arg(keyword, QString::number(0), QString::number(largestSuffix));
    case otherReason:
        return std::lower_bound(otherReasons_.begin(), otherReasons_.end(), i,
            [](const std::pair<qsizetype, QString>& other, qsizetype row) { return other.first < row; })
            ->second;
    default:
        return reasons_.at(code - firstReason);
    }
}

QString RunResult::pageFileName(qsizetype i) const
{
    const int suffix = outcomes.suffix(i);
    const QString number = suffix >= 0 ? QString::number(suffix) : QString();
    return list.keywords.line(i) + number + QStringLiteral(".html");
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

    result.list
        = reloadKeywordList(fileSystem, folder, progress, inputs.memoryAvailable.value_or(availableMemoryBytes()));
    const TextLines& keywords = result.list.keywords;

    const PageForm form = inputs.noRefresh ? PageForm::Plain : PageForm::Refresh;
    const PageTemplate pageTemplate(page, form);
    PageWriter writer(folder, fileSystem, random, pageTemplate);

    const qsizetype total = keywords.size();
    result.outcomes.reserve(total);
    TextLines::Span keyword;
    for (qsizetype i = 0; i < total; ++i) {
        keyword = i == 0 ? keywords.span(0) : keywords.next(keyword);
        KeywordOutcome outcome;
        if (keyword.size() > longestLineOfAName)
            outcome.skipReason = nameTooLongReason();
        else
            result.lastStem = writer.write(keywords.text(keyword), outcome);
        result.outcomes.add(outcome);
        if (outcome.written())
            ++result.pagesWritten;
        if (progress && !progress->keywordDone(i + 1, total) && i + 1 < total) {
            result.cancelled = true;
            break;
        }
    }
    if (result.pagesWritten > 0)
        result.flushError = writer.flush();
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
