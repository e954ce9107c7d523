#pragma once

#include "page_generation/message_boxes.h"
#include "text/text_lines.h"

#include <QString>

#include <cstdint>
#include <optional>

class FileSystem;
class OpenFolder;

QString keywordListPath(const QString& folder);

// Told as the keyword list is read; may ask the reading to stop there.
class ListReadProgress {
public:
    virtual ~ListReadProgress() = default;
    // done of total bytes are read; false stops the reading.
    virtual bool listRead(qint64 done, qint64 total) = 0;
};

enum class ListStatus { Read, Unreadable, NotAFile, TooLarge, Cancelled, Changed };

struct KeywordList {
    ListStatus status = ListStatus::Unreadable;
    QString whatItIs; // NotAFile: what stands where the list should be, as "a named pipe"
    QString readError; // Unreadable: the system's reason when the list was opened but reading it failed
    qint64 fileSize = 0; // TooLarge: the list's size, the memory it may need and the memory there was
    std::uint64_t memoryNeeded = 0;
    std::uint64_t memoryAvailable = 0;
    bool memoryRanOut = false; // TooLarge: the memory seemed enough, but an allocation failed
    TextLines keywords; // one per line, in file order, exactly as written

    bool readable() const { return status == ListStatus::Read; }
};

// The most memory a list of this size may need to be read and run: its text takes no more than the file, the
// places marked in it a quarter of that, and the outcomes of a run one byte a line.
std::uint64_t memoryForList(qint64 size);

// Reads the keyword list file of the working folder in pieces, telling progress. Only a regular file is
// read, and only when memoryAvailable holds what it may need. A file that cannot be read in full, or that
// changes while it is read, gives no keywords; so does running out of memory while reading it.
KeywordList reloadKeywordList(
    FileSystem& fileSystem, const QString& folder, ListReadProgress* progress, std::uint64_t memoryAvailable);
// The same from the working folder held open, whatever its path leads to meanwhile.
KeywordList reloadKeywordList(OpenFolder& folder, ListReadProgress* progress, std::uint64_t memoryAvailable);

// A list refused as too large once the memory ran out while it was used: the memory it needs is let go.
void refuseForMemory(KeywordList& list);

// The longest keyword the window shows whole; no longer one can be a file name.
inline constexpr qsizetype longestKeywordShown = 250;

// A keyword as the window and messages show it: its first `length` characters, and "…" when it goes on. Only
// as much of the line is decoded as that takes.
QString keywordShown(const TextLines& keywords, TextLines::Span keyword, qsizetype length);
QString keywordShown(const QString& keyword, qsizetype length);

// The message shown when the keyword list cannot be read.
QString keywordListUnreadableText(const QString& nativeFolder);

// A folder, given as the system writes it, as the message that asks for the list names it: by its path, except the
// working folder of Windows, which its users know as "the ISP directory of the C drive".
QString folderInWords(const QString& nativeFolder);

// Why no keyword of the list was taken, for the user; nothing when the list was read.
std::optional<Message> keywordListProblem(const KeywordList& list, const QString& nativeFolder);
