/*
 * Tells whether a process runs by opening it for a limited query and reading its exit code.
 */
#include "platform/process.h"

#include <windows.h>

bool processIsRunning(qint64 processId)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(processId));
    if (!process)
        return GetLastError() != ERROR_INVALID_PARAMETER; // refused access: it runs, under another user
    DWORD exitCode = 0;
    // A process that has ended can still be opened while someone holds a handle to it, so the exit
    // code decides; one that cannot be read counts as running.
    const bool running = !GetExitCodeProcess(process, &exitCode) || exitCode == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}
