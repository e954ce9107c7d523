// SPDX-License-Identifier: GPL-3.0-or-later
#include "page_generation/closing_message.h"
#include "page_generation/generation_run.h"
#include "page_generation/keyword_list.h"
#include "support/qt_printers.h"
#include "text/text_lines.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

const char* const everyNameTaken
    = "its name, and its name with every number from 0 to 10000, are taken: move some of those pages out of the folder";
constexpr KeywordOutcome written = KeywordOutcome::Written;
constexpr KeywordOutcome refused = KeywordOutcome::StemRefused;

// The result of a run over the list, whose keywords met these outcomes in turn.
RunResult ranOver(
    QByteArrayView list, const std::vector<KeywordOutcome>& outcomes, const std::vector<QString>& systemErrors = {})
{
    RunResult result;
    TextLinesReader reader(list.size());
    reader.add(list);
    result.list.status = ListStatus::Read;
    result.list.keywords = reader.finish();
    for (size_t i = 0; i < outcomes.size(); ++i) {
        result.outcomes.add(outcomes[i], i < systemErrors.size() ? systemErrors[i] : QString());
        if (result.outcomes.written(qsizetype(i)))
            ++result.pagesWritten;
        if (result.outcomes.numbered(qsizetype(i)))
            ++result.pagesNumbered;
    }
    return result;
}

QString pathSeparatorLine(int i)
{
    return QStringLiteral("\"bad/%1\": holds a /, which a file name cannot hold: write it another way (bad-%1)").arg(i);
}

// A list of `count` keywords "bad/0", "bad/1"…, every one refused.
RunResult badKeywords(int count, QByteArray tail = {}, std::vector<KeywordOutcome> tailOutcomes = {})
{
    QByteArray list;
    std::vector<KeywordOutcome> outcomes;
    for (int i = 0; i < count; ++i) {
        list += "bad/" + QByteArray::number(i) + "\r\n";
        outcomes.push_back(refused);
    }
    outcomes.insert(outcomes.end(), tailOutcomes.begin(), tailOutcomes.end());
    return ranOver(list + tail, outcomes);
}

struct Closing {
    const char* name;
    std::function<RunResult()> result;
    const char* folder;
    Message message;
};

void PrintTo(const Closing& closing, std::ostream* os)
{
    *os << closing.name;
}

class ClosingMessage : public testing::TestWithParam<Closing> { };

TEST_P(ClosingMessage, TellsWhatTheRunDid)
{
    EXPECT_EQ(closingMessage(GetParam().result(), QString::fromUtf8(GetParam().folder)), GetParam().message);
}

const QString tooLong = QStringLiteral(": is too long for a file name: make it shorter");
const QString controlCharacter
    = QStringLiteral("holds a control character (a tab, say), which a file name cannot hold: take it out");
// 39 letters and an emoji (a surrogate pair) across the cut at 40.
const QString emojiAcrossTheCut = QString(39, u'x') + QStringLiteral("\U0001F600/tail");

