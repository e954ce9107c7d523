// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/path_kind.h"

#include <QByteArray>

#include <sys/types.h>

// What a file of this mode is, as stat tells it.
PathKind pathKindOfMode(mode_t mode);

// Whether errno's code says that the connection to the file system was lost.
bool meansLostConnection(int code);

// What the name names in a folder held open (its descriptor, or AT_FDCWD for the current folder).
PathKind pathKindIn(int folder, const QByteArray& name);
