#include "page_generation/keyword_list.h"

#include "page_generation/product.h"
#include "platform/file_system.h"
#include "platform/working_folder_location.h"

#include <QLocale>

#include <functional>
#include <new>

namespace {

// Feeds the list's bytes to the line reader as they are read, once it is sure the list fits in memory.
class ListSink : public ChunkSink {
public:
    ListSink(KeywordList& list, ListReadProgress* progress, std::uint64_t memoryAvailable)
        : list_(list)
        , progress_(progress)
        , memoryAvailable_(memoryAvailable)
    {
    }

    bool start(qint64 size) override
    {
        started_ = true;
        total_ = size;
        list_.fileSize = size;
        list_.memoryNeeded = memoryForList(size);
        list_.memoryAvailable = memoryAvailable_;
        if (list_.memoryNeeded > memoryAvailable_) {
            list_.status = ListStatus::TooLarge;
            return false;
        }
        reader_.emplace(size);
        return told();
    }

    bool add(QByteArrayView bytes) override
    {
        reader_->add(bytes);
        done_ += bytes.size();
        return told();
    }

    TextLines finish() { return reader_->finish(); }
    bool started() const { return started_; }
    void release() { reader_.reset(); }

private:
    bool told()
    {
        if (!progress_ || progress_->listRead(done_, total_))
            return true;
        list_.status = ListStatus::Cancelled;
        return false;
    }

    KeywordList& list_;
    ListReadProgress* progress_;
    std::uint64_t memoryAvailable_;
    std::optional<TextLinesReader> reader_;
    qint64 total_ = 0;
    qint64 done_ = 0;
    bool started_ = false;
};

QString dataSize(std::uint64_t bytes)
{
    return QLocale::c().formattedDataSize(qint64(bytes), 1, QLocale::DataSizeSIFormat);
}

const QString keywordListName = QStringLiteral("list.txt");

} // namespace

QString keywordListPath(const QString& folder)
{
    return folder + u'/' + keywordListName;
}

std::uint64_t memoryForList(qint64 size)
{
    // Beyond the list, room for the list box's rows and the closing message.
    constexpr std::uint64_t besides = 64 << 20;
    return std::uint64_t(size) * 9 / 4 + besides;
}

namespace {

KeywordList readKeywordList(ListReadProgress* progress, std::uint64_t memoryAvailable,
    const std::function<ReadResult(ChunkSink& sink, QString& error)>& read)
{
    KeywordList list;
    ListSink sink(list, progress, memoryAvailable);
    QString error;
    try {
        switch (read(sink, error)) {
        case ReadResult::Read:
            list.status = ListStatus::Read;
            list.keywords = sink.finish();
            break;
        case ReadResult::NotAFile:
            list.status = ListStatus::NotAFile;
            list.whatItIs = error;
            break;
        case ReadResult::Failed:
            list.status = ListStatus::Unreadable;
            // A list that could not be opened gets the message users know, which names the file; one that
            // was opened and then failed gets the system's reason, since it is there and may hold keywords.
            if (sink.started())
                list.readError = error;
            break;
        case ReadResult::Changed:
            list.status = ListStatus::Changed;
            break;
        case ReadResult::Stopped:
            break; // the sink has said why
        }
    } catch (const std::bad_alloc&) {
        sink.release();
        list.memoryNeeded = memoryForList(list.fileSize);
        list.memoryAvailable = memoryAvailable;
        refuseForMemory(list);
    }
    return list;
}

} // namespace

KeywordList reloadKeywordList(
    FileSystem& fileSystem, const QString& folder, ListReadProgress* progress, std::uint64_t memoryAvailable)
{
    return readKeywordList(progress, memoryAvailable,
        [&](ChunkSink& sink, QString& error) { return fileSystem.readFile(keywordListPath(folder), sink, error); });
}

KeywordList reloadKeywordList(OpenFolder& folder, ListReadProgress* progress, std::uint64_t memoryAvailable)
{
    return readKeywordList(progress, memoryAvailable,
        [&](ChunkSink& sink, QString& error) { return folder.readFile(keywordListName, sink, error); });
}

void refuseForMemory(KeywordList& list)
{
    list.keywords = {};
    list.status = ListStatus::TooLarge;
    list.memoryRanOut = true;
}

QString keywordShown(const TextLines& keywords, TextLines::Span keyword, qsizetype length)
{
    bool more = false;
    const QString shown = keywords.textStart(keyword, length, more);
    return more ? shown + QChar(0x2026) : shown;
}

QString keywordShown(const QString& keyword, qsizetype length)
{
    if (keyword.size() <= length)
        return keyword;
    const qsizetype cut = length > 0 && keyword.at(length - 1).isHighSurrogate() ? length - 1 : length;
    return keyword.left(cut) + QChar(0x2026);
}

QString folderInWords(const QString& nativeFolder)
{
    const QString fixed = fixedWorkingFolder();
    return !fixed.isEmpty() && nativeFolder == nativePath(fixed) ? QStringLiteral("the ISP directory of the C drive")
                                                                 : nativeFolder;
}

QString keywordListUnreadableText(const QString& nativeFolder)
{
    return QStringLiteral("Make sure a file called list.txt exists in ") + folderInWords(nativeFolder)
        + QStringLiteral("; also ensure that there is at least one keyword listed in this file.");
}

std::optional<Message> keywordListProblem(const KeywordList& list, const QString& nativeFolder)
{
    switch (list.status) {
    case ListStatus::Read:
        return std::nullopt;
    case ListStatus::Unreadable:
        if (!list.readError.isEmpty())
            return Message { MessageIcon::Critical,
                QStringLiteral("list.txt in %1 could not be read (%2), so no page was written. Make sure the disk "
                               "or the server that holds it answers, then make the pages again.")
                    .arg(nativeFolder, list.readError) };
        break;
    case ListStatus::NotAFile:
        return Message { MessageIcon::Critical,
            QStringLiteral("list.txt in %1 is %2, not a file, so no page was written. %3 reads its keywords only "
                           "from a plain text file: put one of that name in its place, with one keyword per line.")
                .arg(nativeFolder, list.whatItIs, Product::applicationTitle) };
    case ListStatus::TooLarge:
        if (list.memoryRanOut)
            return Message { MessageIcon::Critical,
                QStringLiteral("list.txt in %1 is too large for the memory this computer has free: its %2 of "
                               "keywords may need up to %3, and the memory ran out as it was used. No page was "
                               "written. Split the list into smaller ones, or close other programs and try again.")
                    .arg(nativeFolder, dataSize(std::uint64_t(list.fileSize)), dataSize(list.memoryNeeded)) };
        return Message { MessageIcon::Critical,
            QStringLiteral("list.txt in %1 is too large for the memory this computer has free: its %2 of "
                           "keywords may need up to %3, and %4 is free. No page was written. Split the list "
                           "into smaller ones, or close other programs and try again.")
                .arg(nativeFolder, dataSize(std::uint64_t(list.fileSize)), dataSize(list.memoryNeeded),
                    dataSize(list.memoryAvailable)) };
    case ListStatus::Cancelled:
        return Message { MessageIcon::Information,
            QStringLiteral("Reading the keyword list was cancelled, so no page was written.") };
    case ListStatus::Changed:
        return Message { MessageIcon::Exclamation,
            QStringLiteral("list.txt in %1 changed while it was read, so no page was written. Wait until the "
                           "program that writes it has saved it, then make the pages again.")
                .arg(nativeFolder) };
    }
    return Message { MessageIcon::Critical, keywordListUnreadableText(nativeFolder) };
}
