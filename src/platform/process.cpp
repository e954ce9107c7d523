/*
 * Asks the system about a process id without disturbing the process: through a handle and its exit
 * code on Windows, through signal 0 elsewhere.
 */
#include "platform/process.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#endif

bool processIsRunning(qint64 processId)
{
#ifdef Q_OS_WIN
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(processId));
    if (!process)
        return GetLastError() != ERROR_INVALID_PARAMETER; // refused access: it runs, under another user
    DWORD exitCode = 0;
    const bool running = !GetExitCodeProcess(process, &exitCode) || exitCode == STILL_ACTIVE;
    CloseHandle(process);
    return running;
#else
    // kill takes 0 and negative ids for groups of processes, so these are answered before it is
    // called. EPERM still proves that the process exists.
    return processId <= 0 || kill(pid_t(processId), 0) == 0 || errno != ESRCH;
#endif
}
