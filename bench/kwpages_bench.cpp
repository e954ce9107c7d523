// SPDX-License-Identifier: GPL-3.0-or-later
// Times a generation run against the least work its pages need on this file system, written and then made
// durable, the reload of a long keyword list against reading it with std::getline, and a run of 20,000 copies of
// one keyword. Prints medians of several repetitions.
//
//   kwpages_bench [N] [--reps R]
//   kwpages_bench --scaling [N] [--reps R]
//   kwpages_bench --remote [--reps R]
//
// N keywords (default 100000) of 10 to 40 characters. Then the window runs over a list of 100 MB of such
// keywords in a process of its own, whose peak memory is the run's. --scaling instead times the window run and
// the baselines for 10,000, 100,000 and 1,000,000 keywords (or N alone), each in a process of its own (median of
// R, default 1). --remote instead times the window run and the writer on sshfs mounts (-o cache=no) of a folder
// of this machine served by an SSH server of the bench's own (bench/remote_mounts.sh): 10,000 keywords straight
// to the server and 500 through a relay that delays each way by 5 ms, each in a process of its own (median of R,
// default 1). It needs root, sshd and sshfs, and installs nothing: without them it says what is missing and skips.

#include "main_window/form1.h"
#include "page_generation/generation_run.h"
#include "page_generation/keyword_list.h"
#include "page_generation/page_template.h"
#include "platform/document_opener.h"
#include "platform/file_system.h"
#include "platform/message_boxes.h"
#include "platform/process_memory.h"
#include "platform/random_source.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class ClosingMessageClock : public MessageBoxes {
public:
    void show(const Message&) override { stoppedAt = clock.nsecsElapsed(); }
    QElapsedTimer clock;
    qint64 stoppedAt = 0;
};

class NoOpener : public DocumentOpener {
public:
    void open(const QString&, Failed) override { }
};

// N unique keywords of 10 to 40 characters, the same every time.
class KeywordMaker {
public:
    QString next()
    {
        QString keyword = QString::number(made_++) + u'-'; // unique, so that no page gets a number
        const int size = length_(generator_);
        while (keyword.size() < size) {
            const int l = letter_(generator_);
            keyword += l == 26 ? QChar(u' ') : QChar(u'a' + l);
        }
        return keyword;
    }

private:
    std::mt19937 generator_ { 12345 };
    std::uniform_int_distribution<int> length_ { 10, 40 };
    std::uniform_int_distribution<int> letter_ { 0, 26 };
    qsizetype made_ = 0;
};

QStringList makeKeywords(qsizetype count)
{
    KeywordMaker maker;
    QStringList keywords;
    keywords.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        keywords.append(maker.next());
    return keywords;
}

// The list file's bytes, made without holding the keywords, so that the bench's own memory stays small.
QByteArray makeListBytes(qsizetype count)
{
    KeywordMaker maker;
    QByteArray bytes;
    for (qsizetype i = 0; i < count; ++i)
        bytes += maker.next().toUtf8() + "\r\n";
    return bytes;
}

// A list file of the given number of keywords or of the given size, whichever comes first, written in pieces
// so that the bench never holds it whole. With pageEvery above 1, all but one keyword in pageEvery hold a path
// separator: the run refuses them before it touches the disk, though it reads and keeps them as any other.
void writeListFile(const QString& path, qsizetype keywords, qint64 size, qsizetype pageEvery = 1)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    KeywordMaker maker;
    QByteArray piece;
    qint64 written = 0;
    for (qsizetype i = 0; i < keywords && written < size; ++i) {
        const QByteArray line = (i % pageEvery == 0 ? "" : "no/") + maker.next().toUtf8() + "\r\n";
        piece += line;
        written += line.size();
        if (piece.size() >= (1 << 20) || i + 1 == keywords || written >= size) {
            if (file.write(piece) != piece.size())
                qFatal("cannot write %s", qPrintable(path));
            piece.clear();
        }
    }
}

