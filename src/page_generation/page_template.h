// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Plain pages leave the visitor on the page; refresh pages send the visitor on to the link target at once.
enum class PageForm { Plain, Refresh };

// The field values a page is built from, each as the field's whole text.
struct PageInputs {
    QString title;
    QString linkText;
    QString linkTarget; // "http://" is put in front unless it begins with "http://" or "https://"
    QString message;
    QString description;
    QString quote = QStringLiteral("\"");
};

// The page text for any keyword, prepared once per run: everything but the keyword is fixed, so a page
// is three fixed pieces with the keyword between them.
class PageTemplate {
public:
    PageTemplate(const PageInputs& inputs, PageForm form);

    // The page text, without a line break after its last line.
    QString page(const QString& keyword) const;
    // The page file's bytes: the page text in the page encoding followed by CR LF.
    QByteArray fileBytes(QByteArrayView encodedKeyword) const;

private:
    QString beforeKeyword_;
    QString betweenKeywords_;
    QString afterKeyword_;
    QByteArray encodedBeforeKeyword_;
    QByteArray encodedBetweenKeywords_;
    QByteArray encodedAfterKeywordWithBreak_;
};

// The address a page's link and refresh line go to: the link target as typed when it begins with "http://" or
// "https://" in any letter case, else the target with "http://" in front.
QString linkAddress(const QString& linkTarget);

// The text as a page's bytes: ASCII, every other character as a decimal character reference (&#233;), so that
// the page reads right whatever character set a server sends it with or a browser takes it for. ASCII text keeps
// its bytes.
QByteArray toPageEncoding(QStringView text);

// Line breaks as a text widget may hand them over (LF, CR, CR LF, paragraph and line separators) become CR LF.
QString withCrLfBreaks(const QString& text);
