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

KeywordOutcome written()
{
    return {};
}

KeywordOutcome skipped(SkipReason reason)
{
    KeywordOutcome outcome;
    outcome.skipped = reason;
    return outcome;
}

KeywordOutcome refused(StemProblem::Kind kind)
{
    KeywordOutcome outcome = skipped(SkipReason::StemRefused);
    outcome.stemProblem = { kind };
    return outcome;
}

// The result of a run over the list, whose keywords met these outcomes in turn.
RunResult ranOver(QByteArrayView list, const std::vector<KeywordOutcome>& outcomes)
{
    RunResult result;
    TextLinesReader reader(list.size());
    reader.add(list);
    result.list.status = ListStatus::Read;
    result.list.keywords = reader.finish();
    for (const KeywordOutcome& outcome : outcomes) {
        result.outcomes.add(outcome);
        if (outcome.written())
            ++result.pagesWritten;
    }
    return result;
}

QString pathSeparatorLine(int i)
{
    return QStringLiteral("\"bad/%1\": holds a path separator").arg(i);
}

// A list of `count` keywords "bad/0", "bad/1"…, every one refused.
RunResult badKeywords(int count, QByteArray tail = {}, std::vector<KeywordOutcome> tailOutcomes = {})
{
    QByteArray list;
    std::vector<KeywordOutcome> outcomes;
    for (int i = 0; i < count; ++i) {
        list += "bad/" + QByteArray::number(i) + "\r\n";
        outcomes.push_back(refused(StemProblem::Kind::PathSeparator));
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

const QString tooLong = QStringLiteral(": is too long for a file name");
// 39 letters and an emoji (a surrogate pair) across the cut at 40.
const QString emojiAcrossTheCut = QString(39, u'x') + QStringLiteral("\U0001F600/tail");

INSTANTIATE_TEST_SUITE_P(Results, ClosingMessage,
    testing::Values(
        Closing { "SkippedKeywordsAreNamedInAnExclamationMessage",
            [] {
                return ranOver("a/b\r\nfine\r\nCON\r\n",
                    { refused(StemProblem::Kind::PathSeparator), written(),
                        refused(StemProblem::Kind::ReservedDeviceName) });
            },
            "/home/u/ISP",
            { MessageIcon::Exclamation,
                "1 page written in /home/u/ISP; 2 keywords skipped:\n"
                "\n\"a/b\": holds a path separator"
                "\n\"CON\": is a name that Windows reserves for a device",
                "\"a/b\": holds a path separator\n"
                "\"CON\": is a name that Windows reserves for a device" } },
        // At most ten skipped keywords are named in the text; the details name every one.
        Closing { "AtMostTenSkippedKeywordsAreNamed",
            [] { return badKeywords(12, "tab\there\r\n", { refused(StemProblem::Kind::ControlCharacter) }); }, "/f",
            [] {
                QString text = "0 pages written in /f; 13 keywords skipped:\n";
                QStringList details;
                for (int i = 0; i < 12; ++i) {
                    if (i < 10)
                        text += u'\n' + pathSeparatorLine(i);
                    details.append(pathSeparatorLine(i));
                }
                details.append(QStringLiteral("\"tab\uFFFDhere\": holds a control character"));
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
                    { written(), refused(StemProblem::Kind::TooLong), refused(StemProblem::Kind::TooLong) });
            },
            "/f",
            { MessageIcon::Exclamation,
                "1 page written in /f; 2 keywords skipped:\n\n\"" + QString(40, u'y') + QChar(0x2026) + u'"'
                    + tooLong + "\n\"" + QString(40, u'x') + QChar(0x2026) + u'"' + tooLong,
                u'"' + QString(250, u'y') + QChar(0x2026) + u'"' + tooLong + "\n\"" + QString(250, u'x')
                    + QChar(0x2026) + u'"' + tooLong } },
        // The one reason that names its keyword names it as the message shows it, and in full in the details.
        Closing { "AKeywordInsideItsReasonIsCutAsTheKeywordIs",
            [] { return ranOver(QByteArray(200, 'y'), { skipped(SkipReason::EveryNameTaken) }); }, "/f",
            [] {
                const QString cut = QString(40, u'y') + QChar(0x2026);
                const QString whole(200, u'y');
                return Message { MessageIcon::Exclamation,
                    QStringLiteral("0 pages written in /f; 1 keyword skipped:\n\n\"%1\": every name from %1%2.html to "
                                   "%1%3.html is taken")
                        .arg(cut, "0", "10000"),
                    QStringLiteral("\"%1\": every name from %1%2.html to %1%3.html is taken").arg(whole, "0", "10000") };
            }() },
        // A cut never splits a surrogate pair, and a control character would break the box's layout.
        Closing { "SkippedKeywordsAreShownSafelyInTheMessage",
            [] {
                return ranOver(emojiAcrossTheCut.toUtf8() + "\r\ntab\tbad\r\n",
                    { refused(StemProblem::Kind::PathSeparator), refused(StemProblem::Kind::ControlCharacter) });
            },
            "/f",
            { MessageIcon::Exclamation,
                "0 pages written in /f; 2 keywords skipped:\n\n\"" + QString(39, u'x') + QChar(0x2026)
                    + "\": holds a path separator\n\"tab\uFFFDbad\": holds a control character",
                u'"' + emojiAcrossTheCut + "\": holds a path separator\n\"tab\uFFFDbad\": holds a control character" } },
        Closing { "AnEmptyListWritesNothingAndSaysSo", [] { return ranOver("", {}); }, "/f",
            { MessageIcon::Information,
                "The keyword list holds no keywords, so no page was written. Write your keywords into list.txt in "
                "/f, one per line." } },
        Closing { "AMissingOrUnreadableListGivesOnlyTheReloadMessage", [] { return RunResult {}; }, "/f",
            { MessageIcon::Critical,
                "Make sure a file called list.txt exists in /f; also ensure that there is at least one keyword "
                "listed in this file." } }),
    [](const testing::TestParamInfo<Closing>& info) { return std::string(info.param.name); });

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