// A new folder for every run: removing the pages of a run would load the disk while the next is timed.
QString freshFolder(const QTemporaryDir& root, const QString& name)
{
    static int made = 0;
    const QString folder = root.filePath(name + QString::number(++made));
    QDir().mkpath(folder);
    return folder;
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// What earlier runs left in the cache goes to the disk first, so that a run that flushes its pages pays for
// its own only.
void settleDisk(const QTemporaryDir& root)
{
    LocalFileSystem fileSystem;
    QString error;
    if (const std::unique_ptr<OpenFolder> folder = fileSystem.openFolder(root.path(), error)) {
        while (!folder->flush(std::chrono::seconds(1), error)) { }
    }
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

PageInputs benchInputs()
{
    PageInputs inputs;
    inputs.title = QStringLiteral("Garden tools of every kind");
    inputs.linkText = QStringLiteral("please click here");
    inputs.linkTarget = QStringLiteral("www.example.test/garden");
    inputs.message = QStringLiteral("hi there, welcome to our web site");
    inputs.description = QStringLiteral("Shears, trimmers and everything else for a garden.");
    return inputs;
}

struct BaselineSeconds {
    double writer = 0; // the pages written
    double durable = 0; // the pages written, then one flush of the folder's file system: the least a run costs
};

// One existence test and one create + write + close per page in the folder, with the bytes ready beforehand; then
// one syncfs of the folder's file system, as a run that says its pages are on the disk needs at the least.
BaselineSeconds baselineSeconds(const QString& folder, const QStringList& keywords)
{
    const PageTemplate pageTemplate(benchInputs(), PageForm::Refresh);
    std::vector<std::pair<std::string, QByteArray>> pages;
    pages.reserve(keywords.size());
    for (const QString& keyword : keywords)
        pages.emplace_back(QFile::encodeName(folder + u'/' + keyword + QStringLiteral(".html")).toStdString(),
            pageTemplate.fileBytes(keyword.toUtf8()));

    QElapsedTimer clock;
    clock.start();
    for (const auto& [path, bytes] : pages) {
        if (std::filesystem::exists(path))
            continue;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
            continue;
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file);
        std::fclose(file);
    }
    const double writer = clock.nsecsElapsed() / 1e9;
    const int fd = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || syncfs(fd) != 0)
        qFatal("cannot flush %s", qPrintable(folder));
    close(fd);
    return { writer, clock.nsecsElapsed() / 1e9 };
}

// A run on this thread, and all it told.
RunResult runHere(const RunInputs& inputs, const QString& folder, FileSystem& fileSystem, RandomSource& random)
{
    RunControl control;
    runGeneration(inputs, folder, fileSystem, random, control);
    RunResult result;
    result.add(control.takeNews());
    return result;
}

double coreRunSeconds(const QTemporaryDir& root, const QByteArray& list, qsizetype expectedPages)
{
    const QString folder = freshFolder(root, QStringLiteral("core"));
    writeBytes(keywordListPath(folder), list);
    LocalFileSystem fileSystem;
    DefaultRandomSource random;
    RunInputs inputs;
    inputs.page = benchInputs();
    inputs.form = PageForm::Refresh;

    QElapsedTimer clock;
    clock.start();
    const RunResult result = runHere(inputs, folder, fileSystem, random);
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (result.pagesWritten != expectedPages)
        qFatal("core run wrote %lld pages of %lld", qlonglong(result.pagesWritten), qlonglong(expectedPages));
    return seconds;
}

// 20,000 copies of one keyword: its name and all its 10,001 numbers are taken after the first 10,002.
double duplicatesSeconds(const QTemporaryDir& root)
{
    constexpr qsizetype copies = 20000;
    constexpr qsizetype names = 10002;
    const QString folder = freshFolder(root, QStringLiteral("duplicates"));
    writeBytes(keywordListPath(folder), QByteArray("garden shears\r\n").repeated(copies));
    LocalFileSystem fileSystem;
    DefaultRandomSource random;
    RunInputs inputs;
    inputs.page = benchInputs();
    inputs.form = PageForm::Refresh;

    QElapsedTimer clock;
    clock.start();
    const RunResult result = runHere(inputs, folder, fileSystem, random);
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (result.pagesWritten != names || result.keywordsSkipped() != copies - names)
        qFatal("duplicates: %lld pages written, %lld keywords skipped", qlonglong(result.pagesWritten),
            qlonglong(result.keywordsSkipped()));
    return seconds;
}

