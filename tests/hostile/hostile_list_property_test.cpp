// SPDX-License-Identifier: GPL-3.0-or-later
// Random keyword lists from a hostile alphabet, run over a working folder that already holds pages, with a
// sibling folder and files beside it. After every run: nothing outside the folder changed, no page that was
// there changed, every keyword is written to exactly one new file of the right bytes or reported skipped, and
// the closing message matches.
//
// KWPAGES_PROPERTY_SEED and KWPAGES_PROPERTY_RUNS choose the lists; list n of a run uses seed SEED + n, so a
// failure's seed reruns alone with KWPAGES_PROPERTY_SEED=<seed> KWPAGES_PROPERTY_RUNS=1.

#include "hostile/hostile_list.h"
#include "hostile/tree_snapshot.h"
#include "page_generation/closing_message.h"
#include "page_generation/generation_run.h"
#include "page_generation/product.h"
#include "platform/file_system.h"
#include "platform/random_source.h"
#include "support/decode_text_lines.h"
#include "support/english_numbers.h"
#include "support/folder_double.h"
#include "support/folder_files.h"
#include "support/pages.h"
#include "support/reference_rules.h"
#include "support/run_results.h"
#include "support/system_words.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace {

constexpr quint64 defaultSeed = 20261214;
constexpr int defaultRuns = 150;

quint64 environmentNumber(const char* name, quint64 fallback)
{
    bool ok = false;
    const quint64 value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? value : fallback;
}

// Draws that hit the pages already there (a1234) and a device name (COM plus 1) more often than chance would.
class CollidingRandom : public RandomSource {
public:
    explicit CollidingRandom(quint64 seed)
        : generator_(seed)
    {
    }
    float next() override
    {
        switch (generator_() % 4) {
        case 0:
            return 0.1234f;
        case 1:
            return 0.0001f;
        default:
            return float(generator_() >> 40) / 16777216.0f; // the top 24 bits: uniform in [0, 1)
        }
    }

private:
    std::mt19937_64 generator_;
};

class HostileWorkingFolder {
public:
    HostileWorkingFolder()
    {
        QDir rootDir(root_.path());
        rootDir.mkdir(QStringLiteral("ISP"));
        rootDir.mkdir(QStringLiteral("sibling"));
        rootDir.mkdir(QStringLiteral("ISP2"));
        writeFile(root_.filePath(QStringLiteral("outside.html")), "outside");
        writeFile(root_.filePath(QStringLiteral("sibling/planted.html")), "sibling page");
        writeFile(root_.filePath(QStringLiteral("ISP2/a.html")), "a beside");
        writeFile(folder + QStringLiteral("/a.html"), "old a");
        writeFile(folder + QStringLiteral("/a1234.html"), "old a1234");
        writeFile(folder + QStringLiteral("/COM.html"), "old COM");
        writeFile(folder + QStringLiteral("/.html"), "old empty");
        writeFile(folder + QStringLiteral("/notes.txt"), "notes");
        QDir(folder).mkdir(QStringLiteral("dir.html"));
        writeFile(folder + QStringLiteral("/dir.html/inner.html"), "inner");
#ifdef Q_OS_LINUX
        // A link to a file outside and a link to nothing: a page must never be written through either.
        QFile::link(QStringLiteral("../outside.html"), folder + QStringLiteral("/out.html"));
        QFile::link(QStringLiteral("../sibling/target.html"), folder + QStringLiteral("/link.html"));
#endif
        // An old time, so that a rewrite shows even within the same second.
        const QDateTime old(QDate(2001, 1, 1), QTime(12, 0));
        for (const char* name : { "outside.html", "sibling/planted.html", "ISP2/a.html" }) {
            QFile file(root_.filePath(name));
            if (file.open(QIODevice::ReadWrite))
                file.setFileTime(old, QFileDevice::FileModificationTime);
        }
    }

    QString rootPath() const
    {
        return root_.path();
    }

    TreeSnapshot outsideFolder() const
    {
        TreeSnapshot all = snapshotTree(root_.path());
        all.removeIf([](const auto& entry) { return entry.key() == u"ISP" || entry.key().startsWith(u"ISP/"); });
        return all;
    }
    TreeSnapshot insideFolder() const
    {
        return snapshotTree(folder);
    }

private:
    QTemporaryDir root_;

public:
    const QString folder = root_.filePath(QStringLiteral("ISP"));
};

