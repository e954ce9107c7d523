// SPDX-License-Identifier: GPL-3.0-or-later
#include "page_generation/closing_message.h"
#include "page_generation/generation_run.h"
#include "page_generation/keyword_list.h"
#include "support/english_numbers.h"
#include "support/qt_printers.h"
#include "support/run_results.h"
#include "support/system_words.h"
#include "text/text_lines.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace systemText;

// The whole reason for a keyword whose outcome is EveryNameTaken. Its 10,000 is grouped the
// English way, so the text matches only while the default locale writes numbers so.
const char* const everyNameTaken = "its name, and its name with every number from 0 to 10,000, are taken: move some of "
                                   "those pages out of the folder";
// Short names that keep the tables readable. In a vector of these, the outcome at index i belongs
// to the keyword at index i of the list.
constexpr KeywordOutcome written = KeywordOutcome::Written;
constexpr KeywordOutcome refused = KeywordOutcome::StemRefused;
constexpr KeywordOutcome notWritten = KeywordOutcome::NotWritten;
constexpr KeywordOutcome numbered = KeywordOutcome::WrittenWithNumber;

// The expected line for keyword i of badKeywords. One arg call fills every %1, so i = 3 gives
// "bad/3" at the start and the suggestion bad-3 at the end, with a hyphen in place of the
// separator.
QString pathSeparatorLine(int i)
{
    return QStringLiteral("\"bad/%1\": holds a /, which a file name cannot hold: write it another way (bad-%1)").arg(i);
}

// A list of `count` keywords "bad/0", "bad/1"…, every one refused.
RunResult badKeywords(int count, QByteArray tail = {}, std::vector<KeywordOutcome> tailOutcomes = {})
{
    // The list and the outcomes grow in step, one line and one outcome a turn. A tail must keep to
    // that too: as many outcomes as it has lines, in the same order.
    QByteArray list;
    std::vector<KeywordOutcome> outcomes;
    for (int i = 0; i < count; ++i) {
        list += "bad/" + QByteArray::number(i) + "\r\n";
        outcomes.push_back(refused);
    }
    // The tail's outcomes go behind those of the numbered keywords, as its lines go behind theirs
    // in the list.
    outcomes.insert(outcomes.end(), tailOutcomes.begin(), tailOutcomes.end());
    return ranOver(list + tail, outcomes);
}

// Two pages written, then 85 keywords on a full disk, with a keyword no file name can hold among them.
RunResult diskFilledUp()
{
    // Three sequences run side by side here: lines, outcomes and the system's errors. A keyword
    // that met no error still needs an empty entry, or the errors after it would belong to the
    // wrong keywords. In all there are 88 keywords: 2 written, 85 not written and 1 refused, which
    // makes 86 skipped.
    QByteArray list = "a\r\nb\r\n";
    std::vector<KeywordOutcome> outcomes { written, written };
    std::vector<QString> errors { {}, {} };
    for (int i = 0; i < 85; ++i) {
        // The refused keyword stands between k39 and k40, in the midst of those that met the full
        // disk, so that the message has to gather the 85 from both sides of it.
        if (i == 40) {
            list += "x/y\r\n";
            outcomes.push_back(refused);
            errors.emplace_back();
        }
        list += "k" + QByteArray::number(i) + "\r\n";
        outcomes.push_back(notWritten);
        errors.push_back(diskFull);
    }
    return ranOver(list, outcomes, errors);
}

// One row of the table: a finished run, the folder it ran in and the whole message expected for
// it.
struct Closing {
    const char* name;
    // A function, so that the run's result is made when its own test runs and not while the table
    // is put together. Some rows build lists of 100,000 keywords or of five million letters.
    std::function<RunResult()> result;
    const char* folder;
    // Compared as a whole, icon, text and details alike. A row that gives no details expects the
    // message to have none.
    Message message;
};

// GoogleTest finds this by its name and argument type, and prints the row's name in its output
// where it would otherwise print the bytes of the struct.
void PrintTo(const Closing& closing, std::ostream* os)
{
    *os << closing.name;
}

class ClosingMessage : public testing::TestWithParam<Closing> { };

// Runs once for each row. The folder's name is read as UTF-8 and goes into the message as it
// stands in the row.
TEST_P(ClosingMessage, TellsWhatTheRunDid)
{
    EXPECT_EQ(closingMessage(GetParam().result(), QString::fromUtf8(GetParam().folder)), GetParam().message);
}