// From the click on "Make HTML web pages" to the closing message, the reload into the list included.
double windowRunSeconds(const QString& folder)
{
    LocalFileSystem fileSystem;
    DefaultRandomSource random;
    ClosingMessageClock messages;
    NoOpener opener;
    Form1 form({ fileSystem, random, messages, opener }, folder);
    const PageInputs inputs = benchInputs();
    form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(inputs.title);
    form.findChild<QLineEdit*>(QStringLiteral("Text3"))->setText(inputs.linkTarget);
    form.show();
    QApplication::processEvents();

    messages.clock.start();
    form.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    return messages.stoppedAt / 1e9;
}

double windowRunSeconds(const QTemporaryDir& root, const QByteArray& list)
{
    const QString folder = freshFolder(root, QStringLiteral("window"));
    writeBytes(keywordListPath(folder), list);
    return windowRunSeconds(folder);
}

struct ReloadFigures {
    double windowSeconds;
    double getlineSeconds;
};

ReloadFigures reloadSeconds(const QTemporaryDir& root, int repetitions)
{
    constexpr qsizetype lines = 1000000;
    const QString folder = freshFolder(root, QStringLiteral("reload"));
    writeBytes(keywordListPath(folder), makeListBytes(lines));
    const std::string path = QFile::encodeName(keywordListPath(folder)).toStdString();

    LocalFileSystem fileSystem;
    DefaultRandomSource random;
    ClosingMessageClock messages;
    NoOpener opener;
    Form1 form({ fileSystem, random, messages, opener }, folder);
    auto* reload = form.findChild<QPushButton*>(QStringLiteral("Command2"));

    // Both hold what they read until the next reading replaces it, as the list box does, and take turns
    // after one untimed round, so that neither is timed on memory the other has just warmed up.
    std::vector<std::string> held;
    const auto windowReload = [&] {
        QElapsedTimer clock;
        clock.start();
        reload->click();
        return clock.nsecsElapsed() / 1e9;
    };
    const auto getlineReload = [&] {
        QElapsedTimer clock;
        clock.start();
        std::ifstream in(path, std::ios::binary);
        std::vector<std::string> read;
        for (std::string line; std::getline(in, line);)
            read.push_back(std::move(line));
        held = std::move(read);
        const double seconds = clock.nsecsElapsed() / 1e9;
        if (qsizetype(held.size()) != lines)
            qFatal("getline read %zu lines", held.size());
        return seconds;
    };
    windowReload();
    getlineReload();
    std::vector<double> window, getline;
    for (int i = 0; i < repetitions; ++i) {
        window.push_back(windowReload());
        getline.push_back(getlineReload());
    }
    return { median(window), median(getline) };
}

double megabytes(std::uint64_t bytes)
{
    return bytes / 1e6;
}

void printRun(const char* what, qsizetype n, double seconds, const BaselineSeconds& baseline)
{
    std::printf("%-16s %9lld pages  %8.3f s  %7.2f us/page", what, qlonglong(n), seconds, seconds / n * 1e6);
    if (baseline.writer > 0)
        std::printf("  %5.2f x writer  %5.2f x durable", seconds / baseline.writer, seconds / baseline.durable);
    std::printf("\n");
}

// One run in a process of its own, so that the peak memory it prints is the run's. The list of
// --window-once is written by a process of its own too, so that its bytes never count. Prints the seconds, the
// durable baseline's seconds (the window's again for the window) and the peak memory. The baseline writes into
// a folder of its own, or into the one given after the number of keywords.
int runOnce(const QString& what, const QString& argument, const QString& baselineFolder)
{
    QTemporaryDir root;
    settleDisk(root);
    BaselineSeconds seconds;
    if (what == QStringLiteral("--baseline-once")) {
        seconds
            = baselineSeconds(baselineFolder.isEmpty() ? freshFolder(root, QStringLiteral("baseline")) : baselineFolder,
                makeKeywords(argument.toLongLong()));
    } else {
        seconds.writer = windowRunSeconds(argument);
        seconds.durable = seconds.writer;
    }
    std::printf(
        "%.6f %.6f %llu\n", seconds.writer, seconds.durable, static_cast<unsigned long long>(peakMemoryBytes()));
    return 0;
}