RunInputs pageInputs(quint64 seed)
{
    RunInputs inputs;
    inputs.form = seed % 2 == 0 ? PageForm::Plain : PageForm::Refresh;
    inputs.page.title = QStringLiteral("Tools");
    inputs.page.linkText = QStringLiteral("visit");
    inputs.page.linkTarget = QStringLiteral("www.example.test");
    inputs.page.message = QStringLiteral("hi");
    inputs.page.description = QStringLiteral("desc");
    return inputs;
}

QString describe(const QString& keyword)
{
    return QStringLiteral("keyword \"%1\" (%2 UTF-16 units)").arg(keyword.left(80)).arg(keyword.size());
}

// A disk that fills up or turns read-only once some pages are written; it stays so to the end of the run.
struct DiskFault {
    enum class Kind { None, Full, ReadOnly } kind = Kind::None;
    int pagesBefore = 0;

    QString reason() const
    {
        return kind == Kind::Full ? "could not be written: the disk is full (" + systemText::diskFull + u')'
                                  : "could not be written: you have no permission to write in the working folder ("
                + systemText::accessDenied + u')';
    }
    bool strikes(qsizetype pagesWritten) const { return kind != Kind::None && pagesWritten >= pagesBefore; }
};

DiskFault noFault(quint64)
{
    return {};
}

DiskFault faultFromSeed(quint64 seed)
{
    std::mt19937_64 random(seed ^ 0x5EED);
    return { random() % 2 ? DiskFault::Kind::Full : DiskFault::Kind::ReadOnly, int(random() % 12) };
}

// Runs the generation over a fresh hostile folder and returns the first broken promise, if any.
std::optional<QString> brokenPromise(const HostileList& list, quint64 seed, const DiskFault& fault)
{
    HostileWorkingFolder place;
    const QByteArray listBytes = list.bytes(place.rootPath());
    writeFile(keywordListFile(place.folder), listBytes);
    const TreeSnapshot outsideBefore = place.outsideFolder();
    const TreeSnapshot insideBefore = place.insideFolder();

    FolderDouble fileSystem;
    if (fault.kind == DiskFault::Kind::Full)
        fileSystem.newFilesBeforeDiskFull = fault.pagesBefore;
    else if (fault.kind == DiskFault::Kind::ReadOnly)
        fileSystem.newFilesBeforeReadOnly = fault.pagesBefore;
    CollidingRandom random(seed);
    RunInputs inputs = pageInputs(seed);
    const RunResult result = runGeneration(inputs, place.folder, fileSystem, random);

    if (place.outsideFolder() != outsideBefore)
        return QStringLiteral("something outside the working folder changed or appeared");
    const TreeSnapshot insideAfter = place.insideFolder();
    for (auto it = insideBefore.begin(); it != insideBefore.end(); ++it)
        if (insideAfter.value(it.key()) != it.value())
            return QStringLiteral("%1, which was there before, changed").arg(it.key());

    if (!result.list.readable())
        return QStringLiteral("the list was not readable");
    const QStringList expectedKeywords = referenceKeywordLines(listBytes);
    const QStringList keywords = allLines(result.list.keywords);
    if (keywords != expectedKeywords)
        return QStringLiteral("the run read %1 keywords, the list holds %2")
            .arg(keywords.size())
            .arg(expectedKeywords.size());
    if (result.outcomes.size() != keywords.size())
        return QStringLiteral("%1 outcomes for %2 keywords").arg(result.outcomes.size()).arg(keywords.size());

    const PageInputs& page = inputs.page;
    const PageForm form = inputs.form;
    QSet<QString> newPages;
    qsizetype written = 0;
    for (qsizetype i = 0; i < keywords.size(); ++i) {
        const QString& keyword = keywords.at(i);
        const QString skipReason = ::skipReason(result, i);
        if (!result.outcomes.written(i)) {
            if (referenceStemRefused(keyword))
                continue;
            // With a number of up to five digits the name may grow too long, and then count as taken.
            const bool fitsWithNumber = !referenceStemRefused(keyword + QStringLiteral("10000"));
            if (fitsWithNumber && !fault.strikes(written))
                return describe(keyword) + QStringLiteral(" was skipped: ") + skipReason;
            if (fitsWithNumber && skipReason != fault.reason())
                return describe(keyword) + QStringLiteral(" was skipped on a failing disk: ") + skipReason;
            if (!skipReason.startsWith(u"its name is taken, and too long") && skipReason != fault.reason())
                return describe(keyword) + QStringLiteral(" with a long name was skipped: ") + skipReason;
            continue;
        }
        if (fault.strikes(written))
            return describe(keyword) + QStringLiteral(" was written though the disk had failed");
        ++written;
        if (referenceStemRefused(keyword))
            return describe(keyword) + QStringLiteral(" was written though no system takes its name");
        const QString name = fileSystem.pageName(result, i);
        const QString number = name.startsWith(keyword) && name.endsWith(pageExtension)
            ? name.sliced(keyword.size()).chopped(pageExtension.size())
            : QStringLiteral("?");
        bool isNumber = false;
        const int suffix = number.toInt(&isNumber);
        if (!number.isEmpty() && (!isNumber || suffix < 0 || suffix > 10000 || number != QString::number(suffix)))
            return describe(keyword) + QStringLiteral(" got the name %1").arg(name);
        if (result.outcomes.numbered(i) == number.isEmpty())
            return describe(keyword) + QStringLiteral(" got the name %1, but its outcome says otherwise").arg(name);
        if (insideBefore.contains(name))
            return describe(keyword) + QStringLiteral(" was reported written to %1, which was there before").arg(name);
        if (newPages.contains(name))
            return describe(keyword) + QStringLiteral(" was reported written to %1 twice").arg(name);
        newPages.insert(name);
        const TreeEntry entry = insideAfter.value(name);
        if (entry.kind != TreeEntry::Kind::File
            || entry.bytes != referencePageBytes(buildPage(form, page, keyword) + QStringLiteral("\r\n")))
            return describe(keyword) + QStringLiteral(": %1 does not hold its page").arg(name);
    }
    if (written != result.pagesWritten)
        return QStringLiteral("%1 pages reported written, %2 keywords written").arg(result.pagesWritten).arg(written);
    for (auto it = insideAfter.begin(); it != insideAfter.end(); ++it)
        if (!insideBefore.contains(it.key()) && !newPages.contains(it.key()))
            return QStringLiteral("%1 appeared but no keyword was written to it").arg(it.key());

    const Message message = closingMessage(result, QStringLiteral("/ISP"));
    if (keywords.isEmpty()) {
        if (message.icon != MessageIcon::Information || !message.text.contains(u"holds no keywords"))
            return QStringLiteral("an empty list did not say so: ") + message.text;
    } else if (result.keywordsSkipped() == 0) {
        // The design's sentence, then how many pages got a number, if any did.
        if (message.icon != MessageIcon::Information
            || !message.text.startsWith(QStringLiteral("HTML files created in /ISP directory."))
            || message.text.contains(QStringLiteral("got a number")) != (result.pagesNumbered > 0))
            return QStringLiteral("all written, but the message says: ") + message.text;
    } else {
        const QString counts = (result.pagesWritten == 0 ? QStringLiteral("no page was")
                                                         : QStringLiteral("%1 page%2")
                                                               .arg(QLocale().toString(result.pagesWritten))
                                                               .arg(result.pagesWritten == 1 ? "" : "s"))
            + QStringLiteral(" written in /ISP; %1 keyword%2 skipped:")
                  .arg(QLocale().toString(result.keywordsSkipped()))
                  .arg(result.keywordsSkipped() == 1 ? "" : "s");
        if (message.icon != MessageIcon::Exclamation || !message.text.startsWith(counts))
            return QStringLiteral("some skipped, but the message says: ") + message.text;
    }
    return std::nullopt;
}

