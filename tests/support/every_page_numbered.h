#pragma once

#include "platform/file_system.h"

#include <memory>

// Writes nothing to the disk and names every page under a number: a name without one counts as taken, and
// every numbered name is free. The list is read from the disk.
class EveryPageNumbered : public LocalFileSystem {
public:
    std::unique_ptr<OpenFolder> openFolder(const QString& path, QString& error) override
    {
        std::unique_ptr<OpenFolder> real = LocalFileSystem::openFolder(path, error);
        return real ? std::make_unique<Folder>(std::move(real)) : nullptr;
    }

private:
    class Page : public PendingFile {
    public:
        NewFileResult name(const QString& fileName, QString&) override
        {
            const bool numbered = fileName.at(fileName.size() - 6).isDigit(); // the character before ".html"
            return numbered ? NewFileResult::Written : NewFileResult::AlreadyExists;
        }
    };

    class Folder : public OpenFolder {
    public:
        explicit Folder(std::unique_ptr<OpenFolder> real)
            : real_(std::move(real))
        {
        }
        ReadResult readFile(const QString& fileName, ChunkSink& sink, QString& error) override
        {
            return real_->readFile(fileName, sink, error);
        }
        std::unique_ptr<PendingFile> write(QByteArrayView, QString&) override { return std::make_unique<Page>(); }
        bool stillAtItsPath() override { return true; }
        void startFlushing() override { }
        void stopFlushing() override { }
        std::unique_ptr<FolderFlush> flush() override { return std::make_unique<FinishedFlush>(); }

    private:
        std::unique_ptr<OpenFolder> real_;
    };
};