INSTANTIATE_TEST_SUITE_P(Results, ClosingMessage,
    testing::Values(Closing { "SkippedKeywordsAreNamedInAnExclamationMessage",
                        [] {
                            return ranOver("a/b\r\nfine\r\nCON\r\n", { refused, written, refused });
                        },
                        "/home/u/ISP",
                        { MessageIcon::Exclamation,
                            "1 page written in /home/u/ISP; 2 keywords skipped:\n"
                            "\n\"a/b\": holds a /, which a file name cannot hold: write it another way (a-b)"
                            "\n\"CON\": is a name that Windows keeps for a device: add a letter or a word to it",
                            "\"a/b\": holds a /, which a file name cannot hold: write it another way (a-b)\n"
                            "\"CON\": is a name that Windows keeps for a device: add a letter or a word to it" } },
        // At most ten skipped keywords are named in the text; the details name every one.
        Closing { "AtMostTenSkippedKeywordsAreNamed", [] { return badKeywords(12, "tab\there\r\n", { refused }); },
            "/f",
            [] {
                QString text = "0 pages written in /f; 13 keywords skipped:\n";
                QStringList details;
                for (int i = 0; i < 12; ++i) {
                    if (i < 10)
                        text += u'\n' + pathSeparatorLine(i);
                    details.append(pathSeparatorLine(i));
                }
                details.append(QStringLiteral("\"tab\uFFFDhere\": ") + controlCharacter);
                return Message { MessageIcon::Exclamation, text + "\nand 3 more.", details.join(u'\n') };
            }() },
        // The details hold every skipped keyword with its reason, to copy, up to a number a box still shows at
        // once.
        Closing { "TheDetailsNameAThousandSkippedKeywordsAndCountTheRest", [] { return badKeywords(1005); }, "/f",
            [] {
                QString text = "0 pages written in /f; 1005 keywords skipped:\n";
                for (int i = 0; i < 10; ++i)
                    text += u'\n' + pathSeparatorLine(i);
                QStringList details;
                for (int i = 0; i < 1000; ++i)
                    details.append(pathSeparatorLine(i));
                details.append("and 5 more.");
                return Message { MessageIcon::Exclamation, text + "\nand 995 more.", details.join(u'\n') };
            }() },
        // A line too long for any file name is shown cut: to 40 characters in the text, to 250 in the details.
        Closing { "ALineTooLongForAnyNameIsShownCut",
            [] {
                return ranOver("hedge\r\n" + QByteArray(300, 'y') + "\r\n" + QByteArray(5000000, 'x') + "\r\n",
                    { written, refused, refused });
            },
            "/f",
            { MessageIcon::Exclamation,
                "1 page written in /f; 2 keywords skipped:\n\n\"" + QString(40, u'y') + QChar(0x2026) + u'"' + tooLong
                    + "\n\"" + QString(40, u'x') + QChar(0x2026) + u'"' + tooLong,
                u'"' + QString(250, u'y') + QChar(0x2026) + u'"' + tooLong + "\n\"" + QString(250, u'x') + QChar(0x2026)
                    + u'"' + tooLong } },
        // A reason that writes its keyword another way cuts it as the message shows the keyword: to 40 characters
        // in the text, to 250 in the details.
        Closing { "AKeywordInsideItsReasonIsCutAsTheKeywordIs",
            [] { return ranOver(QByteArray(200, 'y') + "/z", { refused }); }, "/f",
            [] {
                const QString reason
                    = QStringLiteral("\"%1\": holds a /, which a file name cannot hold: write it another "
                                     "way (%2)");
                const QString cut = QString(40, u'y') + QChar(0x2026);
                const QString whole = QString(200, u'y');
                return Message { MessageIcon::Exclamation,
                    "0 pages written in /f; 1 keyword skipped:\n\n" + reason.arg(cut, cut),
                    reason.arg(whole + "/z", whole + "-z") };
            }() },
        // A cut never splits a surrogate pair, and a control character would break the box's layout.
        Closing { "SkippedKeywordsAreShownSafelyInTheMessage",
            [] {
                return ranOver(emojiAcrossTheCut.toUtf8() + "\r\ntab\tbad\r\n", { refused, refused });
            },
            "/f",
            { MessageIcon::Exclamation,
                "0 pages written in /f; 2 keywords skipped:\n\n\"" + QString(39, u'x') + QChar(0x2026)
                    + "\": holds a /, which a file name cannot hold: write it another way (" + QString(39, u'x')
                    + QChar(0x2026) + ")\n\"tab\uFFFDbad\": " + controlCharacter,
                u'"' + emojiAcrossTheCut + "\": holds a /, which a file name cannot hold: write it another way ("
                    + QString(39, u'x') + QStringLiteral("\U0001F600-tail")
                    + ")\n\"tab\uFFFDbad\": " + controlCharacter } },
        // A sign that turns the text's direction would turn the message's too: it is shown as one that is missing.
        Closing { "ASignThatTurnsTheTextIsShownAsMissing",
            [] {
                return ranOver("ab\xE2\x80\xAE"
                               "cd\r\n",
                    { refused });
            },
            "/f",
            { MessageIcon::Exclamation,
                "0 pages written in /f; 1 keyword skipped:\n\n\"ab\uFFFDcd\": holds an invisible sign (U+202E), which "
                "a "
                "page's name must not hold: take it out",
                "\"ab\uFFFDcd\": holds an invisible sign (U+202E), which a page's name must not hold: take it out" } },
        // A run over the pages of an earlier one says, after the design's sentence, how many got a number.
        Closing { "PagesThatGotANumberAreCounted",
            [] {
                return ranOver("a\r\nb\r\n", { KeywordOutcome::WrittenWithNumber, written });
            },
            "/f",
            { MessageIcon::Information,
                "HTML files created in /f directory.\n\n1 page got a number added to its name, because a file of that "
                "name was already in the folder (from an earlier run, say)." } },
        Closing { "ACancelledRunCountsTheKeywordsDealtWithAndThePagesWritten",
            [] {
                RunResult result = ranOver("a\r\nb/x\r\nc\r\nd\r\n", { written, refused, written });
                result.cancelled = true;
                return result;
            },
            "/f",
            { MessageIcon::Exclamation,
                "The run was cancelled after 3 of 4 keywords: 2 pages written in /f. 1 keyword skipped:\n\n\"b/x\": "
                "holds a /, which a file name cannot hold: write it another way (b-x)",
                "\"b/x\": holds a /, which a file name cannot hold: write it another way (b-x)" } },
        Closing { "AnEmptyListWritesNothingAndSaysSo", [] { return ranOver("", {}); }, "/f",
            { MessageIcon::Information,
                "The keyword list holds no keywords, so no page was written. Write your keywords into list.txt in "
                "/f, one per line." } },
        Closing { "AMissingOrUnreadableListGivesOnlyTheReloadMessage", [] { return RunResult {}; }, "/f",
            { MessageIcon::Critical,
                "Make sure a file called list.txt exists in /f; also ensure that there is at least one keyword "
                "listed in this file." } }),
    [](const testing::TestParamInfo<Closing>& info) { return std::string(info.param.name); });

