// SPDX-License-Identifier: GPL-3.0-or-later
#include "page_generation/closing_message.h"
#include "page_generation/generation_run.h"
#include "page_generation/keyword_list.h"
#include "platform/file_system.h"
#include "support/fakes.h"
#include "support/run_results.h"
#include "support/system_words.h"
#include "working_folder/keyword_list_editing.h"
#include "working_folder/startup_preparation.h"
#include "working_folder/working_folder_location.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using namespace systemText;

// Words of those who build and run computers, which a site owner does not know. A message may name one only in
// brackets, after the plain words, where it helps a search; the design's own sentences keep theirs.
const char* const technicalWords[] = {
    R"(control characters?)",
    R"(named pipes?)",
    R"(sockets?)",
    R"(file systems?)",
    R"((?-i:FAT|exFAT))",
    R"(UTF-(8|16))",
    R"(\\x(NN|[0-9A-F]{2}))",
    R"((?-i:HOME))",
    R"(xdg-open)",
    R"(directory)",
    R"(HTML files?)",
    R"(symbolic links?)",
    R"(ulimit)",
    R"(address space)",
};

const QString designSentences[] = {
    QStringLiteral("HTML files created in /f directory."),
};

// The technical words the text holds outside brackets.
QStringList technicalWordsIn(QString text)
{
    for (const QString& sentence : designSentences)
        text.remove(sentence);
    static const QRegularExpression bracketed(QStringLiteral(R"(\([^()]*\))"));
    text.remove(bracketed);
    QStringList found;
    for (const char* word : technicalWords) {
        const QRegularExpression expression(
            QStringLiteral(R"((?<![\w-]))") + QLatin1StringView(word) + QStringLiteral(R"((?![\w-]))"),
            QRegularExpression::CaseInsensitiveOption);
        for (auto match = expression.globalMatch(text); match.hasNext();)
            found.append(match.next().captured());
    }
    return found;
}

// A run whose keyword met the outcome, with the system's error where it comes with one.
RunResult skipped(KeywordOutcome outcome, const QString& error = {})
{
    return ranOver("a\r\nb\r\nc\r\n", { KeywordOutcome::Written, outcome, outcome }, { {}, error, error });
}

KeywordList listThat(ListStatus status, PathKind kind = PathKind::File, const QString& error = {})
{
    KeywordList list;
    list.status = status;
    list.whatItIs = kind;
    list.readError = error;
    list.memoryNeeded = 2000;
    return list;
}

