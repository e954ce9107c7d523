// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/message_boxes.h"
#include "platform/path_kind.h"

#include <QString>

#include <optional>

struct KeywordList;
struct RunResult;

// Every sentence that tells how a run or a reload of the keyword list went.

// The one message that ends a run. It tells what happened: all pages written, some keywords skipped
// (named with their reasons), no keyword in the list, or the list unreadable.
Message closingMessage(const RunResult& result, const QString& nativeFolder);

// The message when the system gave no thread for a run or a reload: nothing was done.
Message workNotStartedMessage();

// Why no keyword of the list was taken, for the user; nothing when the list was read.
std::optional<Message> listMessage(const KeywordList& list, const QString& nativeFolder);

// Why keyword i of the run got no page, and what to write instead, with the keyword and what it could be instead
// cut to keywordLength characters; empty when it was written.
QString skipReason(const RunResult& result, qsizetype i, qsizetype keywordLength = 250);

// The message shown when there is no keyword list.
QString keywordListMissingText(const QString& nativeFolder);

// A folder, given as the system writes it, as the program's first message that asks for the list names it: by its
// path, except the working folder of Windows, which that sentence calls "the ISP directory of the C drive". Every
// other message names the working folder by its path.
QString folderInWords(const QString& nativeFolder);

// "a folder", "a channel through which programs pass data (a named pipe)" ...: what stands where a file should be.
QString pathKindText(PathKind kind);

// Why the start-up could not make the working folder or the keyword list: what the system's error means, with its
// own words in brackets, and what to do as a sentence without its full stop (empty when nothing is known).
struct SystemErrorInWords {
    QString reason;
    QString advice;
};
SystemErrorInWords makingErrorInWords(const QString& systemError);
