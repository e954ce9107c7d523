// SPDX-License-Identifier: GPL-3.0-or-later
#include "page_generation/page_template.h"
#include "support/default_promotion_host.h"
#include "support/pages.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

PageInputs shopInputs()
{
    PageInputs in;
    in.title = QStringLiteral("Cheap Tools");
    in.linkText = QStringLiteral("visit us");
    in.linkTarget = QStringLiteral("www.example.test/shop");
    in.message = QStringLiteral("Welcome!");
    in.description = QStringLiteral("Best tools");
    return in;
}

// Compared character by character, so its oddities count: the first H1's closing tag ends on the
// next line, no blank precedes CONTENT, and the last line ends in a blank without CR LF. The
// Refresh line must stay the 15th, since withoutLine15 finds it by position alone.
const QString refreshShearsPage = QStringLiteral(
    "<html>\r\n"
    "<head>\r\n"
    "<title>Cheap Tools</title>\r\n"
    "<META name=\"Description\" content=\"Best tools\">\r\n"
    "<META name=\"keywords\" content=\"garden shears\">\r\n"
    "\r\n"
    "</head>\r\n"
    "<BODY>\r\n"
    "\r\n"
    "<H1>garden shears</H1\r\n"
    "><a href=\"http://www.example.test/shop\">visit us</a>\r\n"
    "<H1>Welcome!</H1>\r\n"
    "</body>\r\n"
    "</html>\r\n"
    "<META HTTP-EQUIV=\"Refresh\"CONTENT=\"0; URL=http://www.example.test/shop\">\r\n"
    "\r\n"
    "<a href=\"http://www.kwpages.test\"><img src=\"http://www.kwpages.test/plimbex.JPG\" width=\"300\" "
    "height=\"200\" border=\"0\"></a> ");

// Index 14 is the 15th line, counted from zero. Splitting and joining on the same CR LF leaves the
// rest unchanged, the missing break at the end included.
QString withoutLine15(const QString& page)
{
    QStringList lines = page.split(QStringLiteral("\r\n"));
    lines.removeAt(14);
    return lines.join(QStringLiteral("\r\n"));
}

TEST(PageTemplate, RefreshFormMatchesTheGoldenText)
{
    // The golden text spells out the promotion host in its last line, so the comparison holds only
    // in a build for that host. Tests that look at fragments without the host do not need this.
    SKIP_IN_A_BUILD_FOR_ANOTHER_PROMOTION_HOST();
    EXPECT_EQ(buildPage(PageForm::Refresh, shopInputs(), QStringLiteral("garden shears")), refreshShearsPage);
}

TEST(PageTemplate, PlainFormIsTheRefreshFormWithoutItsRefreshLine)
{
    SKIP_IN_A_BUILD_FOR_ANOTHER_PROMOTION_HOST();
    const QString plain = buildPage(PageForm::Plain, shopInputs(), QStringLiteral("garden shears"));
    EXPECT_EQ(plain, withoutLine15(refreshShearsPage));
    // Does not depend on line positions, so it still catches a Refresh line in the Plain form if
    // the golden text's lines are moved.
    EXPECT_FALSE(plain.contains(QStringLiteral("Refresh")));
}

TEST(PageTemplate, EmptyFieldsLeaveTheirPlacesEmpty)
{
    SKIP_IN_A_BUILD_FOR_ANOTHER_PROMOTION_HOST();
    const QString page = buildPage(PageForm::Refresh, PageInputs {}, QString());
    EXPECT_EQ(page,
        QStringLiteral("<html>\r\n<head>\r\n<title></title>\r\n"
                       "<META name=\"Description\" content=\"\">\r\n"
                       "<META name=\"keywords\" content=\"\">\r\n\r\n</head>\r\n<BODY>\r\n\r\n"
                       "<H1></H1\r\n><a href=\"http://\"></a>\r\n<H1></H1>\r\n</body>\r\n</html>\r\n"
                       "<META HTTP-EQUIV=\"Refresh\"CONTENT=\"0; URL=http://\">\r\n\r\n"
                       "<a href=\"http://www.kwpages.test\"><img src=\"http://www.kwpages.test/plimbex.JPG\" "
                       "width=\"300\" height=\"200\" border=\"0\"></a> "));
}

