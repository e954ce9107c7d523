// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>

// The keyword list is read as the user's editor saved it: UTF-8 with or without a byte-order mark, UTF-16
// with its mark, or else the 8-bit code page of older editors (the ANSI code page on Windows, Windows-1252
// elsewhere). A mark decides; without one, bytes that are valid UTF-8 are UTF-8 and anything else is the 8-bit
// code page.
//
// It is written as 8-bit text in the system's encoding (UTF-8 on Linux, the ANSI code page on Windows), CR LF
// line breaks, no byte-order mark.

// The lines of a text file, held about as compactly as the file itself: every line's code units (bytes, or
// UTF-16 units for a UTF-16 file) one after another, each followed by a line feed, and a line decoded only
// when it is asked for. Copies share what they hold.
//
// Lines are split as an editor shows them: CR LF, a lone LF and a lone CR each end a line; a last line
// without a break is a line; a final break adds no empty line. The file's byte-order mark is dropped, and so
// is one at the start of a later line (lists joined end to end); inside a line it stays.
class TextLines {
public:
    // Where a line lies among the code units held, without its break.
    struct Span {
        qsizetype begin = 0;
        qsizetype end = 0;
        qsizetype size() const { return end - begin; }
    };

    TextLines();

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }

    // Any line, found from the nearest of the places marked every few lines.
    Span span(qsizetype line) const;
    // The line after the given one, for going through the lines in order at no cost.
    Span next(Span line) const;

    QString text(Span line) const;
    // The line's first `length` UTF-16 units at most, never half a character, decoding no more of it than that
    // needs; more is set when the line goes on beyond them.
    QString textStart(Span line, qsizetype length, bool& more) const;

    QString line(qsizetype i) const { return text(span(i)); }

private:
    friend class TextLinesReader;
    struct Storage;
    std::shared_ptr<const Storage> storage_;
};

// Splits a file into lines as its bytes arrive, in pieces of any size, so that neither the file's bytes nor
// its text need be held whole. Whether bytes without a mark are UTF-8 is known only at their end, and is
// settled by finish().
class TextLinesReader {
public:
    // expectedSize: the file's size, so that room for its lines is taken once.
    explicit TextLinesReader(qint64 expectedSize = 0);
    ~TextLinesReader();

    void add(QByteArrayView bytes);
    TextLines finish();

private:
    void start(QByteArrayView head);
    void addUnits(QByteArrayView bytes);
    template <typename Text, typename Char> void split(Text& text, const Char* from, const Char* end);
    template <typename Text> void endLine(Text& text);
    void checkUtf8(qsizetype upTo);

    std::shared_ptr<TextLines::Storage> storage_;
    qint64 expectedSize_;
    QByteArray head_; // the first bytes, until they tell whether the file has a mark
    bool started_ = false;
    bool sniffUtf8_ = false; // no mark: UTF-8 while every byte so far is, the 8-bit code page otherwise
    bool valid_ = true;
    qsizetype checkedUpTo_ = 0;
    std::optional<char> oddByte_; // UTF-16: the first half of a unit the last piece cut
    QString units_; // UTF-16: a piece's units in this machine's byte order
    bool afterCr_ = false; // the last line ended with a CR at the end of a piece: an LF next belongs to it
    bool lineOpen_ = false; // the line being read has units but no break yet
    qsizetype lineStart_ = 0;
};

// The text's first `length` UTF-16 units at most, one fewer where the last of them would be the first half of a
// pair: never half a character.
QString leftWhole(QString text, qsizetype length);

// The text in the system's 8-bit encoding followed by CR LF. Text the encoding cannot hold is written as
// UTF-8, which reads back the same.
QByteArray encodeTextLine(const QString& text);