// Expected where an uncancelled run wrote some pages and skipped some keywords. Rows that wrote no
// page, skipped none or were cancelled have no such advice, so a new row must add it or leave it
// out by the same rule.
const QString runOverTheWholeList
    = "\n\nA run over the whole list again would add a numbered copy of every page written now: to make only the "
      "missing pages, keep in list.txt just the keywords that got none, then make the pages again.";
// Begins with the colon that follows the quoted keyword, unlike controlCharacter below, where the
// rows write the colon themselves.
const QString tooLong = QStringLiteral(": is too long for a file name: make it shorter");
const QString controlCharacter = QStringLiteral(
    "holds an invisible sign such as a tab (a control character), which a file name cannot hold: take it out");
// 39 letters and an emoji (a surrogate pair) across the cut at 40.
const QString emojiAcrossTheCut = QString(39, u'x') + QStringLiteral("\U0001F600/tail");

// The last argument names each test after its row, so the names must differ from one another and
// hold only letters and digits. The runs are made up from a list and its outcomes: no folder is
// written to, and the outcomes are taken as given.
INSTANTIATE_TEST_SUITE_P(Results, ClosingMessage,
    testing::Values(Closing { "SkippedKeywordsAreNamedInAnExclamationMessage",
                        [] {
                            // Both refused keywords have the same outcome, so the differing
                            // reasons can only come from the keywords themselves. One page and two
                            // keywords also check the singular and the plural in one sentence.
                            return ranOver("a/b\r\nfine\r\nCON\r\n", { refused, written, refused });
                        },
                        "/home/u/ISP",
                        { MessageIcon::Exclamation,
                            "1 page written in /home/u/ISP; 2 keywords skipped:\n"
                            "\n\"a/b\": holds a /, which a file name cannot hold: write it another way (a-b)"
                            "\n\"CON\": is a name that Windows keeps for a device: add a letter or a word to it"
                                + runOverTheWholeList,
                            "\"a/b\": holds a /, which a file name cannot hold: write it another way (a-b)\n"
                            "\"CON\": is a name that Windows keeps for a device: add a letter or a word to it" } },
        // At most ten skipped keywords are named in the text; the details name every one.
        Closing { "AtMostTenSkippedKeywordsAreNamed", [] { return badKeywords(12, "tab\there\r\n", { refused }); },
            "/f",
            [] {
                // Twelve bad keywords and the one with the tab make 13. The text names the first
                // ten and counts the other 3; the tab's keyword comes last and so appears in the
                // details alone.
                QString text = "no page was written in /f; 13 keywords skipped:\n";
                QStringList details;
                for (int i = 0; i < 12; ++i) {
                    if (i < 10)
                        text += u'\n' + pathSeparatorLine(i);
                    details.append(pathSeparatorLine(i));
                }
                // The tab is shown as U+FFFD, the replacement character, while the reason still
                // speaks of the control character the keyword really holds.
                details.append(QStringLiteral("\"tab\uFFFDhere\": ") + controlCharacter);
                return Message { MessageIcon::Exclamation, text + "\nand 3 more.", details.join(u'\n') };
            }() },
        // The details hold every skipped keyword with its reason, to copy, up to a number a box still shows at
        // once.
        Closing { "TheDetailsNameAThousandSkippedKeywordsAndCountTheRest", [] { return badKeywords(1005); }, "/f",
            [] {
                // The two limits are counted apart: the text names 10 of the 1,005 and leaves 995,
                // the details name 1,000 and leave 5.
                QString text = "no page was written in /f; 1,005 keywords skipped:\n";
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
                // The letters are all ones a file name can hold, so length is the only reason
                // left. The ellipsis comes on top of the limit: 40 letters and then U+2026 in the
                // text, 250 and then U+2026 in the details.
                return ranOver("hedge\r\n" + QByteArray(300, 'y') + "\r\n" + QByteArray(5000000, 'x') + "\r\n",
                    { written, refused, refused });
            },
            "/f",
            { MessageIcon::Exclamation,
                "1 page written in /f; 2 keywords skipped:\n\n\"" + QString(40, u'y') + QChar(0x2026) + u'"' + tooLong
                    + "\n\"" + QString(40, u'x') + QChar(0x2026) + u'"' + tooLong + runOverTheWholeList,
                u'"' + QString(250, u'y') + QChar(0x2026) + u'"' + tooLong + "\n\"" + QString(250, u'x') + QChar(0x2026)
                    + u'"' + tooLong } },
        // A reason that writes its keyword another way cuts it as the message shows the keyword: to 40 characters
        // in the text, to 250 in the details.
        Closing { "AKeywordInsideItsReasonIsCutAsTheKeywordIs",
            [] { return ranOver(QByteArray(200, 'y') + "/z", { refused }); }, "/f",
            [] {
                // The first place takes the keyword, the second the other way to write it, which
                // has a hyphen for the separator.
                const QString reason
                    = QStringLiteral("\"%1\": holds a /, which a file name cannot hold: write it another "
                                     "way (%2)");
                // The keyword has 202 characters, over the text's limit of 40 and under the
                // details' 250. So both places are cut in the text, where the cut falls before the
                // separator and they look alike, and both are whole in the details.
                const QString cut = QString(40, u'y') + QChar(0x2026);
                const QString whole = QString(200, u'y');
                return Message { MessageIcon::Exclamation,
                    "no page was written in /f; 1 keyword skipped:\n\n" + reason.arg(cut, cut),
                    reason.arg(whole + "/z", whole + "-z") };
            }() },
        // A cut never splits a surrogate pair, and a control character would break the box's layout.
        Closing { "SkippedKeywordsAreShownSafelyInTheMessage",
            [] {
                // The emoji takes two UTF-16 units, the 40th and 41st. A cut after 40 would leave
                // half of it, so the text stops at 39 letters, in the keyword and in the
                // suggestion alike. The details show all 46 units, as they are under 250.
                return ranOver(emojiAcrossTheCut.toUtf8() + "\r\ntab\tbad\r\n", { refused, refused });
            },
            "/f",
            { MessageIcon::Exclamation,
                "no page was written in /f; 2 keywords skipped:\n\n\"" + QString(39, u'x') + QChar(0x2026)
                    + "\": holds a /, which a file name cannot hold: write it another way (" + QString(39, u'x')
                    + QChar(0x2026) + ")\n\"tab\uFFFDbad\": " + controlCharacter,
                u'"' + emojiAcrossTheCut + "\": holds a /, which a file name cannot hold: write it another way ("
                    + QString(39, u'x') + QStringLiteral("\U0001F600-tail")
                    + ")\n\"tab\uFFFDbad\": " + controlCharacter } },
        // A sign that turns the text's direction would turn the message's too: it is shown as one that is missing.
        Closing { "ASignThatTurnsTheTextIsShownAsMissing",
            [] {
                // The three bytes are U+202E in UTF-8. The literal is split in two because c and d
                // are hexadecimal digits, and the escape before them would take them in as part of
                // its number.
                return ranOver("ab\xE2\x80\xAE"
                               "cd\r\n",
                    { refused });
            },
            "/f",
            { MessageIcon::Exclamation,
                "no page was written in /f; 1 keyword skipped:\n\n\"ab\uFFFDcd\": holds an invisible sign (U+202E), "
                "which a page's name must not hold: take it out",
                "\"ab\uFFFDcd\": holds an invisible sign (U+202E), which a page's name must not hold: take it out" } },
        // A run over the pages of an earlier one says, after the design's sentence, how many got a number.
        Closing { "PagesThatGotANumberAreCounted",
            [] {
                // Each keyword stands in the list once, so the number can only come from a file
                // that was there before. No keyword was skipped, and the icon stays Information.
                return ranOver("a\r\nb\r\n", { KeywordOutcome::WrittenWithNumber, written });
            },
            "/f",
            { MessageIcon::Information,
                "HTML files created in /f directory.\n\n1 page got a number added to its name, because a file of that "
                "name was already in the folder (from an earlier run, say)." } },
        Closing { "ACancelledRunCountsTheKeywordsDealtWithAndThePagesWritten",
            [] {
                // Three outcomes for four keywords: the run ended before it reached "d". The
                // message takes "3 of 4" from the two sizes, and counts 2 pages and 1 skipped
                // keyword among the three.
                RunResult result = ranOver("a\r\nb/x\r\nc\r\nd\r\n", { written, refused, written });
                // The result is made as if the run had gone to its end, so the Cancel has to be
                // set by hand.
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
        // Keywords that met one reason of the system's are told in one sentence, with what it means and what to
        // do; the details name every one of them.
        Closing { "KeywordsThatMetOneReasonOfTheSystemAreToldInOneSentence", diskFilledUp, "/f",
            [] {
                // The details keep the order of the list, with "x/y" between k39 and k40. The text
                // does not: it tells the system's reason first and the refused keyword after it.
                QStringList details;
                for (int i = 0; i < 85; ++i) {
                    if (i == 40)
                        details.append("\"x/y\": holds a /, which a file name cannot hold: write it another way (x-y)");
                    details.append(
                        QStringLiteral("\"k%1\": could not be written: the disk is full (%2)").arg(i).arg(diskFull));
                }
                // The 86 skipped keywords fall into one sentence for the 85 that met the full disk
                // and one line for "x/y". The advice to free some space is in the text only; the
                // details give the reason without it.
                return Message { MessageIcon::Exclamation,
                    "2 pages written in /f; 86 keywords skipped:\n\n85 keywords got no page: the disk is full ("
                        + diskFull
                        + "). Free some space on it.\n\"x/y\": holds a /, which a file name cannot hold: write it "
                          "another way (x-y)"
                        + runOverTheWholeList,
                    details.join(u'\n') };
            }() },
        Closing { "EachReasonOfTheSystemHasASentenceOfItsOwn",
            [] {
                // The two errors take turns, so keywords are gathered by error and not by being
                // neighbours: "a" and "c" make one sentence, "b" and "d" the other. The sentences
                // come in the order in which the errors were first met, the details in the order
                // of the list.
                return ranOver("a\r\nb\r\nc\r\nd\r\n", { notWritten, notWritten, notWritten, notWritten },
                    { diskFull, tooManyOpenFiles, diskFull, tooManyOpenFiles });
            },
            "/f",
            { MessageIcon::Exclamation,
                "no page was written in /f; 4 keywords skipped:\n\n2 keywords got no page: the disk is full ("
                    + diskFull
                    + "). Free some space on it.\n2 keywords got no page: this computer has too many files open at "
                      "once ("
                    + tooManyOpenFiles + "). Close other programs.",
                "\"a\": could not be written: the disk is full (" + diskFull
                    + ")\n\"b\": could not be written: this computer has too many files open at once ("
                    + tooManyOpenFiles + ")\n\"c\": could not be written: the disk is full (" + diskFull
                    + ")\n\"d\": could not be written: this computer has too many files open at once ("
                    + tooManyOpenFiles + u')' } },
        // However many reasons of the system's the keywords met, ten sentences at most; the rest are counted.
        Closing { "AtMostTenReasonsOfTheSystemAreTold",
            [] {
                // Twelve errors that all differ, each met by a single keyword, so that nothing can
                // be gathered and there would be twelve sentences.
                QByteArray list;
                std::vector<QString> errors;
                for (int i = 0; i < 12; ++i) {
                    list += "k" + QByteArray::number(i) + "\r\n";
                    errors.push_back(QStringLiteral("Gremlin %1").arg(i));
                }
                return ranOver(list, std::vector<KeywordOutcome>(12, notWritten), errors);
            },
            "/f",
            [] {
                QString text = "no page was written in /f; 12 keywords skipped:\n";
                QStringList details;
                for (int i = 0; i < 12; ++i) {
                    // Only the first ten get a sentence, each with its keyword's name as it stands
                    // for one keyword alone. The other two are counted at the end of the text, and
                    // the details below still name all twelve.
                    if (i < 10)
                        text += QStringLiteral("\n\"k%1\" got no page: Gremlin %1.").arg(i);
                    details.append(QStringLiteral("\"k%1\": could not be written: Gremlin %1").arg(i));
                }
                return Message { MessageIcon::Exclamation, text + "\nand 2 more.", details.join(u'\n') };
            }() },
        Closing { "OneKeywordThatMetAReasonOfTheSystemIsNamed",
            [] {
                // The written page has an empty error, which keeps the second error with "b". With
                // one keyword for the reason, the sentence names it in place of a count.
                return ranOver("a\r\nb\r\n", { written, notWritten }, { {}, accessDenied });
            },
            "/f",
            { MessageIcon::Exclamation,
                "1 page written in /f; 1 keyword skipped:\n\n\"b\" got no page: you have no permission to write in the "
                "working folder ("
                    + accessDenied
                    + "). Give yourself that permission in the folder's properties, or ask whoever looks after this "
                      "computer."
                    + runOverTheWholeList,
                "\"b\": could not be written: you have no permission to write in the working folder (" + accessDenied
                    + u')' } },
        Closing { "AReasonOfTheSystemWithoutAKnownMeaningIsToldInItsWords",
            [] {
                // An error without a known meaning is told without advice, as there is nothing to
                // base any on. The text still gathers the two keywords, since their errors are the
                // same words.
                return ranOver("a\r\nb\r\n", { notWritten, notWritten }, { "Gremlins", "Gremlins" });
            },
            "/f",
            { MessageIcon::Exclamation,
                "no page was written in /f; 2 keywords skipped:\n\n2 keywords got no page: Gremlins.",
                "\"a\": could not be written: Gremlins\n\"b\": could not be written: Gremlins" } },
        // A keyword that the list holds more than once gets a number for another cause than a file already there.
        Closing { "ARepeatedKeywordIsToldApartFromAFileAlreadyThere",
            [] {
                // The second "a" follows a line whose page got the plain name, so its number is
                // put down to the repeat. "b" stands in the list once, so its number is put down
                // to a file already there. Each cause gets its own count of 1, the repeat first.
                return ranOver("a\r\nb\r\na\r\n", { written, numbered, numbered });
            },
            "/f",
            { MessageIcon::Information,
                "HTML files created in /f directory.\n\n1 page got a number added to its name, because list.txt holds "
                "its keyword more than once and the page of an earlier line has the name.\n\n1 page got a number "
                "added to its name, because a file of that name was already in the folder (from an earlier run, "
                "say)." } },
        // "Shears" and "shears" name one file where letter case does not count (Windows, FAT).
        Closing { "AFirstRunOverAListThatRepeatsAKeywordBlamesNoEarlierRun",
            [] {
                // The first line got the plain name and the two after it got numbers, the last one
                // with a capital letter. Both count as repeats, so the comparison of keywords here
                // must not depend on case.
                return ranOver("shears\r\nshears\r\nShears\r\n", { written, numbered, numbered });
            },
            "/f",
            { MessageIcon::Information,
                "HTML files created in /f directory.\n\n2 pages got a number added to their names, because list.txt "
                "holds their keywords more than once and the pages of earlier lines have the names." } },
        Closing { "ARepeatWhoseNameAnEarlierFileTookToo",
            [] {
                // The first "a" got a number itself, so a file from before holds the plain name.
                // The second "a" would have met that file even without the repeat, and both are
                // put down to it: 2 pages, and no word of a repeat.
                return ranOver("a\r\na\r\n", { numbered, numbered });
            },
            "/f",
            { MessageIcon::Information,
                "HTML files created in /f directory.\n\n2 pages got a number added to their names, because files of "
                "those names were already in the folder (from an earlier run, say)." } },
        Closing { "CountsAreWrittenAsNumbersAre",
            [] {
                // The list has 100,000 keywords but only 38,663 outcomes, which is how far the run
                // got. Both numbers are over a thousand, so each must show its grouping.
                QByteArray list;
                for (int i = 0; i < 100000; ++i)
                    list += "k" + QByteArray::number(i) + "\r\n";
                RunResult result = ranOver(list, std::vector<KeywordOutcome>(38663, written));
                result.cancelled = true;
                return result;
            },
            "/f",
            { MessageIcon::Information,
                "The run was cancelled after 38,663 of 100,000 keywords: 38,663 pages written in /f." } },
        Closing { "ACancelBeforeAnyPageSaysNoPageWasWritten",
            [] {
                // No outcome at all: the run was cancelled before its first keyword was dealt
                // with. The count of keywords is still told, as 0 of 2, and the count of pages
                // becomes words.
                RunResult result = ranOver("a\r\nb\r\n", {});
                result.cancelled = true;
                return result;
            },
            "/f",
            { MessageIcon::Information, "The run was cancelled after 0 of 2 keywords: no page was written in /f." } },
        Closing { "AMissingOrUnreadableListGivesOnlyTheReloadMessage", [] { return RunResult {}; }, "/f",
            { MessageIcon::Critical,
                "Make sure a file called list.txt exists in /f; also ensure that there is at least one keyword "
                "listed in this file." } }),
    [](const testing::TestParamInfo<Closing>& info) { return std::string(info.param.name); });

// One keyword with the outcome it met, and the reason expected for it without the quoted keyword
// that a message puts in front.
struct Reason {
    const char* keyword;
    KeywordOutcome outcome;
    // The system's own words for what went wrong, empty where the outcome has none. Where they are
    // known, the reason puts their meaning first and the words themselves in brackets.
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
    // The list holds this keyword alone, so index 0 is the one asked about.
    const Reason& reason = GetParam();
    const RunResult result = ranOver(QByteArray(reason.keyword) + "\r\n", { reason.outcome }, { reason.systemError });
    EXPECT_EQ(skipReason(result, 0), reason.reason);
}

// The tests are named by index, because the keywords hold signs that a test's name may not. Where
// several signs are forbidden, the reason names the first but the suggestion replaces each of
// them: "a:b|c?d*" is told of its colon and offered a-b-c-d-. An invisible sign is named by its
// code point, a tab in words. A device name counts in small letters too, as "lpt1" shows.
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
        Reason { "k", KeywordOutcome::FolderNotOpened, accessDenied,
            "could not be written: the working folder cannot be opened: you have no permission to open it ("
                + accessDenied + u')' },
        Reason { "k", KeywordOutcome::FolderMoved, {},
            "not written: the working folder was moved, deleted or replaced during the run" },
        Reason {
            "k", KeywordOutcome::NotWritten, diskFull, "could not be written: the disk is full (" + diskFull + u')' },
        Reason { "k", KeywordOutcome::NotWritten, linkChain,
            "could not be written: the way to the working folder leads through a chain of links that goes round in a "
            "circle or is too long ("
                + linkChain + u')' },
        Reason { "k", KeywordOutcome::NotWritten, readOnlyDisk,
            "could not be written: the disk takes no changes: it is read-only (" + readOnlyDisk + u')' },
        Reason { "k", KeywordOutcome::NotWritten, "The gremlins ate it", "could not be written: The gremlins ate it" },
        Reason { "k", KeywordOutcome::EveryNameTaken, {}, everyNameTaken },
        Reason { "k", KeywordOutcome::TakenAndTooLongForANumber, {},
            "its name is taken, and too long for a file name once a number is added: make it shorter" },
        Reason { "k", KeywordOutcome::ConnectionLost, "Transport endpoint is not connected",
            "could not be written: the connection to the working folder was lost (Transport endpoint is not "
            "connected)" }),
    [](const testing::TestParamInfo<Reason>& info) { return std::to_string(info.index); });