struct ChildFigures {
    double seconds = 0;
    double durableSeconds = 0;
    double megabytes = 0;
};

ChildFigures runChild(const QString& program, const QString& what, const QString& argument, const QString& folder = {})
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, folder.isEmpty() ? QStringList { what, argument } : QStringList { what, argument, folder });
    child.waitForFinished(-1);
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 3)
        qFatal("%s %s failed", qPrintable(what), qPrintable(argument));
    return { fields[0].toDouble(), fields[1].toDouble(), megabytes(fields[2].toULongLong()) };
}

// The window run over a list in a folder of its own, in a process of its own.
ChildFigures windowChild(
    const QString& program, const QTemporaryDir& root, qsizetype keywords, qint64 listSize, qsizetype pageEvery = 1)
{
    const QString folder = freshFolder(root, QStringLiteral("window"));
    writeListFile(keywordListPath(folder), keywords, listSize, pageEvery);
    const ChildFigures figures = runChild(program, QStringLiteral("--window-once"), folder);
    QDir(folder).removeRecursively();
    return figures;
}

// The memory is the list's and the run's, whether a keyword gets its page or not. Pages for one keyword in a
// thousand: 3.7 million page files took minutes to write and more than ten to remove again on a disk mounted
// with discard, for a figure they do not change.
void listMemory(const QString& program, const QTemporaryDir& root)
{
    constexpr qint64 listSize = 100000000;
    constexpr qsizetype pageEvery = 1000;
    const ChildFigures window = windowChild(program, root, std::numeric_limits<qsizetype>::max(), listSize, pageEvery);
    std::printf("%-16s %9.0f MB list  %6.1f s  peak memory %7.1f MB  %5.2f x the list's size (a page for one "
                "keyword in %lld)\n",
        "window run", megabytes(listSize), window.seconds, window.megabytes, window.megabytes / megabytes(listSize),
        qlonglong(pageEvery));
}

// The baselines beside each size show how much of any growth is the file system's own. The baseline and the
// window take turns, so that a change in the machine's load falls on both alike.
void scaling(const QString& program, const QTemporaryDir& root, int repetitions, std::vector<qsizetype> sizes)
{
    std::printf("window run and baselines by size, each in a process of its own, median of %d:\n", repetitions);
    std::printf("%10s %10s %10s %10s %9s %9s %12s\n", "keywords", "window", "writer", "durable", "/ writer",
        "/ durable", "window peak");
    std::printf("%10s %10s %10s %10s\n", "", "us/kw", "us/kw", "us/kw");
    for (const qsizetype n : sizes) {
        std::vector<double> writer, durable, window, peak;
        for (int i = 0; i < repetitions; ++i) {
            const ChildFigures base = runChild(program, QStringLiteral("--baseline-once"), QString::number(n));
            const ChildFigures run = windowChild(program, root, n, std::numeric_limits<qint64>::max());
            writer.push_back(base.seconds);
            durable.push_back(base.durableSeconds);
            window.push_back(run.seconds);
            peak.push_back(run.megabytes);
        }
        const double w = median(window), b = median(writer), d = median(durable);
        std::printf("%10lld %10.2f %10.2f %10.2f %9.2f %9.2f %9.1f MB\n", qlonglong(n), w / n * 1e6, b / n * 1e6,
            d / n * 1e6, w / b, w / d, median(peak));
        std::fflush(stdout);
    }
}

