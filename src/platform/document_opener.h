// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

// Why the desktop could not open a document.
struct OpenFailure {
    enum Kind { NotStarted, EndedAbnormally, FileNotFound, ToolMissing, NoApplication, Failed };
    Kind kind = Failed;
    QString opener; // what opens documents on this desktop: "xdg-open", or "Windows"
    int status = 0; // Failed: the opener's exit status
};

// Hands a document to the application the desktop associates with its type, without waiting for it.
class DocumentOpener {
public:
    using Failed = std::function<void(const OpenFailure& failure)>;

    virtual ~DocumentOpener() = default;
    // failed is called, at once or when the desktop has answered, if the document could not be opened.
    virtual void open(const QString& path, Failed failed) = 0;
};
