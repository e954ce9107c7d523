/*
 * Probes a process id with signal 0, which checks the target but delivers nothing.
 */
#include "platform/process.h"

#include <cerrno>
#include <csignal>

bool processIsRunning(qint64 processId)
{
    // Ids of 0 or less mean process groups to kill, so they count as running unasked.
    return processId <= 0 || kill(pid_t(processId), 0) == 0 || errno != ESRCH;
}
