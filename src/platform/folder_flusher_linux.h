// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <sys/types.h>

// Flushes the file system of a folder (syncfs) from a small process of its own: every 100 ms while a run
// writes, then once more when the run asks for its last flush. Not from a thread: a flush waits,
// uninterruptibly, for as long as the disk takes (and for every other program's data on it), and a thread
// stuck there would keep the program from ending however it was asked to, and freeze the window if joined.
// The process holds its own descriptor of the folder, so a flush that nobody waits for any more finishes on
// its own. Stopped, the process ends as soon as a flush under way returns; should the program end without
// stopping it (killed, say), it makes its last flush and ends.
class FolderFlusher {
public:
    // Starts flushing the file system of the folder; started() is false when no process could be made.
    explicit FolderFlusher(int folder);
    // Stops the flushing in the background at once, or, after finish(), lets the last flush go on by itself.
    ~FolderFlusher();
    FolderFlusher(const FolderFlusher&) = delete;
    FolderFlusher& operator=(const FolderFlusher&) = delete;

    bool started() const { return process_ > 0; }

    // Asks for the last flush, after the ones in the background.
    void finish();
    // After finish(): waits at most atMost; true once the last flush is over, with errno's code of the first
    // fault the disk reported (0 for none) in code. Also true, with -1, if the flusher ended without answering.
    bool wait(std::chrono::milliseconds atMost, int& code);

private:
    pid_t process_ = -1;
    int orders_ = -1; // closed: the last flush
    int answer_ = -1; // the first fault, once the last flush is over
    bool finishing_ = false;
    bool ended_ = false;
    bool answered_ = false;
    int firstFault_ = 0;
};
