#pragma once

#include "page_generation/message_boxes.h"

#include <QString>

struct RunResult;

// The one message that ends a run. It tells what happened: all pages written, some keywords skipped
// (named with their reasons), no keyword in the list, or the list unreadable.
Message closingMessage(const RunResult& result, const QString& nativeFolder);
