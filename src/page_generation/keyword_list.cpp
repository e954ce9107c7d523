// SPDX-License-Identifier: GPL-3.0-or-later
#include "page_generation/keyword_list.h"

#include "platform/file_system.h"

#include <new>
#include <optional>

namespace {

// Reads the keyword list through a sink that the file system fills piece by piece, and turns the
// outcome into one KeywordList. ListSink writes the sizes and its own reasons for stopping
// straight into that list, while reloadKeywordList() fills in what the read itself reports.
// Running out of memory on the way ends in the same refusal as a list judged too large beforehand.
const QString keywordListName = QStringLiteral("list.txt");

// Feeds the list's bytes to the line reader as they are read, once it is sure the list fits in memory.
class ListSink : public ChunkSink {
public:
    ListSink(KeywordList& list, const ListReadProgress& progress, AvailableMemory memoryAvailable)
        : list_(list)
        , progress_(progress)
        , memoryAvailable_(memoryAvailable)
    {
    }

    bool start(qint64 size) override
    {
        total_ = size;
        list_.fileSize = size;
        list_.memoryNeeded = memoryForList(size);
        list_.memoryAvailable = memoryAvailable_;
        if (list_.memoryNeeded > memoryAvailable_.bytes) {
            list_.status = ListStatus::TooLarge;
            return false;
        }
        reader_.emplace(size);
        return progressGoesOn();
    }

    bool add(QByteArrayView bytes) override
    {
        reader_->add(bytes);
        done_ += bytes.size();
        return progressGoesOn();
    }

    TextLines finish() { return reader_->finish(); }
    void release() { reader_.reset(); }

private:
    // Tells the progress; false, the list marked cancelled, when the reading is to stop.
    bool progressGoesOn()
    {
        if (!progress_ || progress_(done_, total_))
            return true;
        list_.status = ListStatus::Cancelled;
        return false;
    }

    KeywordList& list_;
    const ListReadProgress& progress_;
    AvailableMemory memoryAvailable_;
    std::optional<TextLinesReader> reader_;
    qint64 total_ = 0;
    qint64 done_ = 0;
};

} // namespace

QString keywordListPath(const QString& folder)
{
    return folder + u'/' + keywordListName;
}

std::uint64_t memoryForList(qint64 size)
{
    constexpr std::uint64_t besides = 64'000'000;
    // A list of 100,000,000 bytes gives 225,000,000 + 64,000,000 = 289,000,000; multiplying before
    // dividing keeps the fraction of 9/4.
    return std::uint64_t(size) * 9 / 4 + besides;
}

KeywordList reloadKeywordList(FileSystem& fileSystem, const QString& folder, OpenFolder* held,
    AvailableMemory memoryAvailable, const ListReadProgress& progress)
{
    KeywordList list;
    ListSink sink(list, progress, memoryAvailable);
    try {
        const ReadOutcome read
            = held ? held->readFile(keywordListName, sink) : fileSystem.readFile(keywordListPath(folder), sink);
        switch (read.result) {
        case ReadOutcome::Read:
            list.status = ListStatus::Read;
            list.keywords = sink.finish();
            break;
        case ReadOutcome::Missing:
            list.status = ListStatus::Missing;
            break;
        case ReadOutcome::NotAFile:
            list.status = ListStatus::NotAFile;
            list.whatItIs = read.found;
            break;
        case ReadOutcome::Failed:
            list.status = ListStatus::Unreadable;
            list.readError = read.systemError;
            break;
        case ReadOutcome::Changed:
            list.status = ListStatus::Changed;
            break;
        case ReadOutcome::Stopped:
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
    return keyword.size() <= length ? keyword : leftWhole(keyword, length) + QChar(0x2026);
}