// Counts follow the locale's digit grouping, as the user's other programs write numbers.
TEST(ClosingMessageCounts, FollowTheLocale)
{
    // The default locale belongs to the whole process, and the tables spell their counts the
    // English way, as in 1,005. So the text is made under the German one and English is set again
    // at once.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = closingMessage(badKeywords(1005), "/f").text;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(text.startsWith("no page was written in /f; 1.005 keywords skipped:")) << text.toStdString();
    // 995 has no thousands to group and reads the same in both locales; 1.005 above is the count
    // that shows the difference.
    EXPECT_TRUE(text.endsWith("\nand 995 more.")) << text.toStdString();
}

// A list that could not be read, and the text that says why. The icon is left out because the test
// expects Critical for all of them.
struct ListCase {
    const char* name;
    KeywordList list;
    QString text;
};

void PrintTo(const ListCase& c, std::ostream* os)
{
    *os << c.name;
}

// A list whose file is there but could not be read. The error is the system's wording, from which
// the message finds both the meaning and the advice.
KeywordList unreadable(const QString& error)
{
    KeywordList list;
    list.status = ListStatus::Unreadable;
    list.readError = error;
    return list;
}

// A list of 3.0 GB, which may need 6.8 GB.
KeywordList tooLarge(AvailableMemory available, bool ranOut = false)
{
    // No keyword and no file is needed: the message is written from the sizes and the limit alone.
    KeywordList list;
    list.status = ListStatus::TooLarge;
    list.fileSize = 3'000'000'000;
    // Worked out by the program's own estimate and not written down here. The rows expect it as
    // 6.8 GB, so a change to the estimate shows up in their texts.
    list.memoryNeeded = memoryForList(list.fileSize);
    list.memoryAvailable = available;
    // True when the memory seemed enough at the start and ran out during the reading. The message
    // then tells what was there as the run began, in place of what is there now.
    list.memoryRanOut = ranOut;
    return list;
}

