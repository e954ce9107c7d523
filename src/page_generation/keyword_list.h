#pragma once

#include <QString>
#include <QStringList>

class FileSystem;

QString keywordListPath(const QString& folder);

struct KeywordList {
    bool readable = false;
    QStringList keywords; // one per line, in file order, exactly as written
};

// Reads the keyword list file of the working folder. A file that cannot be read in full gives no keywords.
KeywordList reloadKeywordList(FileSystem& fileSystem, const QString& folder);

// The message shown when the keyword list cannot be read.
QString keywordListUnreadableText(const QString& nativeFolder);
