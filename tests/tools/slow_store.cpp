// SPDX-License-Identifier: GPL-3.0-or-later
// A FUSE file system that passes everything through to a backing folder and makes reading and writing slow:
// a disk that takes seconds to read a keyword list or to take a run's pages. It can also log what it is asked
// to do, so that a test waits on the state of a run ("the list is being read", "a page is being written")
// instead of on a fixed sleep, and hold every write, or every read that reaches a given offset of a file, while a given
// file exists: a test then changes what the program reads or writes at a point it chooses, not at one it hopes the
// program has not yet passed. A read held is logged as "held PATH OFFSET" once, before it waits.
//
// It can also answer as a server at a distance may: --fail-after-naming CODE makes every rename and link do its
// work and then answer the error CODE (a reply lost after the server did the work), and --refuse-taken-names CODE
// answers CODE instead of "File exists" for a rename or link onto a name that is taken (OpenSSH's SFTP server
// answers a bare failure there, which sshfs turns into EPERM). --take-names-listed FILE plays another computer
// that makes a name a moment before the program does: the first rename or link onto a name listed in FILE (one file
// name a line) finds a file "another computer's" already made under it.
//
//   slow_store [--read-us-per-kib N] [--write-us-per-kib N] [--log FILE] [--hold-writes-while FILE]
//              [--hold-reads-from OFFSET --hold-reads-while FILE] [--fail-after-naming CODE]
//              [--refuse-taken-names CODE] [--take-names-listed FILE] [--writeback-cache] BACKING MOUNTPOINT
//              [FUSE OPTIONS...]
//
// It returns once the store is mounted, and serves it in the background until `umount MOUNTPOINT`. With
// --writeback-cache the kernel keeps written pages in its cache and hands them over later, so that a flush of
// the file system (syncfs) has slow writes to wait for.

#define FUSE_USE_VERSION 35

#include <fuse.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

struct Settings {
    long readMicrosecondsPerKib = 0;
    long writeMicrosecondsPerKib = 0;
    std::string holdWritesWhile;
    long holdReadsFrom = 0;
    std::string holdReadsWhile;
    int failAfterNaming = 0;
    int refuseTakenNames = 0;
    std::set<std::string> namesToTake; // taken once each, then erased
    bool writebackCache = false;
    // A descriptor rather than a path, so a relative BACKING still works after the process has
    // moved to "/".
    int backing = -1;
    FILE* log = nullptr;
};

Settings settings;
// FUSE serves requests on several threads by default; this keeps the print and the flush of a line
// together.
std::mutex logLock;

// Paths arrive as "/a/b"; the backing folder's descriptor takes them relative.
std::string relative(const char* path)
{
    // "/a/b" becomes "a/b", since a leading slash would make the *at calls ignore the backing
    // descriptor. The root "/" becomes ".", because an empty path is refused with ENOENT.
    return path[1] == '\0' ? std::string(".") : std::string(path + 1);
}

void logLine(const char* what, const char* path, const std::string& more = {})
{
    if (!settings.log)
        return;
    const std::lock_guard<std::mutex> lock(logLock);
    std::fprintf(settings.log, "%s %s%s%s\n", what, path, more.empty() ? "" : " ", more.c_str());
    // Callers log before they start the work, and the flush puts the line in the file at once. A
    // line therefore means that the operation was asked for, not that it has finished or
    // succeeded.
    std::fflush(settings.log);
}

void delay(long microsecondsPerKib, size_t bytes)
{
    // Sizes round up to whole KiB: at 500 microseconds per KiB, 4096 bytes take 2000, 1025 bytes
    // take 1000 and a single byte takes 500. Zero bytes cost nothing.
    if (microsecondsPerKib > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(microsecondsPerKib * long((bytes + 1023) / 1024)));
}

int failed()
{
    // FUSE expects errors as negative errno values. Call this straight after the failed system
    // call, before another call can change errno.
    return -errno;
}

// The operations, named as FUSE names them.
namespace op {

    void* init(fuse_conn_info* connection, fuse_config* config)
    {
        // Every change made beside the store (in the backing folder) is seen at once.
        config->entry_timeout = 0;
        config->attr_timeout = 0;
        config->negative_timeout = 0;
        config->use_ino = 1;
        // A file removed while open is hidden under a name of the library's until it is closed, and after a link
        // answered as failed that name stays: such a file is removed at once instead.
        config->hard_remove = settings.failAfterNaming != 0;
        if (settings.writebackCache && (connection->capable & FUSE_CAP_WRITEBACK_CACHE))
            connection->want |= FUSE_CAP_WRITEBACK_CACHE;
        return nullptr;
    }