void checkRandomLists(DiskFault (*faultFor)(quint64 seed))
{
    const quint64 seed = environmentNumber("KWPAGES_PROPERTY_SEED", defaultSeed);
    const quint64 runs = environmentNumber("KWPAGES_PROPERTY_RUNS", defaultRuns);
    for (quint64 n = 0; n < runs; ++n) {
        const quint64 caseSeed = seed + n;
        const DiskFault fault = faultFor(caseSeed);
        const auto failure = [&](const HostileList& list) { return brokenPromise(list, caseSeed, fault); };
        const HostileList list = randomHostileList(caseSeed);
        const std::optional<QString> broken = failure(list);
        if (!broken)
            continue;
        const HostileList smallest = shrink(list, failure);
        FAIL() << "seed " << caseSeed << ": " << broken->toStdString() << "\nsmallest list found ("
               << smallest.lines.size() << " lines, fails with: " << failure(smallest)->toStdString() << "):\n"
               << printable(smallest.bytes(QStringLiteral("{root}")));
    }
}

TEST(HostileKeywordLists, EveryKeywordIsAccountedForAndNothingElseChanges)
{
    checkRandomLists(noFault);
}

// The same lists on a disk that fills up or turns read-only after a few pages, chosen by the seed: the
// pages before are whole, every later keyword is skipped with the disk's reason, and nothing partial stays.
TEST(HostileKeywordLists, OnADiskThatFailsMidRunEveryLaterKeywordIsSkippedWithTheReason)
{
    checkRandomLists(faultFromSeed);
}

} // namespace
