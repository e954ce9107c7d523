// SPDX-License-Identifier: GPL-3.0-or-later
// The help shows a page as the program writes it: the example there is the page the program makes of the same
// fields, byte for byte, and the refresh form's line is the one a refresh page carries.
#include "page_generation/page_template.h"
#include "page_generation/product.h"
#include "support/qt_printers.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The fields of the help's example, as its text tells them.
PageInputs exampleInputs()
{
    PageInputs in;
    in.title = QStringLiteral("Garden Tools");
    in.linkText = QStringLiteral("Our shears");
    in.linkTarget = QStringLiteral("www.example.com/shop");
    in.message = QStringLiteral("Sharpened before they leave us");
    in.description = QStringLiteral("Shears, trimmers and mowers, sharpened and delivered");
    return in;
}

QString helpPage()
{
    QFile file(QStringLiteral(KWPAGES_HELP_PAGE));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// HTML text as a reader of the help sees it, with the site's address put in as the site is assembled.
QString asShown(QString html)
{
    html.replace(QStringLiteral("@URL@"), Product::promotionUrl());
    html.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    html.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    html.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    return html.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

TEST(HelpExample, IsThePageTheProgramWritesOfItsFields)
{
    const QString help = helpPage();
    ASSERT_FALSE(help.isEmpty()) << "cannot read " << KWPAGES_HELP_PAGE;
    const QRegularExpressionMatch example = QRegularExpression(
        QStringLiteral("A page for the keyword &ldquo;garden shears&rdquo;[^<]*</p>\\s*<pre>([^<]*)</pre>"))
                                                .match(help);
    ASSERT_TRUE(example.hasMatch()) << "the help shows no example page";
    QString shown = asShown(example.captured(1));
    shown.replace(u'\n', QStringLiteral("\r\n"));
    EXPECT_EQ(shown, PageTemplate(exampleInputs(), PageForm::Plain).page(QStringLiteral("garden shears")));
}

TEST(HelpExample, TheRefreshLineIsTheOneARefreshPageCarries)
{
    const QString help = helpPage();
    ASSERT_FALSE(help.isEmpty()) << "cannot read " << KWPAGES_HELP_PAGE;
    const QRegularExpressionMatch line
        = QRegularExpression(QStringLiteral("<code>(&lt;META HTTP-EQUIV=[^<]*)</code>")).match(help);
    ASSERT_TRUE(line.hasMatch()) << "the help shows no refresh line";
    const QString refreshPage = PageTemplate(exampleInputs(), PageForm::Refresh).page(QStringLiteral("garden shears"));
    EXPECT_TRUE(
        refreshPage.contains(QStringLiteral("</html>\r\n") + asShown(line.captured(1)) + QStringLiteral("\r\n")))
        << refreshPage.toStdString();
}

} // namespace