    int getattr(const char* path, struct stat* st, fuse_file_info* file)
    {
        // With an open file the descriptor answers, whatever has become of its path. Without one,
        // a symbolic link is described itself and not its target; the kernel follows links through
        // readlink.
        const int result = file ? fstat(int(file->fh), st)
                                : fstatat(settings.backing, relative(path).c_str(), st, AT_SYMLINK_NOFOLLOW);
        return result == 0 ? 0 : failed();
    }

    int readlink(const char* path, char* buffer, size_t size)
    {
        // readlinkat writes no terminating NUL, so one byte is kept back for it. A target that
        // does not fit is cut short, and success is 0 here, not the length.
        const ssize_t length = readlinkat(settings.backing, relative(path).c_str(), buffer, size - 1);
        if (length < 0)
            return failed();
        buffer[length] = '\0';
        return 0;
    }

    int mknod(const char* path, mode_t mode, dev_t device)
    {
        return mknodat(settings.backing, relative(path).c_str(), mode, device) == 0 ? 0 : failed();
    }

    int mkdir(const char* path, mode_t mode)
    {
        return mkdirat(settings.backing, relative(path).c_str(), mode) == 0 ? 0 : failed();
    }

    int unlink(const char* path)
    {
        logLine("unlink", path);
        return unlinkat(settings.backing, relative(path).c_str(), 0) == 0 ? 0 : failed();
    }

    int rmdir(const char* path)
    {
        // AT_REMOVEDIR makes unlinkat behave as rmdir, which refuses a folder that is not empty.
        return unlinkat(settings.backing, relative(path).c_str(), AT_REMOVEDIR) == 0 ? 0 : failed();
    }

    int symlink(const char* target, const char* path)
    {
        // The target is stored as given, without relative(): it is the link's text, not a path
        // inside the store.
        return symlinkat(target, settings.backing, relative(path).c_str()) == 0 ? 0 : failed();
    }

    // Makes the target first if another computer is to take its name.
    void takeIfListed(const char* to)
    {
        {
            const std::lock_guard<std::mutex> lock(logLock);
            const char* slash = std::strrchr(to, '/');
            if (settings.namesToTake.erase(slash ? slash + 1 : to) == 0)
                return;
        }
        const int fd = openat(settings.backing, relative(to).c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) {
            constexpr char theirs[] = "another computer's\n";
            [[maybe_unused]] const ssize_t written = ::write(fd, theirs, sizeof theirs - 1);
            close(fd);
        }
        logLine("taken", to);
    }

    // What a rename or a link answers, as set.
    int named(int result)
    {
        if (result != 0 && errno == EEXIST && settings.refuseTakenNames != 0)
            return -settings.refuseTakenNames;
        if (result == 0 && settings.failAfterNaming != 0)
            return -settings.failAfterNaming;
        return result == 0 ? 0 : failed();
    }

    int rename(const char* from, const char* to, unsigned int flags)
    {
        logLine("rename", from, to);
        takeIfListed(to);
        return named(
            renameat2(settings.backing, relative(from).c_str(), settings.backing, relative(to).c_str(), flags));
    }

    int link(const char* from, const char* to)
    {
        logLine("link", from, to);
        takeIfListed(to);
        return named(linkat(settings.backing, relative(from).c_str(), settings.backing, relative(to).c_str(), 0));
    }

    int chmod(const char* path, mode_t mode, fuse_file_info* file)
    {
        const int result
            = file ? fchmod(int(file->fh), mode) : fchmodat(settings.backing, relative(path).c_str(), mode, 0);
        return result == 0 ? 0 : failed();
    }

    int chown(const char* path, uid_t user, gid_t group, fuse_file_info* file)
    {
        const int result = file ? fchown(int(file->fh), user, group)
                                : fchownat(settings.backing, relative(path).c_str(), user, group, AT_SYMLINK_NOFOLLOW);
        return result == 0 ? 0 : failed();
    }

