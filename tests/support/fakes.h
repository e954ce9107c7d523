// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/document_opener.h"
#include "platform/message_boxes.h"
#include "platform/random_source.h"

#include <QStringList>

#include <functional>
#include <optional>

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
        if (failure)
            failed(*failure);
    }
    QStringList opened;
    std::optional<OpenFailure> failure; // the desktop's answer; none: opened
};
