// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// A keyword list as bytes from anywhere: lines from a hostile alphabet, each with its own line break.
struct HostileList {
    struct Line {
        QByteArray text; // "{root}" stands for the folder that holds the working folder
        QByteArray lineBreak; // CR LF, LF, CR, or nothing after the last line
    };
    bool byteOrderMark = false;
    std::vector<Line> lines;

    QByteArray bytes(const QString& root) const;
};

HostileList randomHostileList(quint64 seed);

// The list file of a working folder.
QString keywordListFile(const QString& folder);

// Drops lines (halves, quarters, ... single lines) while the list still fails, and returns the smallest found.
HostileList shrink(HostileList list, const std::function<std::optional<QString>(const HostileList&)>& failure);

// Bytes as C string text, with every byte outside printable ASCII escaped.
std::string printable(const QByteArray& bytes);
