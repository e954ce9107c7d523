#include "platform/folder_calls_linux.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// One argument of a call: a number, bytes the call reads, or room for bytes it writes.
struct FolderCalls::Argument {
    long value = 0;
    const void* in = nullptr;
    size_t inSize = 0;
    void* out = nullptr;
    size_t outSize = 0;
};

namespace {

using Argument = FolderCalls::Argument;

constexpr int argumentCount = 6;
// The most bytes one call takes or gives: a read or write of more is cut to this, as the system may cut it too.
constexpr size_t largestPiece = 256 * 1024;
constexpr size_t largestPath = 4096; // with its end, as the system takes it
// Room for a call's bytes: two paths and a piece.
constexpr size_t room = largestPiece + 2 * largestPath;

struct Request {
    long number;
    long values[argumentCount];
    size_t inSize[argumentCount];
    size_t outSize[argumentCount];
};

struct Answer {
    long result;
    int error;
    size_t outSize[argumentCount];
};

// Only the calls this file makes are made for anyone.
bool allowed(long number)
{
    switch (number) {
    case SYS_openat:
    case SYS_read:
    case SYS_write:
    case SYS_close:
    case SYS_fstat:
    case SYS_newfstatat:
    case SYS_fstatfs:
    case SYS_flock:
    case SYS_linkat:
    case SYS_renameat2:
    case SYS_unlinkat:
        return true;
    default:
        return false;
    }
}

bool readExactly(int fd, void* into, size_t size)
{
    auto* at = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t got = ::read(fd, at, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        at += got;
        size -= size_t(got);
    }
    return true;
}

bool writeExactly(int fd, const void* bytes, size_t size)
{
    const auto* at = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t put = ::send(fd, at, size, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        at += put;
        size -= size_t(put);
    }
    return true;
}

// The process's whole life: each call asked, made, answered, until the program closes its end or goes. It was
// copied from a program with threads, so it makes only system calls.
[[noreturn]] void answerCalls(int channel, pid_t program)
{
    // The program ends it once it goes, whenever the call in hand lets it; a logout's signals are the program's.
    prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    if (getppid() != program)
        _exit(0);
    struct sigaction ignore { };
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGTERM, &ignore, nullptr);
    sigaction(SIGHUP, &ignore, nullptr);
    sigaction(SIGINT, &ignore, nullptr);
    sigaction(SIGPIPE, &ignore, nullptr);
    sigaction(SIGXFSZ, &ignore, nullptr); // a write past a file-size limit fails, as in the program
    prctl(PR_SET_NAME, "kwpages-folder", 0, 0, 0);

    static char space[room];
    for (;;) {
        Request request;
        if (!readExactly(channel, &request, sizeof request))
            _exit(0);
        size_t needed = 0;
        for (int i = 0; i < argumentCount; ++i)
            needed += request.inSize[i] + request.outSize[i];
        if (needed > room || !allowed(request.number))
            _exit(1);
        long values[argumentCount];
        char* at = space;
        for (int i = 0; i < argumentCount; ++i) {
            values[i] = request.values[i];
            if (request.inSize[i] > 0) {
                if (!readExactly(channel, at, request.inSize[i]))
                    _exit(0);
                values[i] = reinterpret_cast<long>(at);
                at += request.inSize[i];
            } else if (request.outSize[i] > 0) {
                values[i] = reinterpret_cast<long>(at);
                at += request.outSize[i];
            }
        }
        const long result
            = syscall(request.number, values[0], values[1], values[2], values[3], values[4], values[5]);
        Answer answer {};
        answer.result = result;
        answer.error = result < 0 ? errno : 0;
        for (int i = 0; i < argumentCount; ++i) {
            if (result >= 0 && request.outSize[i] > 0)
                answer.outSize[i] = request.number == SYS_read ? size_t(result) : request.outSize[i];
        }
        if (!writeExactly(channel, &answer, sizeof answer))
            _exit(0);
        for (int i = 0; i < argumentCount; ++i) {
            if (answer.outSize[i] > 0 && !writeExactly(channel, reinterpret_cast<char*>(values[i]), answer.outSize[i]))
                _exit(0);
        }
    }
}

Argument number(long value)
{
    Argument argument;
    argument.value = value;
    return argument;
}

Argument path(const char* text)
{
    Argument argument;
    argument.in = text;
    argument.inSize = std::strlen(text) + 1;
    return argument;
}

Argument bytesIn(const void* bytes, size_t size)
{
    Argument argument;
    argument.in = bytes;
    argument.inSize = size;
    return argument;
}

Argument roomFor(void* into, size_t size)
{
    Argument argument;
    argument.out = into;
    argument.outSize = size;
    return argument;
}

} // namespace

bool FolderCalls::onAServer(const struct statfs& fileSystem)
{
    if (onFuse(fileSystem)) // sshfs, rclone, gvfs, davfs2, exFAT through FUSE
        return true;
    switch (static_cast<unsigned long>(fileSystem.f_type)) {
    case 0x6969: // NFS
    case 0x517b: // SMB
    case 0xff534d42: // CIFS
    case 0xfe534d42: // SMB2
    case 0x00c36400: // Ceph
    case 0x01021997: // 9P
    case 0x5346414f: // AFS
        return true;
    default:
        return false;
    }
}

