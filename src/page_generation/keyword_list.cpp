#include "page_generation/keyword_list.h"

#include "platform/file_system.h"
#include "platform/text_file.h"

QString keywordListPath(const QString& folder)
{
    return folder + QStringLiteral("/list.txt");
}

KeywordList reloadKeywordList(FileSystem& fileSystem, const QString& folder)
{
    KeywordList list;
    // The message names the file, not the system's reason: its text is the one users know.
    QString error;
    const std::optional<QByteArray> bytes = fileSystem.readFile(keywordListPath(folder), error);
    if (!bytes)
        return list;
    list.readable = true;
    list.keywords = decodeTextLines(*bytes);
    return list;
}

QString keywordListUnreadableText(const QString& nativeFolder)
{
    // On Windows the folder is always C:\ISP, and the message names it the way its users know it.
    const QString where
        = nativeFolder == QStringLiteral("C:\\ISP") ? QStringLiteral("the ISP directory of the C drive") : nativeFolder;
    return QStringLiteral("Make sure a file called list.txt exists in ") + where
        + QStringLiteral("; also ensure that there is at least one keyword listed in this file.");
}