// The mounts of bench/remote_mounts.sh, kept while this lives. The script takes them down once its standard
// input ends, which it does when this process ends in any way.
class RemoteMounts {
public:
    RemoteMounts()
    {
        script_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        script_.start(QStringLiteral("/bin/bash"),
            { QStringLiteral(KWPAGES_REMOTE_MOUNTS), QStringLiteral(KWPAGES_DELAY_RELAY), QString::number(relayDelayMs),
                QStringLiteral("-o"), QStringLiteral("cache=no") });
        QByteArray line;
        while (line != "ready" && script_.state() != QProcess::NotRunning) {
            if (!script_.canReadLine() && !script_.waitForReadyRead(120000))
                continue;
            while (script_.canReadLine() && line != "ready") {
                line = script_.readLine().trimmed();
                const qsizetype space = line.indexOf(' ');
                const QString place = QString::fromLocal8Bit(line.mid(space + 1));
                if (line.startsWith("served "))
                    served = place;
                else if (line.startsWith("direct "))
                    direct = place;
                else if (line.startsWith("relayed "))
                    relayed = place;
            }
        }
        ready = line == "ready";
        if (!ready) {
            script_.waitForFinished(-1);
            skipped = script_.exitStatus() == QProcess::NormalExit && script_.exitCode() == 77;
        }
    }

    ~RemoteMounts()
    {
        script_.closeWriteChannel();
        script_.waitForFinished(-1);
    }

    static constexpr int relayDelayMs = 5;
    bool ready = false;
    bool skipped = false; // something it needs is missing; it said what
    QString served;
    QString direct;
    QString relayed;

private:
    QProcess script_;
};

qsizetype pagesIn(const QString& folder)
{
    return QDir(folder).entryList({ QStringLiteral("*.html") }, QDir::Files).size();
}

// The window run and the writer, in turns, each in a process of its own, in fresh folders of the served folder
// that the mount shows at mountPoint; the folders are removed on this machine's side, which is quick.
void remoteCase(const QString& program, const RemoteMounts& mounts, const char* what, const QString& mountPoint,
    qsizetype n, int repetitions)
{
    std::vector<double> window, writer;
    static int made = 0;
    for (int i = 0; i < repetitions; ++i) {
        const QString writerName = QStringLiteral("writer") + QString::number(++made);
        QDir(mounts.served).mkpath(writerName);
        writer.push_back(
            runChild(program, QStringLiteral("--baseline-once"), QString::number(n), mountPoint + u'/' + writerName)
                .seconds);
        const qsizetype written = pagesIn(mounts.served + u'/' + writerName);
        QDir(mounts.served + u'/' + writerName).removeRecursively();
        if (written != n)
            qFatal("the writer wrote %lld pages of %lld on %s", qlonglong(written), qlonglong(n), what);

        const QString windowName = QStringLiteral("window") + QString::number(++made);
        QDir(mounts.served).mkpath(windowName);
        writeListFile(keywordListPath(mounts.served + u'/' + windowName), n, std::numeric_limits<qint64>::max());
        window.push_back(runChild(program, QStringLiteral("--window-once"), mountPoint + u'/' + windowName).seconds);
        const qsizetype pages = pagesIn(mounts.served + u'/' + windowName);
        // The pages and the list, nothing left of the files they were written in.
        const qsizetype entries = QDir(mounts.served + u'/' + windowName)
                                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                                      .size();
        QDir(mounts.served + u'/' + windowName).removeRecursively();
        if (pages != n || entries != n + 1)
            qFatal("the window run left %lld pages of %lld and %lld other entries on %s", qlonglong(pages),
                qlonglong(n), qlonglong(entries - pages), what);
    }
    const double w = median(window), b = median(writer);
    std::printf(
        "%-24s %9lld %9.2f %9.2f %10.3f %10.3f %9.2f\n", what, qlonglong(n), w, b, w / n * 1e3, b / n * 1e3, w / b);
    std::fflush(stdout);
}

