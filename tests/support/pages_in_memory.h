#pragma once

#include "platform/file_system.h"

#include <QMap>

#include <functional>
#include <memory>

// The real file system, but the pages of a run are kept in memory instead of being written to the disk, for
// tests about anything but writing files: a folder, its list and what is in it are read from the disk. A name
// is free unless taken() says it is or a page already has it.
class PagesInMemory : public LocalFileSystem {
public:
    std::function<bool(const QString& fileName)> taken = [](const QString&) { return false; };
    // Off, nothing is kept, not even the names, for a test that measures the run's own memory: every name
    // taken() leaves free then stays free.
    bool keepPages = true;
    QMap<QString, QByteArray> pages; // by file name

    std::unique_ptr<OpenFolder> openFolder(const QString& path, QString& error) override
    {
        std::unique_ptr<OpenFolder> real = LocalFileSystem::openFolder(path, error);
        return real ? std::make_unique<Folder>(*this, std::move(real)) : nullptr;
    }

private:
    class Page : public PendingFile {
    public:
        Page(PagesInMemory& owner, QByteArrayView bytes)
            : owner_(owner)
            , bytes_(owner.keepPages ? bytes.toByteArray() : QByteArray())
        {
        }
        NewFileResult name(const QString& fileName, QString&) override
        {
            if (owner_.taken(fileName) || owner_.pages.contains(fileName))
                return NewFileResult::AlreadyExists;
            if (owner_.keepPages)
                owner_.pages.insert(fileName, bytes_);
            return NewFileResult::Written;
        }

    private:
        PagesInMemory& owner_;
        QByteArray bytes_;
    };

    class Folder : public OpenFolder {
    public:
        Folder(PagesInMemory& owner, std::unique_ptr<OpenFolder> real)
            : owner_(owner)
            , real_(std::move(real))
        {
        }
        ReadResult readFile(const QString& fileName, ChunkSink& sink, QString& error) override
        {
            return real_->readFile(fileName, sink, error);
        }
        std::unique_ptr<PendingFile> write(QByteArrayView bytes, QString&) override
        {
            return std::make_unique<Page>(owner_, bytes);
        }
        bool stillAtItsPath() override { return true; }
        std::unique_ptr<FolderFlush> flush() override { return std::make_unique<FinishedFlush>(); }

    private:
        PagesInMemory& owner_;
        std::unique_ptr<OpenFolder> real_;
    };
};