FolderCalls::FolderCalls(bool inAProcessOfTheirOwn)
{
    if (!inAProcessOfTheirOwn)
        return;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return; // no process can be made: the calls are made here
    const pid_t program = getpid();
    // A process of its own (its own signals, its own end) that shares the program's descriptors, so that a
    // descriptor it opens is the program's, and the program's are its own. On its own copy of the stack, as after
    // fork.
    const long process = syscall(SYS_clone, CLONE_FILES | SIGCHLD, nullptr, nullptr, nullptr, nullptr);
    if (process == 0)
        answerCalls(ends[1], program);
    if (process < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return;
    }
    // The descriptor table is shared: the process's end is closed only once it has ended.
    process_ = pid_t(process);
    channel_ = ends[0];
    processEnd_ = ends[1];
}

FolderCalls::~FolderCalls()
{
    makeThemHere();
}

void FolderCalls::makeThemHere()
{
    const std::lock_guard lock(mutex_);
    if (process_ <= 0)
        return;
    ::close(channel_); // the process ends once the call in hand, if any, comes back
    // Reaped in the background: the call in hand may wait on a server that stopped answering.
    const pid_t process = process_;
    process_ = -1;
    const auto reap = [process, end = processEnd_] {
        while (waitpid(process, nullptr, 0) < 0 && errno == EINTR) { }
        ::close(end);
    };
    try {
        std::thread(reap).detach();
    } catch (...) {
        kill(process, SIGKILL);
        reap();
    }
}

long FolderCalls::inTheProcess(long number, const Argument (&arguments)[argumentCount])
{
    size_t needed = 0;
    for (const Argument& argument : arguments)
        needed += argument.inSize + argument.outSize;
    if (needed > room) { // only a path longer than the system takes
        errno = ENAMETOOLONG;
        return -1;
    }
    const std::lock_guard lock(mutex_);
    Request request {};
    request.number = number;
    for (int i = 0; i < argumentCount; ++i) {
        request.values[i] = arguments[i].value;
        request.inSize[i] = arguments[i].inSize;
        request.outSize[i] = arguments[i].outSize;
    }
    bool sent = writeExactly(channel_, &request, sizeof request);
    for (int i = 0; sent && i < argumentCount; ++i) {
        if (arguments[i].inSize > 0)
            sent = writeExactly(channel_, arguments[i].in, arguments[i].inSize);
    }
    Answer answer {};
    if (!sent || !readExactly(channel_, &answer, sizeof answer)) {
        errno = EIO; // the process is gone
        return -1;
    }
    for (int i = 0; i < argumentCount; ++i) {
        if (answer.outSize[i] > arguments[i].outSize
            || (answer.outSize[i] > 0 && !readExactly(channel_, arguments[i].out, answer.outSize[i]))) {
            errno = EIO;
            return -1;
        }
    }
    if (answer.result < 0)
        errno = answer.error;
    return answer.result;
}

int FolderCalls::openat(int folder, const char* name, int flags, mode_t mode)
{
    if (process_ <= 0)
        return ::openat(folder, name, flags, mode);
    return int(inTheProcess(SYS_openat, { number(folder), path(name), number(flags), number(mode), {}, {} }));
}

ssize_t FolderCalls::read(int fd, void* into, size_t size)
{
    if (process_ <= 0)
        return ::read(fd, into, size);
    const size_t piece = std::min(size, largestPiece);
    return inTheProcess(SYS_read, { number(fd), roomFor(into, piece), number(long(piece)), {}, {}, {} });
}

ssize_t FolderCalls::write(int fd, const void* bytes, size_t size)
{
    if (process_ <= 0)
        return ::write(fd, bytes, size);
    const size_t piece = std::min(size, largestPiece);
    return inTheProcess(SYS_write, { number(fd), bytesIn(bytes, piece), number(long(piece)), {}, {}, {} });
}

int FolderCalls::close(int fd)
{
    if (process_ <= 0)
        return ::close(fd);
    return int(inTheProcess(SYS_close, { number(fd), {}, {}, {}, {}, {} }));
}

int FolderCalls::fstat(int fd, struct stat* info)
{
    if (process_ <= 0)
        return ::fstat(fd, info);
    return int(inTheProcess(SYS_fstat, { number(fd), roomFor(info, sizeof *info), {}, {}, {}, {} }));
}

int FolderCalls::fstatat(int folder, const char* name, struct stat* info, int flags)
{
    if (process_ <= 0)
        return ::fstatat(folder, name, info, flags);
    return int(inTheProcess(
        SYS_newfstatat, { number(folder), path(name), roomFor(info, sizeof *info), number(flags), {}, {} }));
}

int FolderCalls::fstatfs(int fd, struct statfs* info)
{
    if (process_ <= 0)
        return ::fstatfs(fd, info);
    return int(inTheProcess(SYS_fstatfs, { number(fd), roomFor(info, sizeof *info), {}, {}, {}, {} }));
}

int FolderCalls::flock(int fd, int operation)
{
    if (process_ <= 0)
        return ::flock(fd, operation);
    return int(inTheProcess(SYS_flock, { number(fd), number(operation), {}, {}, {}, {} }));
}

int FolderCalls::linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    if (process_ <= 0)
        return ::linkat(fromFolder, from, toFolder, to, flags);
    return int(inTheProcess(
        SYS_linkat, { number(fromFolder), path(from), number(toFolder), path(to), number(flags), {} }));
}

int FolderCalls::renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    if (process_ <= 0)
        return ::renameat2(fromFolder, from, toFolder, to, flags);
    return int(inTheProcess(
        SYS_renameat2, { number(fromFolder), path(from), number(toFolder), path(to), number(long(flags)), {} }));
}

int FolderCalls::unlinkat(int folder, const char* name, int flags)
{
    if (process_ <= 0)
        return ::unlinkat(folder, name, flags);
    return int(inTheProcess(SYS_unlinkat, { number(folder), path(name), number(flags), {}, {}, {} }));
}
