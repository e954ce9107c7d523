#include "page_generation/generation_run.h"

#include "page_generation/keyword_list.h"
#include "page_generation/page_name.h"
#include "page_generation/product.h"
#include "platform/file_system.h"
#include "platform/random_source.h"
#include "platform/text_file.h"

#include <cmath>

namespace {

constexpr int largestSuffix = 10000;
// Random draws before the numbers are tried in order; only a folder crowded with numbered pages gets that far.
constexpr int randomDrawsPerKeyword = 100;

struct PageWriter {
    const QString& folder;
    FileSystem& fileSystem;
    RandomSource& random;
    const PageTemplate& pageTemplate;

    // Writes the page for one keyword under the first free name; returns the stem last tried.
    QString write(const QString& keyword, KeywordOutcome& outcome)
    {
        if (QString problem = pageStemProblem(keyword); !problem.isEmpty()) {
            outcome.skipReason = problem;
            return keyword;
        }
        const QByteArray bytes = pageTemplate.fileBytes(toPageEncoding(keyword));
        if (tryName(keyword, bytes, outcome))
            return keyword;

        for (int draw = 0; draw < randomDrawsPerKeyword; ++draw) {
            const int suffix = suffixForDraw(random.next());
            if (QString stem = keyword + QString::number(suffix); tryNumberedName(stem, suffix, bytes, outcome))
                return stem;
        }
        for (int suffix = 0; suffix <= largestSuffix; ++suffix) {
            if (QString stem = keyword + QString::number(suffix); tryNumberedName(stem, suffix, bytes, outcome))
                return stem;
        }
        if (fitsInAFileName(keyword + QString::number(largestSuffix)))
            outcome.skipReason = QStringLiteral("every name from %1%2.html to %1%3.html is taken")
                                     .arg(keyword, QString::number(0), QString::number(largestSuffix));
        else
            outcome.skipReason
                = QStringLiteral("its name is taken, and too long for a file name once a number is added");
        return keyword;
    }

    bool tryNumberedName(const QString& stem, int suffix, const QByteArray& bytes, KeywordOutcome& outcome)
    {
        // "COM" with a number can make a device name that Windows refuses, and a number can make a name too
        // long: count such a name as taken.
        if (isReservedDeviceName(stem) || !fitsInAFileName(stem))
            return false;
        const bool done = tryName(stem, bytes, outcome);
        if (done && outcome.written())
            outcome.suffix = suffix;
        return done;
    }

    // True when the name is settled: written, or failed for a reason other than being taken.
    bool tryName(const QString& stem, const QByteArray& bytes, KeywordOutcome& outcome)
    {
        QString error;
        switch (fileSystem.writeNewFile(pageFilePath(folder, stem), bytes, error)) {
        case FileSystem::NewFileResult::Written:
            return true;
        case FileSystem::NewFileResult::AlreadyExists:
            return false;
        case FileSystem::NewFileResult::Failed:
            outcome.skipReason = QStringLiteral("could not be written: ") + error;
            return true;
        }
        return true;
    }
};

} // namespace

int suffixForDraw(float draw)
{
    const float scaled = draw * 10000.0f;
    return static_cast<int>(std::nearbyint(scaled));
}

QString RunResult::pageFileName(qsizetype i) const
{
    const KeywordOutcome& outcome = outcomes.at(i);
    const QString number = outcome.suffix >= 0 ? QString::number(outcome.suffix) : QString();
    return keywords.at(i) + number + QStringLiteral(".html");
}

RunResult runGeneration(
    const RunInputs& inputs, const QString& folder, FileSystem& fileSystem, RandomSource& random, RunProgress* progress)
{
    RunResult result;
    PageInputs page = inputs.page;
    if (page.title.isEmpty())
        page.title = Product::promotionUrl();
    result.title = page.title;

    KeywordList list = reloadKeywordList(fileSystem, folder);
    result.listReadable = list.readable;
    result.keywords = std::move(list.keywords);

    const PageForm form = inputs.noRefresh ? PageForm::Plain : PageForm::Refresh;
    const PageTemplate pageTemplate(page, form);
    PageWriter writer { folder, fileSystem, random, pageTemplate };

    const qsizetype total = result.keywords.size();
    result.outcomes.reserve(total);
    for (qsizetype i = 0; i < total; ++i) {
        KeywordOutcome& outcome = result.outcomes.emplace_back();
        result.lastStem = writer.write(result.keywords.at(i), outcome);
        if (outcome.written())
            ++result.pagesWritten;
        if (progress && !progress->keywordDone(i + 1, total) && i + 1 < total) {
            result.cancelled = true;
            break;
        }
    }
    // Only the last page is built as text: the window shows it, the files need only its bytes.
    if (!result.outcomes.empty())
        result.lastPage = pageTemplate.page(result.keywords.at(qsizetype(result.outcomes.size()) - 1));
    result.noRefresh = false;
    return result;
}
