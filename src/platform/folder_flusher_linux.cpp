// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/folder_flusher_linux.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int flushEveryMilliseconds = 100;

// The process's copy of the program's descriptors goes, but for the three it uses: a copy of the program's
// standard output, say, would keep whoever reads it waiting for as long as a flush lasts.
void keepOnly(int a, int b, int c, int descriptorLimit)
{
    int kept[] = { a, b, c };
    std::sort(std::begin(kept), std::end(kept));
    int from = 0;
    for (const int fd : kept) {
        if (fd > from && close_range(unsigned(from), unsigned(fd - 1), 0) != 0)
            for (int other = from; other < fd; ++other)
                close(other);
        from = fd + 1;
    }
    if (close_range(unsigned(from), ~0U, 0) != 0)
        for (int other = from; other < descriptorLimit; ++other)
            close(other);
}

// The flusher's whole life. It was copied from a program with threads, so it makes only system calls.
[[noreturn]] void flushUntilTheLast(int folder, int orders, int answer, int descriptorLimit)
{
    keepOnly(folder, orders, answer, descriptorLimit);
    // A logout or a closed terminal signals the whole group: the program deals with it, and its flusher ends
    // once its orders close, after at most two flushes.
    struct sigaction ignore { };
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGTERM, &ignore, nullptr);
    sigaction(SIGHUP, &ignore, nullptr);
    sigaction(SIGINT, &ignore, nullptr);
    prctl(PR_SET_NAME, "kwpages-flush", 0, 0, 0);

    int firstFault = 0;
    const auto flush = [&] {
        if (syncfs(folder) != 0 && firstFault == 0)
            firstFault = errno;
    };
    for (;;) {
        pollfd order { orders, POLLIN, 0 };
        const int ready = poll(&order, 1, flushEveryMilliseconds);
        if (ready == 0)
            flush();
        else if (ready > 0 || errno != EINTR)
            break; // the orders closed: the last flush
    }
    flush();
    [[maybe_unused]] const ssize_t told = write(answer, &firstFault, sizeof firstFault);
    _exit(0);
}

} // namespace

FolderFlusher::FolderFlusher(int folder)
{
    int orders[2];
    int answer[2];
    if (pipe2(orders, O_CLOEXEC) != 0)
        return;
    if (pipe2(answer, O_CLOEXEC) != 0) {
        close(orders[0]);
        close(orders[1]);
        return;
    }
    rlimit descriptors {};
    getrlimit(RLIMIT_NOFILE, &descriptors);
    const int descriptorLimit = int(std::min<rlim_t>(descriptors.rlim_cur, 65536));
    const pid_t process = fork();
    if (process == 0)
        flushUntilTheLast(folder, orders[0], answer[1], descriptorLimit);
    close(orders[0]);
    close(answer[1]);
    if (process < 0) {
        close(orders[1]);
        close(answer[0]);
        return;
    }
    process_ = process;
    orders_ = orders[1];
    answer_ = answer[0];
}

FolderFlusher::~FolderFlusher()
{
    if (process_ <= 0)
        return;
    if (!finishing_)
        kill(process_, SIGKILL);
    if (orders_ >= 0)
        close(orders_);
    close(answer_);
    if (answered_) {
        waitpid(process_, nullptr, 0); // it ends as soon as it has answered
        return;
    }
    // Reaped in the background: the process may be in the middle of a flush that takes as long as the disk.
    std::thread([process = process_] {
        while (waitpid(process, nullptr, 0) < 0 && errno == EINTR) { }
    }).detach();
}

void FolderFlusher::finish()
{
    if (finishing_ || process_ <= 0)
        return;
    finishing_ = true;
    close(orders_);
    orders_ = -1;
}

bool FolderFlusher::wait(std::chrono::milliseconds atMost, int& code)
{
    if (!answered_ && !ended_) {
        pollfd answer { answer_, POLLIN, 0 };
        if (poll(&answer, 1, int(atMost.count())) <= 0)
            return false; // a signal too: the caller looks again
        ssize_t got;
        do
            got = read(answer_, &firstFault_, sizeof firstFault_);
        while (got < 0 && errno == EINTR);
        answered_ = got == sizeof firstFault_;
        ended_ = true;
    }
    code = answered_ ? firstFault_ : -1;
    return true;
}