struct Reason {
    const char* keyword;
    KeywordOutcome outcome;
    QString systemError;
    QString reason;
};

void PrintTo(const Reason& reason, std::ostream* os)
{
    *os << reason.keyword;
}

class SkipReason : public testing::TestWithParam<Reason> { };

// Every reason a keyword is skipped for, in plain words with what to do instead, from its outcome and, for a
// keyword no file name can hold, from the keyword itself.
TEST_P(SkipReason, IsToldInPlainWordsWithWhatToDoInstead)
{
    const Reason& reason = GetParam();
    const RunResult result = ranOver(QByteArray(reason.keyword) + "\r\n", { reason.outcome }, { reason.systemError });
    EXPECT_EQ(skipReason(result, 0), reason.reason);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, SkipReason,
    testing::Values(
        Reason { "24/7", refused, {}, "holds a /, which a file name cannot hold: write it another way (24-7)" },
        Reason { "a\\b", refused, {}, "holds a \\, which a file name cannot hold: write it another way (a-b)" },
        Reason { "a<b>c", refused, {}, "holds a <, which a file name cannot hold: write it another way (a-b-c)" },
        Reason { "\"q\"", refused, {}, "holds a \", which a file name cannot hold: write it another way (-q-)" },
        Reason { "a:b|c?d*", refused, {}, "holds a :, which a file name cannot hold: write it another way (a-b-c-d-)" },
        Reason { "tab\there", refused, {}, controlCharacter },
        Reason { "zero\xE2\x80\x8Bwidth", refused, {},
            "holds an invisible sign (U+200B), which a page's name must not hold: take it out" },
        Reason { "ab\xE2\x80\xAE"
                 "cd",
            refused, {}, "holds an invisible sign (U+202E), which a page's name must not hold: take it out" },
        Reason { "next\xC2\x85line", refused, {},
            "holds an invisible sign (U+0085), which a page's name must not hold: take it out" },
        Reason { "soft\xC2\xADhyphen", refused, {},
            "holds an invisible sign (U+00AD), which a page's name must not hold: take it out" },
        Reason { "lpt1", refused, {}, "is a name that Windows keeps for a device: add a letter or a word to it" },
        Reason { "k", KeywordOutcome::FolderNotOpened, "Permission denied",
            "could not be written: the working folder cannot be opened: Permission denied" },
        Reason { "k", KeywordOutcome::FolderMoved, {},
            "not written: the working folder was moved, deleted or replaced during the run" },
        Reason { "k", KeywordOutcome::NotWritten, "No space left on device",
            "could not be written: No space left on device" },
        Reason { "k", KeywordOutcome::EveryNameTaken, {}, everyNameTaken },
        Reason { "k", KeywordOutcome::TakenAndTooLongForANumber, {},
            "its name is taken, and too long for a file name once a number is added: make it shorter" },
        Reason { "k", KeywordOutcome::ConnectionLost, "Transport endpoint is not connected",
            "could not be written: the connection to the working folder was lost: Transport endpoint is not "
            "connected" }),
    [](const testing::TestParamInfo<Reason>& info) { return std::to_string(info.index); });

#ifdef Q_OS_WIN
// Windows users know its working folder by other words.
TEST(ClosingMessageOnWindows, NamesTheWorkingFolderAsWindowsUsersKnowIt)
{
    EXPECT_EQ(closingMessage(RunResult {}, "C:\\ISP").text,
        "Make sure a file called list.txt exists in the ISP directory of the C drive; also ensure that there "
        "is at least one keyword listed in this file.");
}
#endif

} // namespace
