#pragma once

#include "platform/file_system.h"

#include <QFile>

#include <functional>

// The real file system with faults switched on by tests.
class FaultyFileSystem : public LocalFileSystem {
public:
    std::function<bool(const QString& path)> failRead = [](const QString&) { return false; };
    // Fails the write of a new file after creating it with part of its bytes, as a full disk would.
    std::function<bool(const QString& path)> failWrite = [](const QString&) { return false; };

    std::optional<QByteArray> readFile(const QString& path, QString& error) override
    {
        if (failRead(path)) {
            error = QStringLiteral("Input/output error");
            return std::nullopt;
        }
        return LocalFileSystem::readFile(path, error);
    }

    NewFileResult writeNewFile(const QString& path, QByteArrayView bytes, QString& error) override
    {
        if (!failWrite(path))
            return LocalFileSystem::writeNewFile(path, bytes, error);
        const NewFileResult created = LocalFileSystem::writeNewFile(path, bytes.first(bytes.size() / 2), error);
        if (created != NewFileResult::Written)
            return created;
        QFile::remove(path);
        error = QStringLiteral("No space left on device");
        return NewFileResult::Failed;
    }
};
