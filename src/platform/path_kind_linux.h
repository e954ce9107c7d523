#pragma once

#include "platform/path_kind.h"

#include <sys/types.h>

// What a file of this mode is, as stat tells it.
PathKind pathKindOfMode(mode_t mode);
