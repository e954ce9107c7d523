#pragma once

#include <QString>

// Hands a document to the application the desktop associates with its type, without waiting for it.
class DocumentOpener {
public:
    virtual ~DocumentOpener() = default;
    // False when the desktop says it cannot open the document.
    virtual bool open(const QString& path) = 0;
};
