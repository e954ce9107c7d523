#pragma once

#include <QtGlobal>

// False only when no process of that id is running; a process of another user counts as running.
bool processIsRunning(qint64 processId);