TEST(PageTemplate, QuotesInValuesAndTheQuoteFieldGoInUnescaped)
{
    PageInputs in = shopInputs();
    in.quote = QStringLiteral("'");
    const QString page = buildPage(PageForm::Plain, in, QStringLiteral("say \"hi\""));
    // The quote field replaces the double quotes around attribute values, and the keyword's own
    // quotes go in as typed, in the attribute and in the heading alike.
    EXPECT_TRUE(page.contains(QStringLiteral("<META name='keywords' content='say \"hi\"'>\r\n")));
    EXPECT_TRUE(page.contains(QStringLiteral("<H1>say \"hi\"</H1\r\n")));
    EXPECT_TRUE(page.endsWith(QStringLiteral(" width='300' height='200' border='0'></a> ")));
}

// A " inside a value between the page's quotes (the description, the link address in the link and in the refresh
// line) is written &quot;, so that the value does not end there; text outside them keeps its quotes, as users may
// write markup there.
struct QuoteCase {
    const char* name;
    std::function<void(PageInputs&)> typed;
    std::vector<std::pair<QString, QString>> inThePage; // golden text, and what stands in its place
};

void PrintTo(const QuoteCase& c, std::ostream* os)
{
    *os << c.name;
}

class QuoteInAField : public testing::TestWithParam<QuoteCase> { };

TEST_P(QuoteInAField, IsEscapedOnlyInsideTheValuesBetweenQuotes)
{
    SKIP_IN_A_BUILD_FOR_ANOTHER_PROMOTION_HOST();
    PageInputs in = shopInputs();
    GetParam().typed(in);
    QString refreshPage = refreshShearsPage;
    for (const auto& [golden, written] : GetParam().inThePage) {
        ASSERT_TRUE(refreshPage.contains(golden)) << golden.toStdString();
        refreshPage.replace(golden, written);
    }
    const QByteArray keyword = "garden shears";
    EXPECT_EQ(PageTemplate(in, PageForm::Refresh).fileBytes(keyword), (refreshPage + "\r\n").toLatin1());
    EXPECT_EQ(PageTemplate(in, PageForm::Plain).fileBytes(keyword), (withoutLine15(refreshPage) + "\r\n").toLatin1());
}

INSTANTIATE_TEST_SUITE_P(Fields, QuoteInAField,
    testing::Values(QuoteCase { "Description",
                        [](PageInputs& in) { in.description = QStringLiteral("Lyon's \"best\" croissants"); },
                        { { QStringLiteral("content=\"Best tools\""),
                            QStringLiteral("content=\"Lyon's &quot;best&quot; croissants\"") } } },
        QuoteCase { "DescriptionOfAQuoteAlone", [](PageInputs& in) { in.description = QStringLiteral("\""); },
            { { QStringLiteral("content=\"Best tools\""), QStringLiteral("content=\"&quot;\"") } } },
        // The link and the refresh line both take the address.
        QuoteCase { "LinkTarget",
            [](PageInputs& in) { in.linkTarget = QStringLiteral("www.example.test/shop?q=\"x\""); },
            { { QStringLiteral("http://www.example.test/shop"),
                QStringLiteral("http://www.example.test/shop?q=&quot;x&quot;") } } },
        QuoteCase { "LinkTargetWithItsScheme",
            [](PageInputs& in) { in.linkTarget = QStringLiteral("https://www.example.test/\""); },
            { { QStringLiteral("http://www.example.test/shop"), QStringLiteral("https://www.example.test/&quot;") } } },
        QuoteCase { "TextOutsideTheQuotes",
            [](PageInputs& in) {
                in.title = QStringLiteral("The \"best\" tools");
                in.linkText = QStringLiteral("<b class=\"x\">visit us</b>");
                in.message = QStringLiteral("\"Welcome!\"");
            },
            { { QStringLiteral("<title>Cheap Tools</title>"), QStringLiteral("<title>The \"best\" tools</title>") },
                { QStringLiteral(">visit us</a>"), QStringLiteral("><b class=\"x\">visit us</b></a>") },
                { QStringLiteral("<H1>Welcome!</H1>"), QStringLiteral("<H1>\"Welcome!\"</H1>") } } }),
    [](const testing::TestParamInfo<QuoteCase>& info) { return std::string(info.param.name); });

// However the text widget hands over its line breaks, the page holds CR LF.
class MultiLineDescription : public testing::TestWithParam<const char16_t*> { };

TEST_P(MultiLineDescription, SpreadsLineFourOverSeveralLinesWithCrLf)
{
    PageInputs in = shopInputs();
    in.description = QString::fromUtf16(GetParam());
    const QString page = buildPage(PageForm::Plain, in, QStringLiteral("k"));
    // The breaks before the META tag and after its end are part of the match, so a stray break at
    // either end of the description would fail it.
    EXPECT_TRUE(
        page.contains(QStringLiteral("\r\n<META name=\"Description\" content=\"first\r\nsecond\r\n\r\nthird\">\r\n")))
        << page.toStdString();
}

