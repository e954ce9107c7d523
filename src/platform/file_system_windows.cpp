// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_system.h"

#include "platform/regular_file.h"
#include "platform/system_error_windows.h"

#include <QDir>

#include <windows.h>

#include <cstring>
#include <vector>

namespace {

// An absolute path with "\\?\" before it: Windows then takes every name as it is, however long the path.
std::wstring longPath(const QString& path)
{
    const QString native = QDir::toNativeSeparators(QDir::cleanPath(QDir(path).absolutePath()));
    if (native.startsWith(QStringLiteral("\\\\")))
        return (QStringLiteral("\\\\?\\UNC\\") + native.sliced(2)).toStdWString();
    return (QStringLiteral("\\\\?\\") + native).toStdWString();
}

bool writeAll(HANDLE file, QByteArrayView bytes, const AnsweredCalls& answered)
{
    while (!bytes.isEmpty()) {
        DWORD written = 0;
        const DWORD size = DWORD(std::min<qsizetype>(bytes.size(), 1 << 30));
        const bool wrote = WriteFile(file, bytes.data(), size, &written, nullptr);
        answered();
        if (!wrote)
            return false;
        if (written == 0) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        bytes = bytes.sliced(written);
    }
    return true;
}

// Marks the file held open to be deleted once its handle closes.
bool deleteOnClose(HANDLE file)
{
    FILE_DISPOSITION_INFO disposition {};
    disposition.DeleteFile = TRUE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// A page under a temporary name, held open without sharing until it is named: nobody else can open it meanwhile,
// so no other copy of the program deletes it. It is named through its handle, which refuses a taken name.
class TemporaryFile final : public PendingFile {
public:
    TemporaryFile(std::wstring folder, std::wstring temporaryPath, HANDLE file, const AnsweredCalls& answered)
        : folder_(std::move(folder))
        , temporaryPath_(std::move(temporaryPath))
        , file_(file)
        , answered_(answered)
    {
    }
    ~TemporaryFile() override
    {
        if (named_)
            return;
        const bool deleting = deleteOnClose(file_);
        CloseHandle(file_);
        if (!deleting)
            DeleteFileW(temporaryPath_.c_str());
    }

    NewFileResult name(const QString& fileName, QString& error) override
    {
        const std::wstring target = folder_ + fileName.toStdWString();
        // FILE_RENAME_INFO ends in the new name, which the structure's own FileName[1] begins.
        const DWORD nameBytes = DWORD(target.size() * sizeof(wchar_t));
        std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
        auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
        rename->ReplaceIfExists = FALSE;
        rename->RootDirectory = nullptr;
        rename->FileNameLength = nameBytes;
        std::memcpy(rename->FileName, target.c_str(), nameBytes + sizeof(wchar_t));
        const bool renamed = SetFileInformationByHandle(file_, FileRenameInfo, rename, DWORD(buffer.size()));
        const DWORD code = GetLastError();
        answered_();
        if (renamed) {
            named_ = true;
            CloseHandle(file_); // the page is free to be read
            answered_();
            return NewFileResult::Written;
        }
        // A folder of that name is refused with "access denied" rather than "exists".
        if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS
            || GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES)
            return NewFileResult::AlreadyExists;
        error = systemError(code);
        return NewFileResult::Failed;
    }

private:
    std::wstring folder_;
    std::wstring temporaryPath_;
    HANDLE file_;
    const AnsweredCalls& answered_;
    bool named_ = false;
};

class WindowsFolder final : public OpenFolder {
public:
    WindowsFolder(HANDLE handle, std::wstring folder)
        : handle_(handle)
        , folder_(std::move(folder))
    {
    }
    ~WindowsFolder() override { CloseHandle(handle_); }

    ReadOutcome readFile(const QString& fileName, ChunkSink& sink) override
    {
        return RegularFile::readWhole(fileName, sink, reinterpret_cast<qintptr>(handle_));
    }

    // Every lane's files in the folder itself.
    std::unique_ptr<PendingFile> write(const QByteArray& bytes, QString& error, int /*lane*/) override
    {
        for (;;) {
            std::wstring path = folder_ + temporaryFileName(GetCurrentProcessId(), ++temporaryNames_).toStdWString();
            // DELETE access names the file through its handle; no sharing keeps every other process out.
            HANDLE file = CreateFileW(
                path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            const DWORD code = GetLastError();
            answered_();
            if (file == INVALID_HANDLE_VALUE) {
                if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS)
                    continue;
                error = systemError(code);
                return nullptr;
            }
            auto pending = std::make_unique<TemporaryFile>(folder_, std::move(path), file, answered_);
            if (writeAll(file, bytes, answered_))
                return pending;
            error = systemError(GetLastError());
            return nullptr;
        }
    }

    // The folder is held open without FILE_SHARE_DELETE: while the run holds it, Windows lets nobody rename
    // or delete it, so that its path keeps leading to it.
    bool stillAtItsPath() override { return true; }

    // Flushing a page needs the page's own handle and waits for the disk each time: the folder is flushed once,
    // at the end, and the pages' bytes are left to the system's lazy writer meanwhile. The folder alone is
    // flushed at once, so it is flushed here and now.
    bool flush(std::chrono::milliseconds, QString& error) override
    {
        if (!FlushFileBuffers(handle_))
            error = systemError(GetLastError());
        return true;
    }

private:
    HANDLE handle_;
    std::wstring folder_; // its long path with a separator at the end
    std::atomic<int> temporaryNames_ = 0; // pages may be written on several threads at once
};

} // namespace

bool LocalFileSystem::makeFolder(const QString& path, QString& error)
{
    if (CreateDirectoryW(longPath(path).c_str(), nullptr))
        return true;
    error = systemError(GetLastError());
    return false;
}

std::unique_ptr<OpenFolder> LocalFileSystem::openFolder(const QString& path, QString& error)
{
    std::wstring folder = longPath(path);
    const auto open = [&](DWORD access) {
        return CreateFileW(folder.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    };
    // Write access lets the folder be flushed at the end of a run; a read-only folder is still held in place.
    HANDLE handle = open(GENERIC_READ | GENERIC_WRITE);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED)
        handle = open(GENERIC_READ);
    if (handle == INVALID_HANDLE_VALUE) {
        error = systemError(GetLastError());
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION information {};
    if (!GetFileInformationByHandle(handle, &information)
        || !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(handle);
        error = systemError(ERROR_DIRECTORY);
        return nullptr;
    }
    return std::make_unique<WindowsFolder>(handle, folder + L'\\');
}

void LocalFileSystem::removeAbandonedFiles(const QString& folder)
{
    const std::wstring prefix = longPath(folder) + L'\\';
    WIN32_FIND_DATAW found {};
    HANDLE search = FindFirstFileExW(
        (prefix + L".kwpages-*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!isTemporaryFileName(QString::fromWCharArray(found.cFileName))
            || (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
            continue;
        // A copy of the program that is writing the file holds it open without sharing: it cannot be opened
        // here, whatever process or machine that copy runs in. A link is opened as itself, and left alone.
        HANDLE file = CreateFileW((prefix + found.cFileName).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
            FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            continue;
        BY_HANDLE_FILE_INFORMATION information {};
        if (GetFileInformationByHandle(file, &information)
            && !(information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
            deleteOnClose(file);
        CloseHandle(file);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}