    int truncate(const char* path, off_t size, fuse_file_info* file)
    {
        logLine("truncate", path, std::to_string(size));
        if (file)
            return ftruncate(int(file->fh), size) == 0 ? 0 : failed();
        // Without an open file, a descriptor is opened for this one call and closed again below.
        const int fd = openat(settings.backing, relative(path).c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return failed();
        // The result, errno included, is settled before close, which may set errno itself.
        const int result = ftruncate(fd, size) == 0 ? 0 : failed();
        close(fd);
        return result;
    }

    int utimens(const char* path, const timespec times[2], fuse_file_info* file)
    {
        const int result = file ? futimens(int(file->fh), times)
                                : utimensat(settings.backing, relative(path).c_str(), times, AT_SYMLINK_NOFOLLOW);
        return result == 0 ? 0 : failed();
    }

    // With the write-back cache the kernel reads from files opened for writing only, and appends by itself.
    int openFlags(int flags)
    {
        if (settings.writebackCache) {
            // The access mode is a field of its own within the flags, so it is masked out and
            // compared as a whole. O_WRONLY | O_APPEND ends up as O_RDWR.
            if ((flags & O_ACCMODE) == O_WRONLY)
                flags = (flags & ~O_ACCMODE) | O_RDWR;
            // On Linux, pwrite to a descriptor opened with O_APPEND ignores its offset and writes
            // at the end, which would misplace the pages the kernel hands over.
            flags &= ~O_APPEND;
        }
        return flags | O_CLOEXEC;
    }

    int open(const char* path, fuse_file_info* file)
    {
        const int fd = openat(settings.backing, relative(path).c_str(), openFlags(file->flags));
        if (fd < 0)
            return failed();
        // From here on the descriptor belongs to the open file; release must close it.
        file->fh = uint64_t(fd);
        return 0;
    }

    int create(const char* path, mode_t mode, fuse_file_info* file)
    {
        logLine("create", path);
        // O_CREAT is added whatever the flags hold, and mode matters only if the file is new.
        const int fd = openat(settings.backing, relative(path).c_str(), openFlags(file->flags) | O_CREAT, mode);
        if (fd < 0)
            return failed();
        file->fh = uint64_t(fd);
        return 0;
    }

    int read(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info* file)
    {
        if (!settings.holdReadsWhile.empty() && offset + off_t(size) > settings.holdReadsFrom
            && access(settings.holdReadsWhile.c_str(), F_OK) == 0) {
            logLine("held", path, std::to_string(offset));
            while (access(settings.holdReadsWhile.c_str(), F_OK) == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        logLine("read", path, std::to_string(offset) + ' ' + std::to_string(size));
        delay(settings.readMicrosecondsPerKib, size);
        const ssize_t got = pread(int(file->fh), buffer, size, offset);
        return got < 0 ? failed() : int(got);
    }

    int write(const char* path, const char* buffer, size_t size, off_t offset, fuse_file_info* file)
    {
        logLine("write", path, std::to_string(offset) + ' ' + std::to_string(size));
        // The write is already logged, so a test can see it arrive and know it is waiting. The
        // file is looked for every 10 ms, for each write anew; once it is gone, the normal delay
        // still follows before any byte reaches the backing file.
        while (!settings.holdWritesWhile.empty() && access(settings.holdWritesWhile.c_str(), F_OK) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        delay(settings.writeMicrosecondsPerKib, size);
        const ssize_t done = pwrite(int(file->fh), buffer, size, offset);
        return done < 0 ? failed() : int(done);
    }

    int statfs(const char*, struct statvfs* st)
    {
        // The figures are those of the whole file system that holds the backing folder, whatever
        // path is asked about.
        return fstatvfs(settings.backing, st) == 0 ? 0 : failed();
    }

    int release(const char*, fuse_file_info* file)
    {
        // FUSE calls release once for each successful open or create, after the last use of that
        // handle.
        close(int(file->fh));
        return 0;
    }

    int fsync(const char* path, int dataOnly, fuse_file_info* file)
    {
        logLine("fsync", path);
        // The leading :: reaches the system call; the plain name would find this function. The
        // same holds for fallocate and readdir below.
        const int result = dataOnly ? fdatasync(int(file->fh)) : ::fsync(int(file->fh));
        return result == 0 ? 0 : failed();
    }

    int fallocate(const char*, int mode, off_t offset, off_t length, fuse_file_info* file)
    {
        return ::fallocate(int(file->fh), mode, offset, length) == 0 ? 0 : failed();
    }

    // Each entry is passed to fill with offset 0, which tells FUSE that the whole folder is listed
    // in one call, so the incoming offset is not needed.
    int readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags)
    {
        const int fd = openat(settings.backing, relative(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return failed();
        // On success the stream takes over the descriptor, and closedir closes both.
        DIR* dir = fdopendir(fd);
        if (!dir) {
            close(fd);
            return failed();
        }
        while (const dirent* entry = ::readdir(dir)) {
            struct stat st { };
            st.st_ino = entry->d_ino;
            // Only the file type is known here, moved to its place in st_mode: DT_DIR, 4, becomes
            // octal 040000. Permissions come from getattr.
            st.st_mode = mode_t(DTTOIF(entry->d_type));
            // A result other than 0 means the buffer takes no more entries.
            if (fill(buffer, entry->d_name, &st, 0, fuse_fill_dir_flags(0)) != 0)
                break;
        }
        closedir(dir);
        return 0;
    }

} // namespace op

long number(const char* text, const char* option)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value < 0) {
        std::fprintf(stderr, "slow_store: %s takes a number, not %s\n", option, text);
        std::exit(2);
    }
    return value;
}

int errorCode(const std::string& name)
{
    for (const auto& [known, code] : { std::pair { "EIO", EIO }, std::pair { "EPERM", EPERM } })
        if (name == known)
            return code;
    std::fprintf(stderr, "slow_store: an error code is EIO or EPERM, not %s\n", name.c_str());
    std::exit(2);
}

// The store serves from "/" once it runs in the background.
std::string absolutePath(const std::string& given)
{
    if (given.front() == '/')
        return given;
    char* here = realpath(".", nullptr);
    const std::string absolute = std::string(here) + '/' + given;
    std::free(here);
    return absolute;
}

int usage()
{
    std::fprintf(stderr,
        "usage: slow_store [--read-us-per-kib N] [--write-us-per-kib N] [--log FILE] [--hold-writes-while FILE]\n"
        "                  [--hold-reads-from OFFSET --hold-reads-while FILE] [--fail-after-naming CODE]\n"
        "                  [--refuse-taken-names CODE] [--take-names-listed FILE] [--writeback-cache] BACKING\n"
        "                  MOUNTPOINT [FUSE OPTIONS...]\n");
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    std::vector<char*> fuseArguments { argv[0] };
    std::vector<char*> places;
    int i = 1;
    for (; i < argc && places.size() < 2; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--read-us-per-kib" && hasValue)
            settings.readMicrosecondsPerKib = number(argv[i + 1], argv[i]), ++i;
        else if (option == "--write-us-per-kib" && hasValue)
            settings.writeMicrosecondsPerKib = number(argv[i + 1], argv[i]), ++i;
        else if (option == "--log" && hasValue) {
            settings.log = std::fopen(argv[++i], "ae");
            if (!settings.log) {
                std::perror(argv[i]);
                return 1;
            }
        } else if (option == "--hold-writes-while" && hasValue)
            settings.holdWritesWhile = absolutePath(argv[++i]);
        else if (option == "--hold-reads-from" && hasValue)
            settings.holdReadsFrom = number(argv[i + 1], argv[i]), ++i;
        else if (option == "--hold-reads-while" && hasValue)
            settings.holdReadsWhile = absolutePath(argv[++i]);
        else if (option == "--fail-after-naming" && hasValue)
            settings.failAfterNaming = errorCode(argv[++i]);
        else if (option == "--refuse-taken-names" && hasValue)
            settings.refuseTakenNames = errorCode(argv[++i]);
        else if (option == "--take-names-listed" && hasValue) {
            std::ifstream names(argv[++i]);
            for (std::string name; std::getline(names, name);)
                settings.namesToTake.insert(name);
        } else if (option == "--writeback-cache")
            settings.writebackCache = true;
        else if (option.starts_with("--"))
            return usage();
        else
            places.push_back(argv[i]);
    }
    if (places.size() != 2)
        return usage();
    settings.backing = ::open(places[0], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (settings.backing < 0) {
        std::perror(places[0]);
        return 1;
    }
    fuseArguments.push_back(places[1]);

    for (; i < argc; ++i)
        fuseArguments.push_back(argv[i]);

    fuse_operations operations {};
    operations.init = op::init;
    operations.getattr = op::getattr;
    operations.readlink = op::readlink;
    operations.mknod = op::mknod;
    operations.mkdir = op::mkdir;
    operations.unlink = op::unlink;
    operations.rmdir = op::rmdir;
    operations.symlink = op::symlink;
    operations.rename = op::rename;
    operations.link = op::link;
    operations.chmod = op::chmod;
    operations.chown = op::chown;
    operations.truncate = op::truncate;
    operations.utimens = op::utimens;
    operations.open = op::open;
    operations.create = op::create;
    operations.read = op::read;
    operations.write = op::write;
    operations.statfs = op::statfs;
    operations.release = op::release;
    operations.fsync = op::fsync;
    operations.fallocate = op::fallocate;
    operations.readdir = op::readdir;
    return fuse_main(int(fuseArguments.size()), fuseArguments.data(), &operations, nullptr);
}