// All five must give the same page. CR LF counts as one break and a lone CR, LF, U+2028 or U+2029
// as one each, so "\r\n\n" in the last case is two breaks and leaves one empty line.
INSTANTIATE_TEST_SUITE_P(Breaks, MultiLineDescription,
    testing::Values(u"first\r\nsecond\r\n\r\nthird", u"first\nsecond\n\nthird", u"first\rsecond\r\rthird",
        u"first\u2029second\u2029\u2029third", u"first\u2028second\r\n\nthird"));

TEST(PageTemplate, FileBytesArePageTextInThePageEncodingWithCrLf)
{
    PageInputs in = shopInputs();
    in.title = QStringLiteral("Gr\u00fc\u00dfe");
    const QString keyword = QStringLiteral("caf\u00e9 \u20ac");
    const PageTemplate pageTemplate(in, PageForm::Refresh);
    const QByteArray bytes = pageTemplate.fileBytes(toPageEncoding(keyword));
    // Encoding the keyword first and putting it into the template must give the same bytes as
    // encoding the finished page, so a caller may do either.
    EXPECT_EQ(bytes, toPageEncoding(pageTemplate.page(keyword) + QStringLiteral("\r\n")));
    // These three bytes are the UTF-8 byte order mark, which would put bytes beyond ASCII at the
    // head of the file.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    // Every character beyond ASCII as a reference, on every system, so that the page reads right in any character
    // set.
    EXPECT_TRUE(bytes.contains("<title>Gr&#252;&#223;e</title>\r\n"));
    // The keyword arrives with its references made, and their "&" must not be escaped again: "é"
    // is 233 and "€" 8364.
    EXPECT_TRUE(bytes.contains("<H1>caf&#233; &#8364;</H1\r\n"));
}

// A target typed with its scheme, as a browser's address bar gives it, is used as typed; any other gets
// "http://" in front.
struct LinkTargetCase {
    const char* name;
    // The target as typed into the inputs; the next field is the address expected in the page.
    const char* target;
    const char* address;
};

class LinkTarget : public testing::TestWithParam<LinkTargetCase> { };

TEST_P(LinkTarget, GoesIntoTheLinkAndTheRefreshLine)
{
    SKIP_IN_A_BUILD_FOR_ANOTHER_PROMOTION_HOST();
    PageInputs in = shopInputs();
    in.linkTarget = QString::fromLatin1(GetParam().target);
    QString refreshPage = refreshShearsPage;
    refreshPage.replace(QStringLiteral("http://www.example.test/shop"), QString::fromLatin1(GetParam().address));
    const QByteArray keyword = "garden shears";
    EXPECT_EQ(PageTemplate(in, PageForm::Refresh).fileBytes(keyword), (refreshPage + "\r\n").toLatin1());
    // No address holds a line break, so the Refresh line is still the 15th after the replacement.
    EXPECT_EQ(PageTemplate(in, PageForm::Plain).fileBytes(keyword), (withoutLine15(refreshPage) + "\r\n").toLatin1());
}

INSTANTIATE_TEST_SUITE_P(Targets, LinkTarget,
    testing::Values(LinkTargetCase { "WithoutScheme", "www.example.com/shop", "http://www.example.com/shop" },
        LinkTargetCase { "Https", "https://www.example.com/shop", "https://www.example.com/shop" },
        LinkTargetCase { "Http", "http://www.example.com/shop", "http://www.example.com/shop" },
        LinkTargetCase { "UpperCase", "HTTPS://WWW.EXAMPLE.COM/", "HTTPS://WWW.EXAMPLE.COM/" },
        LinkTargetCase { "MixedCase", "hTtP://example.com", "hTtP://example.com" },
        LinkTargetCase { "SchemeAlone", "https://", "https://" }, LinkTargetCase { "Empty", "", "http://" },
        LinkTargetCase { "SchemeLaterInTheText", "example.com/?next=https://other.test",
            "http://example.com/?next=https://other.test" },
        LinkTargetCase { "BlankBeforeTheScheme", " https://example.com", "http:// https://example.com" },
        LinkTargetCase { "SchemeWithOneSlash", "https:/example.com", "http://https:/example.com" },
        LinkTargetCase { "OtherScheme", "ftp://example.com", "http://ftp://example.com" },
        LinkTargetCase { "SchemeNameAlone", "https", "http://https" }),
    [](const testing::TestParamInfo<LinkTargetCase>& info) { return std::string(info.param.name); });

} // namespace
