#pragma once

#include <QString>

#include <functional>

// Hands a document to the application the desktop associates with its type, without waiting for it.
class DocumentOpener {
public:
    using Failed = std::function<void(const QString& reason)>;

    virtual ~DocumentOpener() = default;
    // failed(reason) is called, at once or when the desktop has answered, if the document could not be opened.
    virtual void open(const QString& path, Failed failed) = 0;
};
