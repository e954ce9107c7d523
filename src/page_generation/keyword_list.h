// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/path_kind.h"
#include "platform/process_memory.h"
#include "text/text_lines.h"

#include <QString>

#include <cstdint>
#include <functional>

class FileSystem;
class OpenFolder;

QString keywordListPath(const QString& folder);

// How reading list.txt ended, as the window and the messages tell it: the file reader's outcome (ReadOutcome), which
// knows files only, with its Stopped told apart into what stopped it here, the list too large for the memory or the
// user's cancel.
enum class ListStatus { Read, Missing, Unreadable, NotAFile, TooLarge, Cancelled, Changed };

struct KeywordList {
    ListStatus status = ListStatus::Missing;
    PathKind whatItIs = PathKind::File; // NotAFile: what stands where the list should be
    QString readError; // Unreadable: the system's reason, whether the list could not be opened or failed half-way
    qint64 fileSize = 0; // TooLarge: the list's size, the memory it may need and the memory there was
    std::uint64_t memoryNeeded = 0;
    AvailableMemory memoryAvailable { 0 };
    bool memoryRanOut = false; // TooLarge: the memory seemed enough, but an allocation failed
    TextLines keywords; // one per line, in file order, exactly as written

    bool readable() const { return status == ListStatus::Read; }
};

// The most memory a list of this size may need to be read and run: its text takes no more than the file, the
// places marked in it a quarter of that, and the outcomes of a run one byte a line; beyond the list, 64 MB for
// the list box's rows and the closing message.
std::uint64_t memoryForList(qint64 size);

// Told done of total bytes as the list is read; false stops the reading.
using ListReadProgress = std::function<bool(qint64 done, qint64 total)>;

// Reads list.txt of the working folder in pieces: from the folder held open, whatever its path leads to
// meanwhile, or by its path where the folder could not be held. Only a regular file is read, and only when
// memoryAvailable holds what it may need. A file that cannot be read in full, or that changes while it is read,
// gives no keywords; so does running out of memory while reading it.
KeywordList reloadKeywordList(FileSystem& fileSystem, const QString& folder, OpenFolder* held,
    AvailableMemory memoryAvailable, const ListReadProgress& progress = {});

// A list refused as too large once the memory ran out while it was used: the memory it needs is let go.
void refuseForMemory(KeywordList& list);

// The longest keyword the window shows whole; no longer one can be a file name.
inline constexpr qsizetype longestKeywordShown = 250;

// A keyword as the window and messages show it: its first `length` characters, and "…" when it goes on. Only
// as much of the line is decoded as that takes.
QString keywordShown(const TextLines& keywords, TextLines::Span keyword, qsizetype length);
QString keywordShown(const QString& keyword, qsizetype length);