// Every message of a run, of the keyword list, of the start-up and of "write keywords" that can be made without a
// failing disk.
std::vector<QString> everyMessage()
{
    std::vector<QString> texts;
    const QString systemErrors[] = { diskFull, accessDenied, tooManyOpenFiles, diskFault, linkChain, readOnlyDisk };
    for (const QString& error : systemErrors) {
        for (const KeywordOutcome outcome :
            { KeywordOutcome::NotWritten, KeywordOutcome::FolderNotOpened, KeywordOutcome::ConnectionLost }) {
            const RunResult result = skipped(outcome, error);
            const Message message = closingMessage(result, "/f");
            texts.insert(texts.end(), { message.text, message.details });
        }
        texts.push_back(listMessage(listThat(ListStatus::Unreadable, PathKind::File, error), "/f")->text);
    }
    for (const KeywordOutcome outcome :
        { KeywordOutcome::FolderMoved, KeywordOutcome::EveryNameTaken, KeywordOutcome::TakenAndTooLongForANumber })
        texts.push_back(closingMessage(skipped(outcome), "/f").text);
    for (const QByteArray& keyword :
        { QByteArray("a/b"), QByteArray("tab\there"), QByteArray("CON"), QByteArray(300, 'x'),
            QByteArray("a\xED\xA0\x80"
                       "b") })
        texts.push_back(closingMessage(ranOver(keyword + "\r\n", { KeywordOutcome::StemRefused }), "/f").details);

    RunResult everyParagraph = ranOver("a\r\nb\r\na\r\n",
        { KeywordOutcome::Written, KeywordOutcome::WrittenWithNumber, KeywordOutcome::WrittenWithNumber });
    everyParagraph.folderStoppedAnswering = true;
    everyParagraph.flushError = diskFault;
    everyParagraph.flushUnconfirmed = true;
    everyParagraph.pagesWrittenInPlace = true;
    texts.push_back(closingMessage(everyParagraph, "/f").text);
    RunResult cancelled = skipped(KeywordOutcome::StemRefused);
    cancelled.cancelled = cancelled.memoryRanOut = true;
    texts.push_back(closingMessage(cancelled, "/f").text);

    for (const ListStatus status : { ListStatus::Missing, ListStatus::Cancelled, ListStatus::Changed })
        texts.push_back(listMessage(listThat(status), "/f")->text);
    for (const PathKind kind :
        { PathKind::Folder, PathKind::LinkToNothing, PathKind::Pipe, PathKind::Device, PathKind::Socket })
        texts.push_back(listMessage(listThat(ListStatus::NotAFile, kind), "/f")->text);
    for (const MemoryBound bound : { MemoryBound::FreeMemory, MemoryBound::AddressSpace, MemoryBound::JobLimit })
        for (const bool ranOut : { false, true }) {
            KeywordList list = listThat(ListStatus::TooLarge);
            list.memoryAvailable = { 1000, bound };
            list.memoryRanOut = ranOut;
            texts.push_back(listMessage(list, "/f")->text);
        }
    texts.push_back(keywordListMissingText("/f"));

    texts.push_back(workingFolderInHome({}, "Keyword Pages").problem);
    texts.push_back(folderUnreachableText("The working folder", "/f", qt_error_string(ENOTCONN)));
    QTemporaryDir root;
    LocalFileSystem fileSystem;
    const QString folder = root.filePath("ISP");
    QDir().mkpath(folder + "/list.txt"); // a folder where the list should be
    texts.push_back(prepareWorkingFolder(fileSystem, folder));
#ifndef Q_OS_WIN
    // A home folder whose name is not UTF-8, made and removed by its bytes, as a QString cannot hold them.
    const QByteArray latin1Home = QFile::encodeName(root.path()) + "/lat\xE9x";
    ::mkdir(latin1Home.constData(), 0700);
    texts.push_back(workingFolderInHome(latin1Home, "Keyword Pages").problem);
    ::rmdir(latin1Home.constData());
#endif

    RecordingMessageBoxes messages;
    RecordingOpener opener;
    for (const OpenFailure::Kind kind : { OpenFailure::NotStarted, OpenFailure::EndedAbnormally,
             OpenFailure::FileNotFound, OpenFailure::ToolMissing, OpenFailure::NoApplication, OpenFailure::Failed }) {
        opener.failure = OpenFailure { kind, "xdg-open", 3 };
        openKeywordList(QDir::tempPath(), fileSystem, messages, opener);
    }
    for (const Message& message : messages.shown)
        texts.push_back(message.text);
    return texts;
}

TEST(MessageWords, AreThoseOfSiteOwnersWithTechnicalNamesOnlyInBrackets)
{
    const std::vector<QString> texts = everyMessage();
    ASSERT_GT(texts.size(), 60u);
    for (const QString& text : texts) {
        EXPECT_FALSE(text.isEmpty());
        EXPECT_EQ(technicalWordsIn(text), QStringList()) << text.toStdString();
    }
}

// The check itself finds each word outside brackets and lets it pass inside them.
TEST(MessageWords, TheCheckFindsTechnicalWordsOutsideBrackets)
{
    EXPECT_EQ(technicalWordsIn("list.txt is a named pipe, not a socket"), QStringList({ "named pipe", "socket" }));
    EXPECT_EQ(technicalWordsIn("HOME is not set; xdg-open failed"), QStringList({ "HOME", "xdg-open" }));
    EXPECT_EQ(technicalWordsIn("a name that is not UTF-8 text (each \\xNN ...)"), QStringList({ "UTF-8" }));
    EXPECT_EQ(technicalWordsIn("each \\xE9 stands for"), QStringList({ "\\xE9" }));
    EXPECT_EQ(technicalWordsIn("the file system of this folder (FAT or exFAT)"), QStringList({ "file system" }));
    EXPECT_EQ(technicalWordsIn("holds a control character (a tab, say)"), QStringList({ "control character" }));
    EXPECT_EQ(technicalWordsIn("a channel through which programs pass data (a named pipe)"), QStringList());
    EXPECT_EQ(technicalWordsIn("HTML files created in /f directory."), QStringList());
    EXPECT_EQ(technicalWordsIn("the ISP directory of the C drive"), QStringList({ "directory" }));
    EXPECT_EQ(technicalWordsIn("your home folder"), QStringList());
}

} // namespace
