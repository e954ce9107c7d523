#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/vfs.h>

// The system calls made on a working folder and the files in it while pages are written. On a local disk they are
// made on the calling thread. For a folder on a server (a network or FUSE mount) they are made by a process of its
// own that shares the program's descriptors: a server that stops answering then holds that process in the kernel,
// where no signal reaches it, never a thread of the program, which can always end. That process ends once the
// server answers, or with the program. A call then costs a round trip to it, small beside the server's own.
//
// Each call answers as the system call does: -1 with errno set on a failure. Calls come from one thread at a time.
class FolderCalls {
public:
    // Calls made by a process of their own where one can be made (else here), or on the calling thread.
    explicit FolderCalls(bool inAProcessOfTheirOwn = false);
    ~FolderCalls();
    FolderCalls(const FolderCalls&) = delete;
    FolderCalls& operator=(const FolderCalls&) = delete;

    // From now on the calls are made on the calling thread: for a folder on a local disk, once it is open.
    void makeThemHere();
    bool inAProcessOfTheirOwn() const { return process_ > 0; }

    int openat(int folder, const char* path, int flags, mode_t mode = 0);
    // At most a piece of size; a caller reads and writes on until it has all.
    ssize_t read(int fd, void* into, size_t size);
    ssize_t write(int fd, const void* bytes, size_t size);
    int close(int fd);
    int fstat(int fd, struct stat* info);
    int fstatat(int folder, const char* path, struct stat* info, int flags);
    int fstatfs(int fd, struct statfs* info);
    int flock(int fd, int operation);
    int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags);
    int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags);
    int unlinkat(int folder, const char* path, int flags);

    // Whether the folder's file system is reached through a server or a process of its own (a network or FUSE
    // mount), as statfs tells it.
    static bool onAServer(const struct statfs& fileSystem);
    static bool onFuse(const struct statfs& fileSystem) { return fileSystem.f_type == fuseType; }

    // One argument of a call made by the process (folder_calls_linux.cpp).
    struct Argument;

private:
    static constexpr decltype(statfs::f_type) fuseType = 0x65735546;

    long inTheProcess(long number, const Argument (&arguments)[6]);

    pid_t process_ = -1;
    int channel_ = -1;
    int processEnd_ = -1; // in the descriptors the process shares
    std::mutex mutex_;
};