int remote(const QString& program, int repetitions)
{
    const RemoteMounts mounts;
    if (!mounts.ready) {
        std::printf("remote folders: %s\n",
            mounts.skipped ? "skipped, as something they need is missing (said above)"
                           : "the mounts failed (see above)");
        return mounts.skipped ? 0 : 1;
    }
    std::printf(
        "window run and writer on sshfs -o cache=no, each in a process of its own, median of %d:\n", repetitions);
    std::printf(
        "%-24s %9s %9s %9s %10s %10s %9s\n", "mount", "keywords", "window", "writer", "window", "writer", "/ writer");
    std::printf("%-24s %9s %9s %9s %10s %10s\n", "", "", "s", "s", "ms/kw", "ms/kw");
    std::fflush(stdout);
    remoteCase(program, mounts, "straight to the server", mounts.direct, 10000, repetitions);
    const QByteArray relayed = "through a " + QByteArray::number(RemoteMounts::relayDelayMs) + " ms relay";
    remoteCase(program, mounts, relayed.constData(), mounts.relayed, 500, repetitions);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();

    if (args.size() == 3 && args[1] == QStringLiteral("--window-once"))
        return runOnce(args[1], args[2], {});
    if ((args.size() == 3 || args.size() == 4) && args[1] == QStringLiteral("--baseline-once"))
        return runOnce(args[1], args[2], args.value(3));

    qsizetype n = 0;
    int repetitions = 0;
    bool onlyScaling = false;
    bool onlyRemote = false;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--reps") && i + 1 < args.size())
            repetitions = std::max(1, args[++i].toInt());
        else if (args[i] == QStringLiteral("--scaling"))
            onlyScaling = true;
        else if (args[i] == QStringLiteral("--remote"))
            onlyRemote = true;
        else if (args[i].toLongLong() > 0)
            n = args[i].toLongLong();
    }

    if (onlyRemote)
        return remote(QApplication::applicationFilePath(), std::max(1, repetitions));
    QTemporaryDir root;
    if (onlyScaling) {
        scaling(QApplication::applicationFilePath(), root, std::max(1, repetitions),
            n > 0 ? std::vector<qsizetype> { n } : std::vector<qsizetype> { 10000, 100000, 1000000 });
        return 0;
    }
    n = n > 0 ? n : 100000;
    repetitions = repetitions > 0 ? repetitions : 3;
    const QStringList keywords = makeKeywords(n);
    const QByteArray list = makeListBytes(n);
    std::printf("Keyword Pages benchmark: %lld keywords of 10 to 40 characters, median of %d runs, in %s\n",
        qlonglong(n), repetitions, qPrintable(root.path()));
    std::fflush(stdout);

    // The three runs take turns, so that a change in the machine's load falls on all of them alike.
    std::vector<double> baselines, durableBaselines, coreRuns, windowRuns;
    for (int i = 0; i < repetitions; ++i) {
        settleDisk(root);
        const BaselineSeconds base = baselineSeconds(freshFolder(root, QStringLiteral("baseline")), keywords);
        baselines.push_back(base.writer);
        durableBaselines.push_back(base.durable);
        settleDisk(root);
        coreRuns.push_back(coreRunSeconds(root, list, n));
        settleDisk(root);
        windowRuns.push_back(windowRunSeconds(root, list));
    }
    const BaselineSeconds baseline { median(baselines), median(durableBaselines) };
    printRun("writer", n, baseline.writer, {});
    printRun("durable writer", n, baseline.durable, {});
    printRun("core run", n, median(coreRuns), baseline);
    printRun("window run", n, median(windowRuns), baseline);
    std::fflush(stdout);
    const ReloadFigures reload = reloadSeconds(root, repetitions);
    std::printf("%-16s %9d lines  %8.3f s  getline %6.3f s       %5.2f x getline\n", "reload", 1000000,
        reload.windowSeconds, reload.getlineSeconds, reload.windowSeconds / reload.getlineSeconds);
    settleDisk(root);
    std::printf("%-16s %9d copies %8.3f s  one keyword, 10002 pages\n", "duplicates", 20000, duplicatesSeconds(root));
    std::printf("%-16s %9.1f MB\n", "peak memory", megabytes(peakMemoryBytes()));
    std::fflush(stdout);
    listMemory(QApplication::applicationFilePath(), root);
    return 0;
}
