#pragma once

#include "page_generation/message_boxes.h"
#include "platform/document_opener.h"
#include "platform/random_source.h"

#include <QStringList>

#include <functional>

#include <vector>

// Plays back the given draws, then repeats the last one.
class ScriptedRandom : public RandomSource {
public:
    explicit ScriptedRandom(std::vector<float> draws)
        : draws_(std::move(draws))
    {
    }
    float next() override
    {
        ++drawsTaken;
        return draws_.at(std::min(position_++, draws_.size() - 1));
    }
    int drawsTaken = 0;

private:
    std::vector<float> draws_;
    size_t position_ = 0;
};

class RecordingMessageBoxes : public MessageBoxes {
public:
    void show(const Message& message) override
    {
        shown.push_back(message);
        if (onShow)
            onShow();
    }
    std::vector<Message> shown;
    std::function<void()> onShow; // looks at the window while the box would be up
};

class RecordingOpener : public DocumentOpener {
public:
    void open(const QString& path, Failed failed) override
    {
        opened.append(path);
        if (!failure.isEmpty())
            failed(failure);
    }
    QStringList opened;
    QString failure; // the desktop's answer; empty: opened
};

#include "page_generation/generation_run.h"

// Asks the run to stop once a given number of keywords are dealt with.
class CancelAfter : public RunProgress {
public:
    explicit CancelAfter(qsizetype keywords)
        : keywords_(keywords)
    {
    }
    bool listRead(qint64, qint64) override { return true; }
    bool keywordDone(qsizetype done, qsizetype total) override
    {
        reports.push_back({ done, total });
        return done < keywords_;
    }
    std::vector<std::pair<qsizetype, qsizetype>> reports;

private:
    qsizetype keywords_;
};

// Asks the reading of the list to stop once a given number of bytes are read, and records what it was told.
class CancelReadingAfter : public RunProgress {
public:
    explicit CancelReadingAfter(qint64 bytes)
        : bytes_(bytes)
    {
    }
    bool listRead(qint64 done, qint64 total) override
    {
        reads.push_back({ done, total });
        return done < bytes_;
    }
    bool keywordDone(qsizetype, qsizetype) override
    {
        ++keywordsDone;
        return true;
    }
    std::vector<std::pair<qint64, qint64>> reads;
    qsizetype keywordsDone = 0;

private:
    qint64 bytes_;
};