// This is 1.8 GB, not 18. It is less than the 6.8 GB the list may need, so the rows that use it
// are about a list turned away at the start.
constexpr std::uint64_t gigabytes18 = 1'800'000'000;

class ListMessage : public testing::TestWithParam<ListCase> { };

// Why the list was not read, with advice that fits the reason, and the limit on memory that it met named.
TEST_P(ListMessage, NamesTheReasonAndWhatFitsIt)
{
    // The message is optional, so the test stops here if there is none, before the next check
    // reads it.
    const std::optional<Message> message = listMessage(GetParam().list, "/f");
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(*message, (Message { MessageIcon::Critical, GetParam().text }));
}

// The advice follows the cause. A known error brings its meaning and what to do, while "Gremlins"
// is only quoted. For lists that are too large, the kind of bound decides: free memory suggests
// closing other programs, an address space or job limit suggests starting without it. The rows
// with 7.0 GB lie above the 6.8 GB needed, and so must say that the memory ran out in use.
INSTANTIATE_TEST_SUITE_P(Lists, ListMessage,
    testing::Values(
        ListCase { "NoPermission", unreadable(accessDenied),
            "list.txt in /f could not be read: you have no permission to read it (" + accessDenied
                + "), so no page was written. Give yourself that permission in the file's properties, or ask whoever "
                  "looks after this computer, then make the pages again." },
        ListCase { "TooManyOpenFiles", unreadable(tooManyOpenFiles),
            "list.txt in /f could not be read: this computer has too many files open at once (" + tooManyOpenFiles
                + "), so no page was written. Close other programs, then make the pages again." },
        ListCase { "DiskFault", unreadable(diskFault),
            "list.txt in /f could not be read: the disk reported a fault (" + diskFault
                + "), so no page was written. Make sure the disk, or the server that holds it, works and answers, "
                  "then make the pages again." },
        ListCase { "AnotherReason", unreadable("Gremlins"),
            "list.txt in /f could not be read (Gremlins), so no page was written." },
        ListCase { "TheFreeMemory", tooLarge({ gigabytes18, MemoryBound::FreeMemory }),
            "list.txt in /f is too large for the memory this computer has free: its 3.0 GB of keywords may need up "
            "to 6.8 GB, and 1.8 GB is free. No page was written. Split the list into smaller ones, or close other "
            "programs and try again." },
        ListCase { "AnAddressSpaceLimit", tooLarge({ gigabytes18, MemoryBound::AddressSpace }),
            "list.txt in /f is too large for the memory this program may use: its 3.0 GB of keywords may need up "
            "to 6.8 GB, and a limit on the memory it may use (its address space) leaves it 1.8 GB. No page was "
            "written. Split the list "
            "into smaller ones, or start Keyword Pages without that limit and try again." },
        ListCase { "AJobLimit", tooLarge({ gigabytes18, MemoryBound::JobLimit }),
            "list.txt in /f is too large for the memory this program may use: its 3.0 GB of keywords may need up "
            "to 6.8 GB, and a limit set on its memory (a job limit) leaves it 1.8 GB. No page was written. Split "
            "the list into smaller ones, or start Keyword Pages without that limit and try again." },
        ListCase { "AnAddressSpaceLimitThatSeemedEnough", tooLarge({ 7'000'000'000, MemoryBound::AddressSpace }, true),
            "list.txt in /f is too large for the memory this program may use: its 3.0 GB of keywords may need up "
            "to 6.8 GB; a limit on the memory it may use (its address space) left it 7.0 GB as the run began, but the "
            "memory ran out as "
            "it was used. No page was written. Split the list into smaller ones, or start Keyword Pages without "
            "that limit and try again." },
        ListCase { "FreeMemoryThatSeemedEnough", tooLarge({ 7'000'000'000, MemoryBound::FreeMemory }, true),
            "list.txt in /f is too large for the memory this computer has free: its 3.0 GB of keywords may need up "
            "to 6.8 GB; 7.0 GB was free as the run began, but the memory ran out as it was used. No page was "
            "written. Split the list into smaller ones, or close other programs and try again." }),
    [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

#ifdef Q_OS_WIN
// Windows users know its working folder by other words.
TEST(ClosingMessageOnWindows, NamesTheWorkingFolderAsWindowsUsersKnowIt)
{
    // A result made with no list at all leads to this message. The path is not shown as it stands:
    // C:\ISP is taken apart into the folder's name and the letter of its drive.
    EXPECT_EQ(closingMessage(RunResult {}, "C:\\ISP").text,
        "Make sure a file called list.txt exists in the ISP directory of the C drive; also ensure that there "
        "is at least one keyword listed in this file.");
}
#endif

} // namespace
